/*
 * Translates one procedural object into a renderer node, which is either a file procedural or the
 * node of a registered entry type such as Alembic or USD. Init links the operators and elements
 * the object refers to, EnsureNode makes or remakes the node, and Export fills in the file, frame,
 * switches and operator. StoreDirtySnapshot records the values that ComputeDirtyFlags later
 * compares with the object; some differences ask for a new export, others also raise the rebuild
 * bit that EnsureNode acts on. Parameter overrides become an operator object owned by the
 * translator, whose node graph is exported through short-lived translators. The free function at
 * the end runs a single export on a graph and context of its own.
 */
#include "plugin/translators/instances/OstrelProceduralTranslator.h"

#include <filesystem>
#include <memory>
#include <set>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_graphview.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/procedural/ProceduralTeamRenderAssets.h"
#include "plugin/procedural/ProceduralCache.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RayVisibility.h"

namespace {

constexpr Int32 kSetParameterEnabledId = 1705629754;    // written 1 on every override node
// A Team Render asset folder is listed up to this many files: a folder such as the root
// must not make the job fetch a whole disk.
constexpr size_t kMaxTeamRenderAssets = 10000;

// The hash of the full name is the container id, so a changed spelling would read another id and
// fall back to the preset.
Int32 HashId(const char* name) { return static_cast<Int32>(HashName(name)); }

// Update bit: make the node anew.
constexpr Int32 kRebuildNode = 0x4000;

// The six sequence values of an entry ("<prefix>.start_frame" ... "<prefix>.loop_mode").
FrameSequence EntrySequence(const BaseContainer* data, const std::string& prefix) {
  // A value the object does not store takes its preset, so an untouched entry yields first 0, last
  // 0, step 1, offset 0 and both loop modes 0.
  const auto read = [&](const char* name, Int32 preset) {
    return data->GetInt32(HashId((prefix + "." + name).c_str()), preset);
  };
  FrameSequence sequence;
  sequence.first = read("start_frame", 0);
  sequence.last = read("end_frame", 0);
  sequence.step = read("step_frame", 1);
  sequence.offset = read("offset", 0);
  sequence.beforeMode = read("start_loop_mode", 0);
  sequence.afterMode = read("loop_mode", 0);
  return sequence;
}

// Types other than Alembic read the USD filename, so callers must check the type first.
std::string EntryFilename(const BaseContainer* data, Int32 type) {
  const Int32 id = type == EntryIds::kAlembic ? ParamIds::kAlembicFilename : ParamIds::kUsdFilename;
  return FilenameToStdString(data->GetFilename(id));
}

// A three-state switch: 1 sets true, 2 sets false, anything else leaves the node's value.
void SetSwitch(OtNode* node, const char* param, Int32 value) {
  if (value == 1 || value == 2) OxNodeSetBool(node, OtString(param), value == 1);
}

// Gives -1 for a null node as well as for a node without output ports.
Int32 FirstOutputPort(GvNode* node) {
  std::vector<Int32> outputs;
  if (node) node->GetPortList(GV_PORT_OUTPUT, outputs);
  return outputs.empty() ? -1 : outputs.front();
}

}  // namespace

// The snapshots start as empty containers with id -1, the same form the Snapshot methods reset
// their target to before filling it.
OstrelProceduralTranslator::OstrelProceduralTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("OstrelProceduralTranslator", element, context), _entrySnapshot(-1),
      _overrideSnapshot(-1) {}

// The override operator is a host object owned by this translator; it is freed here or when the
// next one is built.
OstrelProceduralTranslator::~OstrelProceduralTranslator() { FreeOverrideOperator(); }

// Without an object the type counts as a file procedural, so callers still have to test the object
// themselves.
Int32 OstrelProceduralTranslator::GetType() {
  BaseObject* object = GetGeometryObject();
  return object ? object->GetDataInstance()->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile) : kProceduralTypeFile;
}

// ---- Enabling, node and entry ----

bool OstrelProceduralTranslator::IsEnabled() {
  if (!AbstractGeometryTranslator::IsEnabled()) return false;
  BaseObject* object = GetGeometryObject();
  if (!object) return false;
  const Int32 type = GetType();
  // A file procedural needs a regular file at its resolved path, except in a scene export, which
  // is enabled without a look at the disk. The error code overload keeps an unreadable path from
  // throwing; it then counts as no file.
  if (type == kProceduralTypeFile) {
    RenderContext* context = GetRenderContext();
    if (!context || context->GetRenderKind() == RenderContext::kSceneExport) return true;
    const std::string path = ResolveProceduralPath(object, context->GetPathResolver(), -1, true);
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
  }
  // For Alembic and USD a filename is enough and the disk is not asked. Other entry types have no
  // condition beyond the base class's.
  if (type == EntryIds::kAlembic || type == EntryIds::kUsd) return !EntryFilename(object->GetDataInstance(), type).empty();
  return true;
}

