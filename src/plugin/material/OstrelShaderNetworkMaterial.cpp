#include "plugin/material/OstrelShaderNetworkMaterial.h"

#include <vector>

#include "c4d_basedocument.h"
#include "c4d_customdata.h"
#include "c4d_description.h"
#include "c4d_graphview.h"
#include "c4d_hyperfile_image.h"
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_messages.h"
#include "plugin/customgui/MatPreviewRegistry.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/material/ShaderNetworkUpgrade.h"
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/GvNodeIds.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {

constexpr Int32 kIgnoredMessage = 1001069;
constexpr Int32 kMaterialInUseBit = 4;
constexpr Int32 kHostMaterialType = 5702;
constexpr const char* kNoEditNodeTitle = "<select shader to edit>";
constexpr Int32 kRenderInfoFlags = 0x04000000;

// Which parameter enables which: the preview preferences or a mode of 211.
enum class Enabler { MaterialPreview, ViewportPreview, AlphaMode };
struct EnablingRow {
  Int32 id;
  Enabler enabler;
  Int32 mode;
};
constexpr EnablingRow kEnabling[] = {
    {SHADER_NETWORK_RENDER_PREVIEW, Enabler::MaterialPreview, 0},
    {SHADER_NETWORK_ALPHA_SHADER, Enabler::AlphaMode, 1},
    {SHADER_NETWORK_ALPHA_USE_IMAGE_ALPHA, Enabler::AlphaMode, 1},
    {SHADER_NETWORK_VIEWPORT_TEXTURE, Enabler::ViewportPreview, 0},
    {SHADER_NETWORK_VIEWPORT_OPTION, Enabler::ViewportPreview, 0},
    {SHADER_NETWORK_ALPHA_MATERIAL, Enabler::AlphaMode, 3},
    {SHADER_NETWORK_ALPHA_NODE, Enabler::AlphaMode, 2},
    {SHADER_NETWORK_ALPHA_NODE_FLAG, Enabler::AlphaMode, 2},
};

void WriteDefaults(BaseContainer* data) {
  data->SetInt32(SHADER_NETWORK_EDIT_INDEX, kShaderNetworkNoEditNode);
  data->SetLink(SHADER_NETWORK_EDIT_NODE, nullptr);
  data->SetInt32(SHADER_NETWORK_CREATION_INFO, GetC4DVersion());
  data->SetBool(SHADER_NETWORK_RENDER_PREVIEW, true);
  data->SetBool(SHADER_NETWORK_VIEWPORT_TEXTURE, true);
  data->SetInt32(SHADER_NETWORK_ALPHA_MODE, 0);
  data->SetLink(SHADER_NETWORK_ALPHA_SHADER, nullptr);
  data->SetBool(SHADER_NETWORK_ALPHA_USE_IMAGE_ALPHA, true);
  data->SetLink(SHADER_NETWORK_ALPHA_MATERIAL, nullptr);
  data->SetInt32(SHADER_NETWORK_ALPHA_NODE, 0);
  data->SetBool(SHADER_NETWORK_ALPHA_NODE_FLAG, true);
  data->SetInt32(SHADER_NETWORK_VIEWPORT_OPTION, 0);
  data->SetString(SHADER_NETWORK_USER_PREVIEW_SCENE, String());
  UnitScaleData unit;
  unit.SetUnitScale(1.0, DOCUMENT_UNIT_M);
  data->SetData(SHADER_NETWORK_PREVIEW_UNIT, GeData(CUSTOMDATATYPE_UNITSCALE, unit));
}

// The swatch cache as files of each level hold it: from level 1000016 a Bool (an image
// follows; level 1000016 always has one), the image, then the rendered flag; from level
// 1000004 the rendered flag alone. False as soon as a part cannot be read.
Bool ReadSwatchCache(HyperFile& hf, Int32 level, SwatchCache& swatch) {
  std::lock_guard<std::mutex> lock(swatch.mutex);
  if (level > 1000015) {
    Bool withImage = false;
    if (!hf.ReadBool(&withImage)) return false;
    if (withImage || level == 1000016) {
      if (!swatch.bitmap) swatch.bitmap = BaseBitmap::Alloc();
      if (!swatch.bitmap || !HyperFileReadImage(&hf, swatch.bitmap)) return false;
    }
  }
  if (level >= 1000004) return hf.ReadBool(&swatch.rendered);
  return true;
}

// What a read that finds no network at all leaves as it was: the nodes and the root's ports.
struct NetworkShape {
  size_t nodes = 0;
  Int32 inputs = 0;
  Int32 outputs = 0;
  bool operator==(const NetworkShape&) const = default;
};

NetworkShape ShapeOf(GvNodeMaster* master) {
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  GvNode* root = master ? master->GetRoot() : nullptr;
  return {nodes.size(), root ? root->GetInPortCount() : 0, root ? root->GetOutPortCount() : 0};
}

// The choosers list each node as the graph titles it ("Wood (image)").
String NodeTitle(GvNode* node) {
  GvOperatorData* op = node->GetOperatorData();
  return op ? op->GetTitle(node) : node->GetName();
}

// A running interactive render picks up the change that makes the host render a swatch.
void NudgeInteractiveRender() {
  IPRenderer* ipr = IPRenderer::PeekInstance();
  if (!ipr || !ipr->IsActive()) return;
  RenderContext* context = ipr->GetContext();
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  OstrelRequest restart(kHookRequestIprUpdate);
  restart.Data().SetBool(OSTREL_REQUEST_ARG1, true);
  restart.Send(doc ? doc->FindSceneHook(kOstrelSceneHookId) : nullptr);
}

}  // namespace

