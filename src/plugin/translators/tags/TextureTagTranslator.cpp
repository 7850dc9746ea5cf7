/*
 * Exports a texture tag as a projection node between a material's shader and the shape that uses
 * it. IsEnabled decides whether a projection is wanted at all; Export then links the colour source
 * and writes the mapping at step 0. The methods ask TagMaterial for the material, which is
 * remembered per change scan, and MaterialTranslator for its translator, which Init has to have
 * acquired. StoreDirtySnapshot and Export record state that ComputeDirtyFlags later compares with.
 */
#include "plugin/translators/tags/TextureTagTranslator.h"

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Texture tag settings the export reads beyond the host's named ones.
constexpr Int32 kCameraLinkId = 1017;
constexpr Int32 kAspectFirstId = 1018;
constexpr Int32 kAspectSecondId = 1020;
constexpr Int32 kProjectionCamera = 8;
// The switch of the host's reference-pose tag (Tsticktexture).
constexpr Int32 kReferencePoseOnId = 1000;
constexpr Int32 kMaterialRebuildBit = 0x4;

struct TextureNames {
  OtString color{ParamNames::kColor}, proj{"proj"}, lenx{"lenx"}, leny{"leny"}, ox{"ox"}, oy{"oy"}, tilex{"tilex"},
      tiley{"tiley"}, m{"m"}, camera{ParamNames::kCamera}, aspect{ParamNames::kAspectRatio}, usePref{"use_pref"}, side{"side"};
};
const TextureNames& Names() {
  static const TextureNames names;
  return names;
}

}  // namespace

TextureTagTranslator::TextureTagTranslator(BaseList2D* element, RenderContext* context)
    : AbstractTagTranslator("TextureTagTranslator", element, context) {}

// Reads the link at most once per change scan for the tag it holds. Outside a scan (number 0) it
// reads the link directly and leaves the remembered values alone; within one, a second call for
// the same tag returns at once.
BaseMaterial* TextureTagTranslator::TagMaterial() {
  BaseList2D* element = GetElement();
  const RenderContext* context = GetRenderContext();
  const uint64_t scan = context ? context->GetChangeScan() : 0;
  if (scan != 0 && materialScan == scan && materialScanTag == element) return materialInScan;
  if (scan == 0 || !element || element->GetType() != Ttexture)
    return element && element->GetType() == Ttexture ? static_cast<TextureTag*>(element)->GetMaterial() : nullptr;
  const BaseDocument* doc = context->GetDocument();
  const UInt32 stamp = element->GetHDirty(HDIRTYFLAGS_ALL);
  const UInt32 dirty = static_cast<const BaseList2D*>(element)->GetDataInstance()->GetDirty();
  const UInt32 materials = doc ? doc->GetHDirty(HDIRTYFLAGS_MTRL) : 0;
  // A new scan reads the link again only if one of these differs. If the remembered scan was 7 and
  // this is scan 8 with equal stamps, the material of scan 7 is kept. A materialScan of 0 means
  // nothing was remembered yet.
  if (materialScan == 0 || materialScanTag != element || materialScanStamp != stamp || materialScanDirty != dirty ||
      materialScanMaterials != materials) {
    materialInScan = static_cast<TextureTag*>(element)->GetMaterial();
    materialScanTag = element;
    materialScanStamp = stamp;
    materialScanDirty = dirty;
    materialScanMaterials = materials;
  }
  // Set even when the old answer was kept, so that the next call in this scan takes the early
  // return.
  materialScan = scan;
  return materialInScan;
}

AbstractTranslator* TextureTagTranslator::MaterialTranslator() {
  BaseMaterial* material = TagMaterial();
  RenderContext* context = GetRenderContext();
  return material && context ? context->FindTranslator(material) : nullptr;
}

const char* TextureTagTranslator::GetNodeEntryName() {
  return IsRgbaOutput() ? EntryNames::kC4dTextureTag : EntryNames::kC4dTextureTagRgba;
}

bool TextureTagTranslator::IsEnabled() {
  BaseList2D* element = GetElement();
  // Comes before the casts and before IsPlainUvMapping, which uses the element without testing it.
  if (!element || element->GetType() != Ttexture) return false;
  if (IsPlainUvMapping()) return false;
  if (!MaterialTranslator()) return false;
  // A material that clips geometry cuts the shape away instead of colouring it: no projection.
  if (OstrelShaderNetwork::IsClipGeoMaterial(static_cast<TextureTag*>(element))) return false;
  BaseObject* owner = static_cast<BaseTag*>(element)->GetObject();
  // The texture tag that the object tag names for generating UVs is no projection while that
  // switch is on; other texture tags of the same object are not affected by this test.
  if (BaseTag* objectTag = owner ? owner->GetTag(kOstrelObjectTagId) : nullptr) {
    const BaseContainer* settings = objectTag->GetDataInstance();
    RenderContext* context = GetRenderContext();
    BaseDocument* doc = context ? context->GetDocument() : nullptr;
    if (settings->GetBool(ParamIds::kPolymeshGenerateUvs, false) &&
        settings->GetLink(ParamIds::kPolymeshGenerateUvsTag, doc) == element)
      return false;
  }
  return AbstractTagTranslator::IsEnabled();
}