// The returned pointer refers to _entryName for entry types, so it holds until the next call.
// Without a registry the name is empty, which SnapshotEntryParameters treats as having no
// parameters.
const char* OstrelProceduralTranslator::GetNodeEntryName() {
  const Int32 type = GetType();
  if (type == kProceduralTypeFile) return EntryNames::kProcedural;
  C4DOxProcedurals* registry = C4DOxProcedurals::GetInstance(true);
  _entryName = registry ? StringToStdString(registry->GetEntryName(type)) : std::string();
  return _entryName.c_str();
}

void OstrelProceduralTranslator::DisconnectNode() { AbstractTranslator::DisconnectNode(); }

// An existing node is kept unless the rebuild bit is set. With no node, an enabled object gets a
// plain CreateNode whatever the bit says, and a disabled one goes through RecreateNode only when
// the bit is set.
void OstrelProceduralTranslator::EnsureNode() {
  const bool rebuild = (GetUpdateFlags() & kRebuildNode) != 0;
  if (GetNode()) {
    if (rebuild) RecreateNode();
  } else if (IsEnabled()) {
    CreateNode();
  } else if (rebuild) {
    RecreateNode();
  }
}

void OstrelProceduralTranslator::Init() {
  AbstractGeometryTranslator::Init();
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  const BaseContainer* data = object->GetDataInstance();
  BaseDocument* doc = GetRenderContext() ? GetRenderContext()->GetDocument() : object->GetDocument();
  const Int32 mode = data->GetInt32(PROCEDURAL_OPERATOR_MODE, 0);
  // Mode 1 links a single operator object, mode 2 the elements named by the overrides; other modes
  // link nothing. ExportSwitches reads the same mode to choose the operator, so the two have to
  // stay in step.
  if (mode == 1) {
    if (BaseList2D* linked = data->GetLink(PROCEDURAL_OPERATOR, doc)) AcquireLinkedTranslator(linked, true);
  } else if (mode == 2) {
    // The set makes an element shared by several overrides be acquired once. Empty links collapse
    // into one null entry, which the loop below skips.
    std::set<BaseList2D*> linked;
    const Int32 count = data->GetInt32(PROCEDURAL_OVERRIDE_COUNT, 0);
    for (Int32 k = 0; k < count; ++k) {
      const Int32 base = PROCEDURAL_OVERRIDE_FIRST + PROCEDURAL_OVERRIDE_STRIDE * k;
      const Int32 kind = data->GetInt32(base + 1, 0);
      // The override's kind decides which slot holds the link: base + 2 for kind 1, base + 10 for
      // kind 5. Kind 7 is not linked here; its element is watched by OverrideDirtyCounts.
      if (kind == 1) linked.insert(data->GetLink(base + 2, doc));
      if (kind == 5) linked.insert(data->GetLink(base + 10, doc));
    }
    for (BaseList2D* element : linked)
      if (element) AcquireLinkedTranslator(element, true);
  }
}

void OstrelProceduralTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  OtNode* node = GetNode();
  BaseObject* object = GetGeometryObject();
  // The key count is passed as one byte, so it is clamped before the cast: 0 becomes 1 and 300
  // becomes 255, where a bare cast would turn 256 into 0.
  if (node && object)
    GetTranslatorUtil()->ExportHostParameters(node, object, static_cast<uint8_t>(std::clamp(keyCount, 1, 255)));
}

// ---- Export ----

void OstrelProceduralTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  ProfileScope scope("virtual void OstrelProceduralTranslator::Export(int)", node);
  BaseObject* object = GetGeometryObject();
  if (!node || !object) return;
  AbstractGeometryTranslator::Export(step);
  const Int32 type = GetType();
  if (type == kProceduralTypeFile) {
    if (step != 0) return;
    ExportFileProcedural(node);
  } else {
    ExportNodeParameters(GetTranslatorUtil(), node, object, step);
    if (step != 0) return;
    ExportEntryProcedural(node, type);
  }
  ExportSwitches(node);
}

// Looks for a file in the search folders and returns the path to write on the node. A failed
// search gives the argument back unchanged, so a path that was set never comes back empty.
std::string OstrelProceduralTranslator::FindInSearchFolders(const std::string& path) {
  RenderContext* context = GetRenderContext();
  if (path.empty() || !context) return path;
  // An absolute path is taken as it is, but not on Team Render, where it is searched for too.
  if (!context->IsTeamRender() && IsAbsolutePath(path)) return path;
  const std::string found = context->GetPathResolver().FindInSearchPaths(path, PathKind::Scene);
  std::error_code error;
  if (found.empty() || found == path || !std::filesystem::exists(found, error)) return path;
  // The folder is registered before the job kinds part ways, so a scene export that keeps the
  // written path has it on record as well.
  context->AddProceduralPath(StripPathTail(found, path));
  // A scene export keeps the path as the user wrote it; every other job uses the file found.
  return context->GetRenderKind() == RenderContext::kSceneExport ? path : found;
}