OstrelShaderNetworkMaterial::~OstrelShaderNetworkMaterial() {
  GvNodeMaster::Free(_master);
  BaseBitmap::Free(_viewportBitmap);
}

Bool OstrelShaderNetworkMaterial::Init(GeListNode* node, Bool isCloneInit) {
  auto* material = static_cast<BaseMaterial*>(node);
  OstrelMaterialData::Init(node, isCloneInit);
  WriteDefaults(material->GetDataInstance());
  if (!_master) {
    _master = GvNodeMaster::Alloc(material);
    OstrelShaderNetwork::SetUpGvRoot(_master);
  }
  const String scene = GetMaterialPreviewScene();
  if (!scene.IsEmpty()) OstrelShaderNetwork::SetMaterialPreviewScene(material, scene);
  std::lock_guard<std::mutex> lock(_viewportMutex);
  _viewportDirtyCount = 0;
  BaseBitmap::Free(_viewportBitmap);
  return true;
}

void OstrelShaderNetworkMaterial::Free(GeListNode* node) {
  // Preview gadgets that still show this material are not reached through it any more.
  GetMatPreviewRegistry().ForgetMaterial(static_cast<BaseList2D*>(node));
  GvNodeMaster::Free(_master);
  std::lock_guard<std::mutex> lock(_viewportMutex);
  BaseBitmap::Free(_viewportBitmap);
}

Bool OstrelShaderNetworkMaterial::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  auto* material = static_cast<BaseMaterial*>(node);
  const std::string name = StringToStdString(material->GetName());
  // Whatever the host's read of the settings answered, the network the material holds is
  // brought up to the current node definitions: an old network must not keep its old ports.
  OstrelMaterialData::Read(node, hf, level);
  Bool complete = true;
  if (hf && _master) {
    // A file that holds no network at all (the host read the material's settings itself)
    // leaves the network as it was; a read that started clears the network, and one that
    // breaks off leaves it empty. An empty network looks the same either way, so it gets a
    // marker port on its root for the read: a started read clears it.
    GvNode* root = _master->GetRoot();
    const NetworkShape empty{};
    GvPort* marker = root && ShapeOf(_master) == empty ? root->AddPort(GV_PORT_OUTPUT, 0, false) : nullptr;
    const NetworkShape before = ShapeOf(_master);
    if (!_master->ReadObject(hf)) {
      if (!(ShapeOf(_master) == before)) {
        LogError("The shader network of material %s could not be read", name.c_str());
        complete = false;
      } else if (marker) {
        root->RemovePort(marker, false);
      }
    } else if (!ReadSwatchCache(*hf, level, _swatch)) {
      LogError("The swatch of shader network material %s could not be read", name.c_str());
      complete = false;
    }
  }
  UpgradeShaderNetwork(material, _master, level);
  material->GetDataInstance()->SetBool(SHADER_NETWORK_SWATCH_STALE, !_swatch.rendered);
  // A file cut inside the network or the swatch is not reported as read.
  return complete;
}