bool TextureTagTranslator::IsPlainUvMapping() {
  // Asked in every change scan: the five settings are read again only when the tag's settings
  // changed (every write to a container raises its change count).
  const BaseList2D* element = GetElement();
  const BaseContainer* data = element->GetDataInstance();
  // The change count alone would not do, since another container can have the same count; the tag
  // and the container must match too.
  if (element == plainUvTag && data == plainUvData && data->GetDirty() == plainUvDirty) return plainUv;
  // UVW projection with offsets of 0 and lengths of 1 is plain; an X offset of 0.25 alone makes
  // the tag need a projection. The comparison is exact, so a length of 0.999 does too.
  plainUv = data->GetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW) == TEXTURETAG_PROJECTION_UVW &&
            data->GetFloat(TEXTURETAG_OFFSETX, 0.0) == 0.0 && data->GetFloat(TEXTURETAG_OFFSETY, 0.0) == 0.0 &&
            data->GetFloat(TEXTURETAG_LENGTHX, 1.0) == 1.0 && data->GetFloat(TEXTURETAG_LENGTHY, 1.0) == 1.0;
  plainUvTag = element;
  plainUvData = data;
  plainUvDirty = data->GetDirty();
  return plainUv;
}

// Without a material translator the tag passes for a surface shader and nothing else.
bool TextureTagTranslator::HasShaderClassification(Int32 bits) {
  if (AbstractTranslator* material = MaterialTranslator()) return material->HasShaderClassification(bits);
  return (bits & SHADER_CLASS_SURFACE) != 0;
}

void TextureTagTranslator::Init() {
  // Acquired here because MaterialTranslator only looks a translator up, and without one IsEnabled
  // says no.
  if (BaseMaterial* material = TagMaterial()) AcquireLinkedTranslator(material, false);
  AbstractTagTranslator::Init();
}

// A tag "My Tag" with the material "Red" on an object at "/Cube" gives "/Cube/My_Tag/Red". Only
// the tag name has its spaces replaced here, and without a material the last part is left out.
String TextureTagTranslator::GetElementPath() {
  BaseList2D* element = GetElement();
  if (!element) return String();
  std::string tagName = element->GetName().GetUtf8();
  for (char& c : tagName)
    if (c == ' ') c = '_';
  BaseObject* owner = static_cast<BaseTag*>(element)->GetObject();
  std::string path = (owner ? ElementPath(owner).GetUtf8() : std::string()) + "/" + tagName;
  if (BaseMaterial* material = TagMaterial()) path += "/" + material->GetName().GetUtf8();
  return String(path);
}

bool TextureTagTranslator::UsesReferencePositions() {
  BaseList2D* element = GetElement();
  BaseObject* owner = element ? static_cast<BaseTag*>(element)->GetObject() : nullptr;
  if (!owner) return false;
  for (BaseTag* tag = owner->GetFirstTag(); tag; tag = tag->GetNext())
    if (tag->GetType() == Tsticktexture && tag->GetDataInstance()->GetBool(kReferencePoseOnId, false)) return true;
  return false;
}

void TextureTagTranslator::StoreDirtySnapshot() {
  AbstractTagTranslator::StoreDirtySnapshot();
  materialSnapshot = TagMaterial();
  referencePositions = UsesReferencePositions();
}

void TextureTagTranslator::ComputeDirtyFlags() {
  AbstractTagTranslator::ComputeDirtyFlags();
  Int32 dirty = GetDirtyFlags();
  BaseMaterial* material = TagMaterial();
  if (material != materialSnapshot) dirty |= kDirtyMatrix;
  if (AbstractTranslator* translator = MaterialTranslator()) {
    // A material that merely changed does not mark the tag, whose node only links to the
    // material's shader; it must need a rebuild. With an input set, any change of the material
    // marks the tag too.
    if (translator->NeedsRebuild() || translator->IsDirtyFor(kMaterialRebuildBit)) dirty |= kMaterialRebuildBit;
    if (inputTranslator && translator->IsDirty()) dirty |= kDirtyMatrix;
  }
  if (UsesReferencePositions() != referencePositions) dirty |= kDirtyMatrix;
  SetDirtyFlags(dirty);
}

void TextureTagTranslator::PrepareMotionKeys(Int32 keyCount) {
  OtNode* node = GetNode();
  if (!node || !GetElement()) return;
  SharedTranslatorUtil()->ExportHostParameters(node, GetElement(), static_cast<uint8_t>(keyCount < 1 ? 1 : keyCount));
}

void TextureTagTranslator::FillMaterialInfo(void* info) {
  if (AbstractTranslator* material = MaterialTranslator()) material->FillMaterialInfo(info);
}