// Expects a context and an object; ExportFileProcedural tests the context and Export the object
// before this is reached.
void OstrelProceduralTranslator::CollectTeamRenderAssets() {
  RenderContext* context = GetRenderContext();
  BaseObject* object = GetGeometryObject();
  const BaseContainer* data = object->GetDataInstance();
  std::vector<std::string> assets;
  // The object has ten file slots with consecutive ids; empty ones are skipped.
  for (Int32 id = PROCEDURAL_TEAM_RENDER_FILES; id < PROCEDURAL_TEAM_RENDER_FILES + 10; ++id) {
    const std::string file = FilenameToStdString(data->GetFilename(id));
    if (!file.empty()) assets.push_back(StripRelativePrefix(file.c_str()));
  }
  bool capped = false;
  // The limit covers named and folder files together: with 3 named files the folder may add 9997.
  // The inner minimum keeps the unsigned subtraction from wrapping round to a huge limit.
  for (std::string& file : ListTeamRenderFolderFiles(*data, kMaxTeamRenderAssets - std::min(assets.size(), kMaxTeamRenderAssets), capped))
    assets.push_back(std::move(file));
  if (capped)
    RendererLogWarning("%s: Team Render assets cut at %zu files", object->GetName().GetUtf8().c_str(),
                       kMaxTeamRenderAssets);
  for (const std::string& asset : assets) {
    PathResolveOptions options = PathResolveOptions::SceneFile();
    options.mode = IsImageFile(asset) ? PathKind::Image : PathKind::Scene;
    options.search = true;
    // Resolving makes the file available on a Team Render client.
    context->GetPathResolver().Resolve(asset, options);
  }
}

void OstrelProceduralTranslator::ExportFileProcedural(OtNode* node) {
  RenderContext* context = GetRenderContext();
  BaseObject* object = GetGeometryObject();
  std::string path = context ? ResolveProceduralPath(object, context->GetPathResolver(), -1, false) : std::string();
  // The assets are resolved before the search, so that files this makes available are there when
  // FindInSearchFolders tests the disk.
  if (context && context->IsTeamRender()) CollectTeamRenderAssets();
  path = FindInSearchFolders(path);
  static const OtString kFilename(ParamNames::kFilename);
  // The filename is written only while it is empty, so a repeated export does not replace it. A
  // changed path reaches the renderer because ComputeDirtyFlags raises the rebuild bit and the new
  // node starts without one.
  if (OxNodeGetStr(node, kFilename).empty()) OxNodeSetStr(node, kFilename, PathToOtString(path.c_str()));
  OxNodeSetBool(node, OtString(ParamNames::kAutoInstancing),
                object->GetDataInstance()->GetBool(ParamIds::kProceduralAutoInstancing, false));
}

void OstrelProceduralTranslator::ExportEntryProcedural(OtNode* node, Int32 type) {
  RenderContext* context = GetRenderContext();
  BaseObject* object = GetGeometryObject();
  const BaseContainer* data = object->GetDataInstance();
  const Int32 documentFrame = context ? context->GetDocumentFrame() : 0;
  if (type == EntryIds::kAlembic) {
    // The sequence settings map the document frame to the archive's own frame, so the node gets
    // the mapped number and not the document's.
    const Int32 frame = EntrySequence(data, EntryNames::kAlembic).MapFrame(documentFrame);
    OxNodeSetFlt(node, OtString(ParamNames::kFrame), static_cast<float>(frame));
    AbstractTranslator* camera = context ? context->GetCameraTranslator() : nullptr;
    OtNode* cameraNode = camera ? camera->GetNode() : nullptr;
    float start = 0.0f, end = 0.0f;
    // The shutter comes from the camera node when the camera translator has one of the renderer's
    // camera type, so that archive and camera use the same interval. Otherwise the context's
    // shutter is taken, and without a context both ends stay 0.
    if (cameraNode && OxNodeEntryGetType(OxNodeGetNodeEntry(cameraNode)) == OX_NODE_CAMERA) {
      start = OxNodeGetFlt(cameraNode, OtString(ParamNames::kShutterStart));
      end = OxNodeGetFlt(cameraNode, OtString(ParamNames::kShutterEnd));
    } else if (context) {
      start = static_cast<float>(context->GetShutterStart());
      end = static_cast<float>(context->GetShutterEnd());
    }
    OxNodeSetFlt(node, OtString(ParamNames::kShutterStart), start);
    OxNodeSetFlt(node, OtString(ParamNames::kShutterEnd), end);
  } else if (type == EntryIds::kUsd) {
    const Int32 frame = EntrySequence(data, EntryNames::kUsd).MapFrame(documentFrame);
    OxNodeSetFlt(node, OtString(ParamNames::kFrame), static_cast<float>(frame));
    const std::string file = EntryFilename(data, type);
    // A USD file is treated as a numbered sequence only in animation mode 1 and when its name
    // holds no frame pattern yet. In other cases this method does not write the filename.
    if (context && data->GetInt32(ParamIds::kUsdAnimationMode, 0) == 1 && !file.empty() && !HasFramePattern(file)) {
      PathResolveOptions options = PathResolveOptions::ExportFile();
      options.mode = PathKind::Scene;
      options.substituteFrame = true;
      // The explicit frame makes the resolver use the mapped frame from above; the document frame
      // would bypass the entry's offset and loop modes.
      options.useExplicitFrame = true;
      options.frame = frame;
      // The search is off here because FindInSearchFolders runs on the result, with its own rules
      // for absolute paths and scene exports.
      options.search = false;
      const std::string resolved =
          FindInSearchFolders(context->GetPathResolver().Resolve(ReplaceFrameNumberWithHashes(file), options));
      OxNodeSetStr(node, OtString(ParamNames::kFilename), PathToOtString(resolved.c_str()));
    }
  }
}