// Answers false when a part cannot be written: a document saved with a cut network would
// otherwise be reported as saved.
Bool OstrelShaderNetworkMaterial::Write(const GeListNode* node, HyperFile* hf) const {
  if (!hf || !OstrelMaterialData::Write(node, hf)) return false;
  if (_master && !_master->WriteObject(hf)) return false;
  auto& swatch = const_cast<SwatchCache&>(_swatch);
  std::lock_guard<std::mutex> lock(swatch.mutex);
  const Bool withImage = swatch.bitmap != nullptr;
  if (!hf->WriteBool(withImage)) return false;
  if (withImage && !HyperFileWriteImage(hf, swatch.bitmap, FILTER_TIF, nullptr)) return false;
  return hf->WriteBool(swatch.rendered);
}

Bool OstrelShaderNetworkMaterial::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
                                         AliasTrans* trans) const {
  if (!OstrelMaterialData::CopyTo(dest, snode, dnode, flags, trans)) return false;
  auto* target = dynamic_cast<OstrelShaderNetworkMaterial*>(dest);
  if (!target) return true;
  if (_master && target->_master) {
    // The copied nodes take the source's whole operator containers, so the entry defaults
    // their Init writes are replaced anyway. The shared apply-defaults switch is not turned
    // off around the copy: it is process-wide, and a node made meanwhile on another thread
    // would lose its defaults.
    _master->CopyTo(target->_master, flags, trans);
    const auto* source = static_cast<const BaseList2D*>(snode);
    BaseList2D* chosen = source->GetDataInstance()->GetLink(SHADER_NETWORK_EDIT_NODE, source->GetDocument());
    static_cast<BaseList2D*>(dnode)->GetDataInstance()->SetLink(SHADER_NETWORK_EDIT_NODE, chosen);
  }
  auto& from = const_cast<SwatchCache&>(_swatch);
  std::scoped_lock lock(from.mutex, target->_swatch.mutex);
  if (from.bitmap) {
    if (!target->_swatch.bitmap) target->_swatch.bitmap = BaseBitmap::Alloc();
    if (target->_swatch.bitmap &&
        target->_swatch.bitmap->Init(from.bitmap->GetBw(), from.bitmap->GetBh(), 24) == IMAGERESULT_OK)
      from.bitmap->CopyTo(target->_swatch.bitmap);
  }
  target->_swatch.dirtyCount = from.dirtyCount;
  target->_swatch.rendered = from.rendered;
  return true;
}

Bool OstrelShaderNetworkMaterial::Message(GeListNode* node, Int32 type, void* data) {
  auto* material = static_cast<BaseMaterial*>(node);
  switch (type) {
    case MSG_OSTREL_REQUEST:
      if (data && HandleRequest(material, *static_cast<BaseContainer*>(data))) return true;
      break;
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      if (!data) return true;
      const DescID* id = static_cast<DescriptionPostSetValue*>(data)->descid;
      const Int32 first = id ? (*id)[0].id : 0;
      if (first == MATERIAL_PREVIEW_SETTINGS)
        SpecialEventAdd(kShaderNetworkEditorId, kShaderNetworkPreviewChanged, reinterpret_cast<UInt64>(material));
      if (first == SHADER_NETWORK_RENDER_PREVIEW && material->GetDataInstance()->GetBool(SHADER_NETWORK_RENDER_PREVIEW))
        material->Update(true, true);
      break;
    }
    case MSG_DESCRIPTION_COMMAND:
      if (data && static_cast<DescriptionCommand*>(data)->_descId[0].id == SHADER_NETWORK_EDIT) {
        if (OstrelNodeEditor* editor = GetNodeEditor(NodeEditorKind::kShaderNetwork)) editor->OpenEditor(_master, true);
      }
      break;
    case kIgnoredMessage: return true;
    case MATPREVIEW_PREPARE_SCENE: NudgeInteractiveRender(); break;
    case MATPREVIEW_GENERATE_IMAGE:
      if (data) GenerateSwatch(material, *static_cast<MaterialPreviewRenderRequest*>(data));
      return true;
    case MSG_MARK_MATERIALS:
      if (data) break;
      if (BaseList2D* linked = material->GetDataInstance()->GetLink(SHADER_NETWORK_ALPHA_MATERIAL,
                                                                    material->GetDocument()))
        if (linked->IsInstanceOf(kHostMaterialType)) linked->SetBit(kMaterialInUseBit);
      break;
    default: break;
  }
  return OstrelMaterialData::Message(node, type, data);
}