void TextureTagTranslator::GetInput(AbstractTranslator*& translator, std::string& output) {
  translator = inputTranslator;
  output = inputOutputName;
}

// The input takes the material's place as colour source until another is set; a null translator
// gives the material its place back. The translator is not owned, so it has to outlive its use
// here.
void TextureTagTranslator::SetInput(AbstractTranslator* translator, const std::string& output) {
  inputTranslator = translator;
  inputOutputName = output;
}

void TextureTagTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  if (node && element && step == 0) {
    const TextureNames& n = Names();
    auto* tag = static_cast<TextureTag*>(element);
    const BaseContainer* data = tag->GetDataInstance();
    // Renewed so that the next dirty check compares with the material exported here.
    materialSnapshot = TagMaterial();
    AbstractTranslator* material = MaterialTranslator();
    if (IsMaskMode()) {
      OxNodeUnlink(node, n.color);
      OxNodeSetRGBA(node, n.color, 1.0f, 1.0f, 1.0f, 1.0f);
    } else {
      AbstractTranslator* sourceTranslator = inputTranslator ? inputTranslator : material;
      OtNode* source = sourceTranslator ? sourceTranslator->GetNode() : nullptr;
      // Only RGBA output falls back on a default shader; otherwise a missing source ends in the
      // unlink below.
      if (!source && IsRgbaOutput()) source = AssignDefaultShader();
      // The output name belongs to the set input; the material's shader is linked without one.
      const bool namedOutput = inputTranslator && !inputOutputName.empty();
      if (source)
        LinkNodeOutput(source, namedOutput ? inputOutputName.c_str() : nullptr, node, "color");
      else
        OxNodeUnlink(node, n.color);
    }
    // With tiling off the stored counts are ignored: 4 by 2 is written as 1 by 1.
    const bool tile = data->GetBool(TEXTURETAG_TILE, true);
    const Float tilesX = tile ? data->GetFloat(TEXTURETAG_TILESX, 1.0) : 1.0;
    const Float tilesY = tile ? data->GetFloat(TEXTURETAG_TILESY, 1.0) : 1.0;
    const Int32 projection = data->GetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW);
    OxNodeSetInt(node, n.proj, projection);
    OxNodeSetFlt(node, n.lenx, static_cast<float>(data->GetFloat(TEXTURETAG_LENGTHX, 1.0)));
    OxNodeSetFlt(node, n.leny, static_cast<float>(data->GetFloat(TEXTURETAG_LENGTHY, 1.0)));
    OxNodeSetFlt(node, n.ox, static_cast<float>(data->GetFloat(TEXTURETAG_OFFSETX, 0.0)));
    OxNodeSetFlt(node, n.oy, static_cast<float>(data->GetFloat(TEXTURETAG_OFFSETY, 0.0)));
    OxNodeSetFlt(node, n.tilex, static_cast<float>(tilesX));
    OxNodeSetFlt(node, n.tiley, static_cast<float>(tilesY));
    Matrix m = tag->GetMl();
    BaseObject* owner = tag->GetObject();
    if (owner && owner->GetType() == Ofloor) {
      // The floor's renderer plane is turned a quarter about its first axis (see the floor):
      // the projection turns with it.
      const Vector second = m.v2;
      // A second axis (0, 1, 0) and third axis (0, 0, 1) become (0, 0, -1) and (0, 1, 0); the old
      // second axis was saved because this line overwrites it.
      m.v2 = -m.v3;
      m.v3 = second;
    }
    RenderContext* context = GetRenderContext();
    const Float scale = context ? context->GetUnitScale() : 1.0;
    // Position and axes are both scaled, so the projection keeps its size against the scene: at a
    // scale of 0.01 an offset of 200 becomes 2 and an axis of length 100 becomes 1.
    m.off *= scale;
    m.v1 *= scale;
    m.v2 *= scale;
    m.v3 *= scale;
    OtMatrix matrix;
    ConvertMatrixToOx(m, matrix, false, 1.0);
    OxNodeSetMatrix(node, n.m, matrix);
    if (projection == kProjectionCamera) {
      BaseDocument* doc = context ? context->GetDocument() : nullptr;
      BaseList2D* camera = data->GetLink(kCameraLinkId, doc);
      AbstractTranslator* cameraTranslator = camera && context ? context->FindTranslator(camera) : nullptr;
      // A camera that is not linked or has no translator gives a null pointer, which replaces the
      // one from an earlier export.
      OxNodeSetPtr(node, n.camera, cameraTranslator ? cameraTranslator->GetNode() : nullptr);
      OxNodeSetFlt(node, n.aspect,
                   static_cast<float>(data->GetFloat(kAspectFirstId, 1.0) * data->GetFloat(kAspectSecondId, 1.0)));
    }
    OxNodeSetBool(node, n.usePref, UsesReferencePositions());
    OxNodeSetInt(node, n.side, data->GetInt32(TEXTURETAG_SIDE, 0));
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void TextureTagTranslator::Export(int)", node);
}