void OstrelProceduralTranslator::ExportSwitches(OtNode* node) {
  BaseObject* object = GetGeometryObject();
  const BaseContainer* data = object->GetDataInstance();
  const String name = data->GetString(ParamIds::kProceduralNamespace);
  // An empty namespace is not written and so cannot clear an earlier one; that is why a namespace
  // change makes ComputeDirtyFlags ask for a new node.
  if (!name.IsEmpty()) OxNodeSetStr(node, OtString(ParamNames::kNamespace), C4DStringToOtString(name));
  OxNodeSetByte(node, OtString(ParamNames::kVisibility), static_cast<uint8_t>(ComputeVisibility()));
  // A switch set back to 0 writes nothing, so the node would keep the value of the last export.
  // CollectFlagValues therefore covers these ids, and a difference there rebuilds the node.
  SetSwitch(node, "self_shadows", data->GetInt32(PROCEDURAL_SELF_SHADOWS, 0));
  SetSwitch(node, "receive_shadows", data->GetInt32(PROCEDURAL_RECEIVE_SHADOWS, 0));
  SetSwitch(node, "opaque", data->GetInt32(PROCEDURAL_OPAQUE, 0));
  SetSwitch(node, "matte", data->GetInt32(PROCEDURAL_MATTE, 0));
  const Int32 sidedness = data->GetInt32(PROCEDURAL_SIDEDNESS, 0);
  // Sidedness 1 writes 255 and 2 writes 0; another value leaves the node's own.
  if (sidedness == 1 || sidedness == 2) OxNodeSetByte(node, OtString(ParamNames::kSidedness), sidedness == 1 ? 255 : 0);
  // Applied after the switches, so the attribute string comes later than the values written above;
  // the operator pointer is still set after it.
  ApplyAttributeString(data, PROCEDURAL_ATTRIBUTES);

  OtNode* op = nullptr;
  _linkedOperator = nullptr;
  const Int32 mode = data->GetInt32(PROCEDURAL_OPERATOR_MODE, 0);
  if (mode == 1) {
    RenderContext* context = GetRenderContext();
    auto* linked = static_cast<BaseObject*>(data->GetLink(PROCEDURAL_OPERATOR, context ? context->GetDocument() : nullptr));
    // Only an operator object is accepted, and its node is found through the graph. If it has no
    // translator or no node yet, the operator stays null.
    if (linked && linked->IsInstanceOf(kOstrelOperatorObjectId)) {
      AbstractTranslator* translator = context ? context->FindTranslator(linked) : nullptr;
      op = translator ? translator->GetNode() : nullptr;
    }
    // The raw link is remembered even when it was not accepted as an operator. ComputeDirtyFlags
    // compares it with the raw link again, so an unsuitable object does not look like a change at
    // each check.
    _linkedOperator = linked;
  } else if (mode == 2) {
    op = BuildOverrideOperator();
  }
  // Written even when null, so that leaving an operator mode takes the former operator off an
  // existing node.
  OxNodeSetPtr(node, OtString(ParamNames::kOperator), op);
}

// An object that is missing or not renderable gets mask 0, which hides it from all rays whatever
// its switches say.
Int32 OstrelProceduralTranslator::ComputeVisibility() {
  BaseObject* object = GetGeometryObject();
  if (!object || !IsObjectRenderable(object)) return 0;
  const BaseContainer* data = object->GetDataInstance();
  struct Switch {
    Int32 id, bit;
  };
  static constexpr Switch kSwitches[] = {
      {PROCEDURAL_VISIBILITY_CAMERA, RayVisibility::kCamera},
      {PROCEDURAL_VISIBILITY_SHADOW, RayVisibility::kShadow},
      {PROCEDURAL_VISIBILITY_DIFFUSE_TRANSMISSION, RayVisibility::kDiffuseTransmit},
      {PROCEDURAL_VISIBILITY_SPECULAR_TRANSMISSION, RayVisibility::kSpecularTransmit},
      {PROCEDURAL_VISIBILITY_VOLUME, RayVisibility::kVolume},
      {PROCEDURAL_VISIBILITY_DIFFUSE_REFLECTION, RayVisibility::kDiffuseReflect},
      {PROCEDURAL_VISIBILITY_SPECULAR_REFLECTION, RayVisibility::kSpecularReflect},
  };
  Int32 mask = RayVisibility::kAll;  // subsurface always stays
  // Only the value 2 clears a ray type; 0 and 1 both keep it. With the camera switch at 2 and the
  // rest at 0, the mask is all bits except the camera's.
  for (const Switch& s : kSwitches)
    if (data->GetInt32(s.id, 0) == 2) mask &= ~s.bit;
  return mask;
}