Bool OstrelShaderNetworkMaterial::GetBranchInfo(const GeListNode*, maxon::BaseArray<BranchInfo>& info,
                                                GETBRANCHINFO flags) const {
  return _master && _master->GetBranchInfo(info, flags);
}

Bool OstrelShaderNetworkMaterial::GetDDescription(const GeListNode* node, Description* description,
                                                  DESCFLAGS_DESC& flags) const {
  auto* material = static_cast<BaseMaterial*>(const_cast<GeListNode*>(node));
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  if (!description || !description->LoadDescription(material->GetType())) return true;
  BaseContainer* editChooser = description->GetParameterI(DescID(SHADER_NETWORK_EDIT_INDEX));
  BaseContainer* maskChooser = description->GetParameterI(DescID(SHADER_NETWORK_ALPHA_NODE));
  if (!editChooser && !maskChooser) return true;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(_master, nodes);
  BaseContainer* data = material->GetDataInstance();
  if (editChooser) {
    BaseContainer cycle;
    cycle.SetString(kShaderNetworkNoEditNode, String(kNoEditNodeTitle));
    for (size_t i = 0; i < nodes.size(); ++i) cycle.SetString(static_cast<Int32>(i), NodeTitle(nodes[i]));
    editChooser->SetContainer(DESC_CYCLE, cycle);
    const Int32 index = data->GetInt32(SHADER_NETWORK_EDIT_INDEX);
    data->SetLink(SHADER_NETWORK_EDIT_NODE,
                  index >= 0 && index < static_cast<Int32>(nodes.size()) ? nodes[static_cast<size_t>(index)] : nullptr);
  }
  if (maskChooser) {
    AssignGvNodeIds(nodes);
    BaseContainer cycle;
    for (GvNode* gvNode : nodes)
      if (gvNode->GetOperatorID() != kReferenceGvOperatorId) cycle.SetString(GetGvNodeId(gvNode), NodeTitle(gvNode));
    maskChooser->SetContainer(DESC_CYCLE, cycle);
  }
  return true;
}

Bool OstrelShaderNetworkMaterial::GetDEnabling(const GeListNode* node, const DescID& id, const GeData& value,
                                               DESCFLAGS_ENABLE flags, const BaseContainer* item) const {
  const auto* material = static_cast<const BaseList2D*>(node);
  for (const EnablingRow& row : kEnabling) {
    if (row.id != id[0].id) continue;
    switch (row.enabler) {
      case Enabler::MaterialPreview: return IsMaterialPreviewEnabled();
      case Enabler::ViewportPreview: return IsViewportShaderPreviewEnabled();
      case Enabler::AlphaMode: return material->GetDataInstance()->GetInt32(SHADER_NETWORK_ALPHA_MODE) == row.mode;
    }
  }
  return OstrelMaterialData::GetDEnabling(node, id, value, flags, item);
}

Int32 OstrelShaderNetworkMaterial::GetRenderInfo(BaseMaterial*) { return kRenderInfoFlags; }
INITRENDERRESULT OstrelShaderNetworkMaterial::InitRender(BaseMaterial*, const void*) { return INITRENDERRESULT_OK; }
void OstrelShaderNetworkMaterial::FreeRender(BaseMaterial*) {}
void OstrelShaderNetworkMaterial::CalcSurface(BaseMaterial*, VolumeData*) {}
void OstrelShaderNetworkMaterial::CalcVolumetric(BaseMaterial*, VolumeData*) {}

Int32 OstrelShaderNetworkMaterial::GetRootShaderFlags(const BaseList2D*) const {
  return OstrelShaderNetwork::GetGvRootShaderFlags(_master, OSTREL_ROOT_PORT_SHADER, 0);
}

Float OstrelShaderNetworkMaterial::GetPreviewScale(const BaseList2D* material) const {
  if (!material) return 1.0;
  const auto* unit = static_cast<const UnitScaleData*>(
      material->GetDataInstance()->GetCustomDataType(SHADER_NETWORK_PREVIEW_UNIT, CUSTOMDATATYPE_UNITSCALE));
  return unit ? UnitScaleToCentimeters(unit) / 100.0 : 1.0;
}