// ---- Operator of the parameter overrides ----

void OstrelProceduralTranslator::FreeOverrideOperator() {
  // The pointer is cleared after freeing, so calling this again, as the destructor may after a
  // failed build, does nothing.
  if (_overrideOperator) BaseObject::Free(_overrideOperator);
  _overrideOperator = nullptr;
}

// Builds an operator object whose graph is a merge node at the root with one set-parameter node
// per override. The caller owns the result. Without an object, without overrides, or when the
// object or its merge node cannot be made, the result is null.
BaseObject* OstrelProceduralTranslator::CreateOverrideOperatorObject(BaseObject* object, RenderContext* context) {
  (void)context;
  if (!object) return nullptr;
  const BaseContainer* data = object->GetDataInstance();
  const Int32 count = data->GetInt32(PROCEDURAL_OVERRIDE_COUNT, 0);
  if (count <= 0) return nullptr;
  BaseObject* op = BaseObject::Alloc(kOstrelOperatorObjectId);
  if (!op) return nullptr;
  const std::string name = object->GetName().GetUtf8();
  op->SetName(String((name + " param overrides").c_str()));
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(op);
  GvNode* merge =
      master ? OstrelShaderNetwork::CreateGvNode(master, kOstrelOperatorNodeId, EntryIds::kMerge, 250, 200, nullptr) : nullptr;
  if (!merge) {
    BaseObject::Free(op);
    return nullptr;
  }
  merge->SetName(String((name + "_root").c_str()));
  OstrelShaderNetwork::ConnectToGvRoot(merge, FirstOutputPort(merge), kOperatorRootInputPort);
  // Counts the nodes really made, while k counts overrides. Ports follow the first, names the
  // second: if the second of three nodes fails, the others are named _op1 and _op3 but sit on
  // ports 10000 and 10001, without a gap between the inputs.
  Int32 made = 0;
  for (Int32 k = 0; k < count; ++k) {
    GvNode* set =
        OstrelShaderNetwork::CreateGvNode(master, kOstrelOperatorNodeId, EntryIds::kSetParameter, 250, 200, nullptr);
    if (!set) continue;  // this override is left out
    set->SetName(String((name + "_op" + std::to_string(k + 1)).c_str()));
    OstrelShaderNetwork::ConnectGvNodes(set, FirstOutputPort(set), merge, 10000 + made);
    ++made;
    BaseContainer* settings = GetNodeDataContainer(set);
    if (!settings) continue;
    const Int32 base = PROCEDURAL_OVERRIDE_FIRST + PROCEDURAL_OVERRIDE_STRIDE * k;
    settings->SetInt32(204, 0);
    // The override's string at its base id goes to 205. The remaining slots are shifted as a block
    // below: offset 1, the kind, lands on 10002 and offset 97 on 10098. Slots the object does not
    // store are skipped, so the node keeps its own value there.
    settings->SetString(205, data->GetString(base));
    settings->SetLink(210, object);
    settings->SetInt32(kSetParameterEnabledId, 1);
    for (Int32 offset = 1; offset <= 97; ++offset)
      if (const GeData* value = data->GetDataPointer(base + offset)) settings->SetData(10001 + offset, *value);
  }
  return op;
}

// Replaces the owned operator object and exports its graph. The result is the renderer node of the
// graph's root, or null when there are no overrides, no node master or no translator for the root.
OtNode* OstrelProceduralTranslator::BuildOverrideOperator() {
  FreeOverrideOperator();
  _overrideOperator = CreateOverrideOperatorObject(GetGeometryObject(), GetRenderContext());
  GvNodeMaster* master = _overrideOperator ? OstrelShaderNetwork::GetNodeMaster(_overrideOperator) : nullptr;
  if (!master) return nullptr;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  GvNode* root = OstrelShaderNetwork::GetGvRootInputNode(master, kOperatorRootInputPort);
  // Each operator node through a translator of its own, alive until every node is exported so
  // that the root finds its inputs' nodes; the renderer nodes stay in the universe. The root
  // links its inputs from its own ports, in port order: linking them afterwards at 1, 2, 3 ...
  // would leave the merge's first input empty.
  std::vector<std::unique_ptr<AbstractTranslator>> translators;
  // Points into the vector's translators and owns nothing; it stays valid as the vector grows,
  // because moving a unique_ptr does not move its object.
  AbstractTranslator* rootTranslator = nullptr;
  for (GvNode* gvNode : nodes) {
    std::unique_ptr<AbstractTranslator> translator(CreateTranslator(gvNode, GetRenderContext(), false));
    if (!translator) continue;
    // The nodes are made for the whole graph in this loop before any is exported, so an input can
    // be found whatever order the graph lists it in.
    translator->CreateNode();
    translator->PrepareMotionKeys(1);
    if (gvNode == root) rootTranslator = translator.get();
    translators.push_back(std::move(translator));
  }
  for (auto& translator : translators)
    if (translator.get() != rootTranslator) translator->Export(0);
  if (rootTranslator) rootTranslator->Export(0);
  OtNode* result = rootTranslator ? rootTranslator->GetNode() : nullptr;
  // The links are let go while the translators are all still alive; the vector destroys them only
  // after this loop.
  for (auto& translator : translators) translator->ReleaseLinks(false);
  return result;
}

// ---- Shading and light groups ----

bool OstrelProceduralTranslator::ValidateShader(AbstractTranslator* shader, bool report) {
  // A null shader is refused without a warning. Textures are accepted besides surface and volume
  // shaders, which the warning text does not mention.
  if (!shader) return false;
  if (shader->HasShaderClassification(SHADER_CLASS_SURFACE) || shader->HasShaderClassification(SHADER_CLASS_TEXTURE) ||
      shader->HasShaderClassification(SHADER_CLASS_VOLUME))
    return true;
  if (report) {
    BaseObject* object = GetGeometryObject();
    const std::string objectName = object ? object->GetName().GetUtf8().substr(0, 127) : std::string();
    BaseList2D* element = shader->GetElement();
    const std::string shaderName = element ? element->GetName().GetUtf8().substr(0, 127) : std::string();
    RendererLogWarning("%s.%s is not a valid surface/volume shader", objectName.c_str(), shaderName.c_str());
  }
  return false;
}

void OstrelProceduralTranslator::SetShader() {
  OtNode* node = GetNode();
  if (!node) return;
  static const OtString kShader(ParamNames::kShader);
  OtNode* first = nullptr;
  // The parameter can hold an array or a single pointer, so both are read; with an array the first
  // entry alone decides. An empty array gives null and nothing is changed.
  if (const OtArray* shaders = OxNodeGetArray(node, kShader))
    first = OxArrayGetNumElements(shaders) > 0 ? static_cast<OtNode*>(OxArrayGetPtr(shaders, 0)) : nullptr;
  else
    first = static_cast<OtNode*>(OxNodeGetPtr(node, kShader));
  // A shader assigned earlier is taken off; the file's own shaders apply.
  if (first && OxNodeGetStr(first, OtString(ParamNames::kName)).str() != "ox_default_reflection_shader")
    OxNodeSetPtr(node, kShader, nullptr);
}

void OstrelProceduralTranslator::ExportLightGroups() {
  BaseObject* object = GetGeometryObject();
  OtNode* node = GetNode();
  if (!object || !node) return;
  // Mode 0 writes nothing and leaves the node's groups alone, mode 2 switches both groups off, and
  // other values, the preset 1 included, use the base class's light groups. A change of mode is
  // among the flag values that rebuild the node, since mode 0 could not undo groups written
  // before.
  const Int32 mode = object->GetDataInstance()->GetInt32(PROCEDURAL_LIGHT_GROUP_MODE, 1);
  if (mode == 0) return;
  if (mode == 2) {
    OxNodeSetBool(node, OtString(ParamNames::kUseLightGroup), false);
    OxNodeSetBool(node, OtString(ParamNames::kUseShadowGroup), false);
    return;
  }
  AbstractGeometryTranslator::ExportLightGroups();
}

Float OstrelProceduralTranslator::GetUnitScale() {
  BaseObject* object = GetGeometryObject();
  if (!object) return 1.0;
  const BaseContainer* data = object->GetDataInstance();
  const Float units = UnitScaleToCentimeters(
      static_cast<const UnitScaleData*>(data->GetCustomDataType(PROCEDURAL_SCENE_UNITS, CUSTOMDATATYPE_UNITSCALE)));
  RenderContext* context = GetRenderContext();
  if (GetType() == kProceduralTypeFile && context) {
    // If the file states its own unit, the scale is the chosen unit in centimeters divided by the
    // file's: with units 1 and 1.0 meter per unit, 1 / 100 = 0.01. A result of 0 means no usable
    // unit, and the calculation below applies.
    const float metersPerUnit =
        GetSceneMetersPerUnitCached(ResolveProceduralPath(object, context->GetPathResolver(), -1, true));
    if (metersPerUnit != 0.0f) return units / (metersPerUnit * 100.0);
  }
  BaseDocument* doc = context ? context->GetDocument() : object->GetDocument();
  // Without a unit from the file, the scene scale is multiplied by the chosen unit over the
  // document's: scale 1, units 100 and document 1 give 100. A document unit of 0 would divide by
  // zero, so the plain scene scale is returned.
  const Float documentUnits = DocumentCentimeters(doc);
  const Float sceneScale = context ? context->GetUnitScale() : 1.0;
  return documentUnits == 0.0 ? sceneScale : sceneScale * units / documentUnits;
}

// ---- Dirty state ----

void OstrelProceduralTranslator::CollectFlagValues(std::vector<Int32>& values) {
  values.clear();
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  static constexpr Int32 kFlags[] = {
      PROCEDURAL_VISIBILITY_CAMERA,  PROCEDURAL_VISIBILITY_SHADOW,
      PROCEDURAL_VISIBILITY_DIFFUSE_REFLECTION, PROCEDURAL_VISIBILITY_DIFFUSE_TRANSMISSION,
      PROCEDURAL_VISIBILITY_SPECULAR_REFLECTION, PROCEDURAL_VISIBILITY_SPECULAR_TRANSMISSION,
      PROCEDURAL_VISIBILITY_VOLUME, PROCEDURAL_SIDEDNESS,
      PROCEDURAL_SELF_SHADOWS,      PROCEDURAL_RECEIVE_SHADOWS,
      PROCEDURAL_OPAQUE,            PROCEDURAL_MATTE,
      PROCEDURAL_LIGHT_GROUP_MODE,
  };
  const BaseContainer* data = object->GetDataInstance();
  for (Int32 id : kFlags) values.push_back(data->GetInt32(id, 0));
}

void OstrelProceduralTranslator::SnapshotOverrides(BaseContainer& target) {
  target = BaseContainer(-1);
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  const BaseContainer* data = object->GetDataInstance();
  // The count is stored even when the object has none, so a missing count and a count of 0 compare
  // as equal.
  target.SetInt32(PROCEDURAL_OVERRIDE_COUNT, data->GetInt32(PROCEDURAL_OVERRIDE_COUNT, 0));
  for (Int i = 0; i < data->GetCount(); ++i) {
    const Int32 id = data->GetIndexId(i);
    // Override values are picked by id range, both ends included; a value outside 10001 to 19999
    // takes no part in the comparison.
    if (id >= 10001 && id <= 19999) target.SetData(id, *data->GetIndexData(i));
  }
}

// Copies just those parameters of the current entry that the object stores. An entry name that is
// empty or has no parameter set leaves the target empty.
void OstrelProceduralTranslator::SnapshotEntryParameters(BaseContainer& target) {
  target = BaseContainer(-1);
  BaseObject* object = GetGeometryObject();
  const char* entry = GetNodeEntryName();
  C4DOxParamSet* params = entry && *entry ? GetTranslatorUtil()->GetEntryParameters(entry) : nullptr;
  if (!object || !params) return;
  const BaseContainer* data = object->GetDataInstance();
  for (const C4DOxParam* param : params->GetParams())
    if (const GeData* value = data->GetDataPointer(param->hostId)) target.SetData(param->hostId, *value);
}

std::vector<Int32> OstrelProceduralTranslator::OverrideDirtyCounts() {
  std::vector<Int32> counts;
  BaseObject* object = GetGeometryObject();
  if (!object) return counts;
  const BaseContainer* data = object->GetDataInstance();
  BaseDocument* doc = GetRenderContext() ? GetRenderContext()->GetDocument() : object->GetDocument();
  const Int32 count = data->GetInt32(PROCEDURAL_OVERRIDE_COUNT, 0);
  for (Int32 k = 0; k < count; ++k) {
    const Int32 base = PROCEDURAL_OVERRIDE_FIRST + PROCEDURAL_OVERRIDE_STRIDE * k;
    // There is one number per override, 0 where kind 7 with a link does not apply, so positions
    // match the overrides. An edit of a linked element raises its data count, which shows up
    // although the procedural object itself did not change.
    BaseList2D* linked = data->GetInt32(base + 1, 0) == 7 ? data->GetLink(base + 20, doc) : nullptr;
    counts.push_back(linked ? static_cast<Int32>(linked->GetDirty(DIRTYFLAGS_DATA)) : 0);
  }
  return counts;
}

// Takes the reference values for ComputeDirtyFlags. The path is kept for file procedurals and the
// entry parameters for the other types; the part that does not apply is stored empty. A value
// compared there has to be stored here by the same helper, or it would differ at each check.
void OstrelProceduralTranslator::StoreDirtySnapshot() {
  AbstractGeometryTranslator::StoreDirtySnapshot();
  BaseObject* object = GetGeometryObject();
  RenderContext* context = GetRenderContext();
  if (!object) return;
  const Int32 type = GetType();
  _storedPath = context && type == kProceduralTypeFile
                    ? ResolveProceduralPath(object, context->GetPathResolver(), -1, true)
                    : std::string();
  _storedNamespace = object->GetDataInstance()->GetString(ParamIds::kProceduralNamespace);
  if (type != kProceduralTypeFile)
    SnapshotEntryParameters(_entrySnapshot);
  else
    _entrySnapshot = BaseContainer(-1);
  CollectFlagValues(_flagValues);
  _overrideDirtyCounts = OverrideDirtyCounts();
  SnapshotOverrides(_overrideSnapshot);
  _storedFrame = (type == EntryIds::kAlembic || type == EntryIds::kUsd) && context ? context->GetRenderFrame() : -1;
}

void OstrelProceduralTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  BaseObject* object = GetGeometryObject();
  RenderContext* context = GetRenderContext();
  if (!object) return;
  Int32 dirty = GetDirtyFlags();
  const BaseContainer* data = object->GetDataInstance();
  const Int32 type = GetType();
  if (type == kProceduralTypeFile) {
    const Int32 frame = context ? context->GetDocumentFrame() : -1;
    const std::string path = context ? ResolveProceduralPath(object, context->GetPathResolver(), frame, true) : "";
    // The data bit alone would not do, because ExportFileProcedural leaves a filename that is
    // already set.
    if (path != _storedPath) dirty |= kRebuildNode | kDirtyData;
  } else {
    // The parameters are copied and compared only when the object's data has changed, since the
    // copy is made anew for each check.
    if (dirty & kDirtyData) {
      BaseContainer now(-1);
      SnapshotEntryParameters(now);
      if (now != _entrySnapshot) dirty |= kRebuildNode;
    }
    // A new frame needs no new node: the export overwrites the frame on the existing one.
    if ((type == EntryIds::kAlembic || type == EntryIds::kUsd) && context && context->GetDocumentFrame() != _storedFrame)
      dirty |= kDirtyData;
  }
  if (data->GetString(ParamIds::kProceduralNamespace) != _storedNamespace) dirty |= kRebuildNode | kDirtyData;
  // This test comes after the path, frame and namespace checks because they may have set the data
  // bit themselves; the flags and overrides are then compared too.
  if (dirty & kDirtyData) {
    std::vector<Int32> flags;
    CollectFlagValues(flags);
    if (flags != _flagValues) dirty |= kRebuildNode;
    BaseContainer overrides(-1);
    SnapshotOverrides(overrides);
    if (overrides != _overrideSnapshot) dirty |= kRebuildNode;
  }
  const Int32 mode = data->GetInt32(PROCEDURAL_OPERATOR_MODE, 0);
  if (mode == 1) {
    auto* linked = static_cast<BaseObject*>(data->GetLink(PROCEDURAL_OPERATOR, context ? context->GetDocument() : nullptr));
    if (linked != _linkedOperator) {
      dirty |= kDirtyData;
    } else if (linked) {
      // The link is the same, but its translator may be about to replace its node. Exporting again
      // fetches the current node for the operator parameter.
      AbstractTranslator* translator = context ? context->FindTranslator(linked) : nullptr;
      if (translator && (translator->NeedsRebuild() || translator->IsDirtyFor(kDirtySelection))) dirty |= kDirtyData;
    }
  } else {
    // A remembered link means the last export ran in mode 1. Leaving that mode forces one more
    // export, which resets the operator and clears the link, so this does not fire again.
    if (_linkedOperator) dirty |= kDirtyData;
    if (mode == 2 && OverrideDirtyCounts() != _overrideDirtyCounts) dirty |= kDirtyData;
  }
  SetDirtyFlags(dirty);
}

// Returns false when the object has no translator, and then leaves the node argument untouched. A
// disabled object counts as success with a null node, so callers have to test both the result and
// the node.
bool ExportProceduralPreviewNode(BaseDocument* doc, BaseObject* object, OtUniverse* universe, OtNode*& node) {
  // The graph and context are declared before the translator that uses them, so they are destroyed
  // after it; this order must stay. The universe belongs to the caller.
  TranslationGraph graph;
  RenderContext context;
  context.SetRenderKind(RenderContext::kPictureViewer);
  context.SetTranslationGraph(&graph);
  context.SetUniverse(universe);
  context.SetDocument(doc);
  if (doc) context.SetRenderTime(doc->GetTime());
  context.FinishSetup();
  std::unique_ptr<AbstractTranslator> translator(CreateTranslator(object, &context, false));
  if (!translator) return false;
  node = nullptr;
  if (!translator->IsEnabled()) return true;
  translator->CreateNode();
  node = translator->GetNode();
  if (node) {
    // One motion key and step 0 suffice, as the preview shows a single moment; that step also
    // writes the switches and the operator.
    translator->PrepareMotionKeys(1);
    translator->Export(0);
  }
  return true;
}
