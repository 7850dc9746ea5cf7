/*
 * Turns a host driver object into a renderer driver node, its chain of imager nodes and its output
 * clones. Export writes the settings first, then corrects the colour space, the deep EXR layers
 * and the imager link on the same node, and clones last. The imager list is collected afresh for
 * each snapshot, dirty check and rebuild, while _imagers keeps the translators built from it.
 * ComputeDirtyFlags compares the list with what StoreDirtySnapshot kept, and Export rebuilds the
 * chain when the update flags carry either chain bit. Outputs must be queued with AddOutput before
 * Export, which clones only those present at that moment.
 */
#include "plugin/translators/scene/OxDriverTranslator.h"

#include <algorithm>
#include <cstdio>

#include "c4d_baseobject.h"
#include "ox/ox.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/display/RenderContext.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/objects/DriverTranslatorUtil.h"
#include "plugin/translators/scene/OstrelImagerTranslator.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Driver object settings.
enum : Int32 { kDriverFirstFlag = 103, kDriverAllAovs = 105 };

// Lists the entries that IsEnabled turns off in an interactive render; a driver type left out of
// this list stays on there.
bool IsFileDriver(Int32 type) {
  return type == EntryIds::kDriverExr || type == EntryIds::kDriverDeepexr || type == EntryIds::kDriverPng || type == EntryIds::kDriverJpeg ||
         type == EntryIds::kDriverTiff;
}

}  // namespace

AbstractDriverTranslator::AbstractDriverTranslator(const char* className, BaseList2D* element, RenderContext* context)
    : AbstractTranslator("AbstractDriverTranslator", element, context) {
  // The base constructor gets a fixed class name, so the concrete name is added here and the
  // translator carries both.
  AddClassName(className);
}

// The type test guards the static_cast: a missing element or one that is not an object gives null,
// which callers have to check.
BaseObject* AbstractDriverTranslator::GetDriverObject() {
  BaseList2D* element = GetElement();
  return element && element->IsInstanceOf(Obase) ? static_cast<BaseObject*>(element) : nullptr;
}

OxDriverTranslator::OxDriverTranslator(BaseList2D* element, RenderContext* context)
    : AbstractDriverTranslator("OxDriverTranslator", element, context) {}

OxDriverTranslator::~OxDriverTranslator() { ReleaseImagerTranslators(false); }

Int32 OxDriverTranslator::NodeType() const {
  BaseList2D* element = GetElement();
  return element ? element->GetDataInstance()->GetInt32(DRIVER_OBJECT_ENTRY) : 0;
}

// Without a driver object the answer is false, the same as for a setting that is switched off.
bool OxDriverTranslator::GetFirstDriverFlag() {
  BaseObject* driver = GetDriverObject();
  return driver && driver->GetDataInstance()->GetBool(kDriverFirstFlag);
}

bool OxDriverTranslator::GetSecondDriverFlag() {
  BaseObject* driver = GetDriverObject();
  return driver && driver->GetDataInstance()->GetBool(kDriverAllAovs);
}

// The render kind matters only when there is a context; without one, a renderable driver counts as
// enabled whatever its type.
bool OxDriverTranslator::IsEnabled() {
  BaseObject* driver = GetDriverObject();
  if (!driver || !IsObjectRenderable(driver)) return false;
  RenderContext* context = GetRenderContext();
  return !(context && context->GetRenderKind() == RenderContext::kIpr && IsFileDriver(NodeType()));
}

// In scene export an element that is no driver object gets no node either. Other render kinds go
// straight to the base, display driver included.
OtNode* OxDriverTranslator::CreateNode() {
  RenderContext* context = GetRenderContext();
  if (context && context->GetRenderKind() == RenderContext::kSceneExport &&
      (!GetDriverObject() || NodeType() == kDisplayDriverEntryId))
    return nullptr;
  return AbstractTranslator::CreateNode();
}

TranslatorUtil* OxDriverTranslator::GetTranslatorUtil() { return SharedDriverTranslatorUtil(); }

const char* OxDriverTranslator::GetNodeEntryName() {
  if (!GetDriverObject()) return nullptr;
  // The string is kept in a member because the caller receives a bare pointer; that pointer holds
  // only until the next call, which assigns the member again.
  _entryName = StringToStdString(C4DOxDrivers::GetInstance(true)->GetEntryName(NodeType()));
  return _entryName.c_str();
}

void OxDriverTranslator::PrepareMotionKeys(Int32 keyCount) {
  if (OtNode* node = GetNode()) GetTranslatorUtil()->ExportHostParameters(node, GetElement(), static_cast<uint8_t>(keyCount));
}

void OxDriverTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseObject* driver = GetDriverObject();
  // Only step 0 writes anything. Later motion steps return here, which also keeps the outputs from
  // being cloned once per step.
  if (!node || !driver || !IsEnabled() || step != 0) return;
  const uint64_t started = OxProfileCounter();

  ExportAllParameters(node, driver, step);
  // Has to follow ExportAllParameters, because it reads the colour space back from the node and
  // may replace it.
  ResolveAutoColorSpace(node);
  if (NodeType() == EntryIds::kDriverDeepexr) {
    // With the all-AOVs setting on, the layer arrays get one element per AOV child. With it off,
    // they are written only if a child has the beauty object's name, and then with a single
    // element.
    if (driver->GetDataInstance()->GetBool(kDriverAllAovs)) {
      ExportDeepExrLayers(node, driver, nullptr);
    } else {
      for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
        if (child->GetType() == kOstrelAovObjectId && child->GetName() == String(AovNames::kBeautyObject))
          ExportDeepExrLayers(node, driver, AovNames::kBeauty);
    }
  }
  // When neither bit is set, the imager translators and their nodes from the earlier rebuild are
  // kept.
  if (GetUpdateFlags() & (kImagerEdited | kImagerChainChanged)) RebuildImagerChain(node);
  // The clones copy the finished node, its link to the imager chain included.
  ExportOutputs(node);

  // An unchanged counter means there is no time to record, so the profile call is skipped.
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void OxDriverTranslator::Export(int)", node);
}

// Replaces an "auto" colour space with the display view of the context's colour manager. PNG and
// JPEG always qualify; TIFF does so only for formats 0 and 1, so a TIFF with format 2 keeps
// "auto", as do the EXR types.
void OxDriverTranslator::ResolveAutoColorSpace(OtNode* node) {
  const Int32 type = NodeType();
  bool replaces = type == EntryIds::kDriverPng || type == EntryIds::kDriverJpeg;
  if (type == EntryIds::kDriverTiff) {
    const Int32 format = GetElement()->GetDataInstance()->GetInt32(ParamIds::kDriverTiffFormat);
    replaces = format == 0 || format == 1;
  }
  RenderContext* context = GetRenderContext();
  // A colour space chosen explicitly is never overwritten; only the automatic value goes on to the
  // lookup.
  if (!replaces || !context || OxNodeGetStr(node, ParamNames::kColorSpace).str() != kColorSpaceAuto) return;
  const std::string& view = context->GetColorManager().GetDisplayView();
  // An empty display view leaves "auto" on the node.
  if (!view.empty()) OxNodeSetStr(node, ParamNames::kColorSpace, view.c_str());
}

// Fills three parallel arrays in which index i belongs to the same AOV throughout. A given aovName
// yields one element; null walks the driver's direct children and takes the AOV objects in their
// order.
void OxDriverTranslator::ExportDeepExrLayers(OtNode* node, BaseObject* driver, const char* aovName) {
  std::vector<std::string> names;
  if (aovName) {
    names.emplace_back(aovName);
  } else {
    for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
      if (child->GetType() == kOstrelAovObjectId)
        names.push_back(NormalizeAovName(StringToStdString(child->GetName()).substr(0, 127).c_str()));
  }
  // Without AOVs the arrays already on the node stay untouched.
  if (names.empty()) return;
  const auto count = static_cast<uint32_t>(names.size());
  OtArray* tolerance = OxArrayAllocate(count, 1, OX_TYPE_FLOAT);
  OtArray* halfPrecision = OxArrayAllocate(count, 1, OX_TYPE_BOOLEAN);
  OtArray* filtering = OxArrayAllocate(count, 1, OX_TYPE_BOOLEAN);
  const BaseContainer* settings = driver->GetDataInstance();
  for (uint32_t i = 0; i < count; ++i) {
    char key[128];
    // The per-layer settings have no fixed ids: the id is the hash of the parameter name with the
    // AOV name appended. For an AOV named N the tolerance is read under
    // "driver_deepexr.layer_tolerance_N", so the name must be spelled as it was when the setting
    // was stored.
    std::snprintf(key, sizeof key, "driver_deepexr.layer_tolerance_%s", names[i].c_str());
    OxArraySetFlt(tolerance, i, static_cast<float>(settings->GetFloat(ParamIdHash(key))));
    std::snprintf(key, sizeof key, "driver_deepexr.layer_half_precision_%s", names[i].c_str());
    OxArraySetBool(halfPrecision, i, settings->GetBool(ParamIdHash(key)));
    std::snprintf(key, sizeof key, "driver_deepexr.layer_enable_filtering_%s", names[i].c_str());
    OxArraySetBool(filtering, i, settings->GetBool(ParamIdHash(key)));
  }
  OxNodeSetArray(node, "layer_tolerance", tolerance);
  OxNodeSetArray(node, "layer_half_precision", halfPrecision);
  OxNodeSetArray(node, "layer_enable_filtering", filtering);
}

// Clones are found again by name rather than by stored pointer, so one that has already left the
// universe is simply passed over. The names are forgotten even when there is no universe to
// search.
void OxDriverTranslator::ClearOutputs() {
  RenderContext* context = GetRenderContext();
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  for (const std::string& name : _cloneNames)
    if (OtNode* clone = universe ? OxNodeLookUpByName(universe, name.c_str()) : nullptr) OxNodeDestroy(clone);
  _cloneNames.clear();
  _outputs.clear();
}

// Builds one clone's file name in stages: base path, AOV postfix, stereo tokens, then the path
// resolver. The output's own fileName wins; the driver's save path is read only when that is empty
// and the entry has a filename parameter.
std::string OxDriverTranslator::OutputPath(BaseObject* driver, const DriverOutput& output) {
  RenderContext* context = GetRenderContext();
  const C4DOxParamSet* params = GetTranslatorUtil()->GetEntryParameters(GetNodeEntryName());
  const C4DOxParam* filename = params ? params->FindParamByName(OtString(ParamNames::kFilename)) : nullptr;
  std::string path = output.fileName;
  if (path.empty() && filename) {
    const auto* savePath = static_cast<const OstrelSavePathData*>(
        GetContainerCustomData(*driver->GetDataInstance(), filename->hostId, kOstrelSavePathDataType));
    if (savePath) {
      OtString extension;
      // The extension comes from the metadata of the entry's filename parameter; if there is none,
      // an empty string is passed on.
      OxMetaDataGetStr(OxNodeGetNodeEntry(GetNode()), OtString(ParamNames::kFilename), OtString("c4d_file_extension"),
                       &extension);
      path = ResolveSavePath(*savePath, context ? context->GetRenderData() : nullptr,
                             context && context->GetDocument() ? context->GetDocumentFrame() : -1,
                             extension.empty() ? std::string() : extension.str())
                 .GetString()
                 .GetUtf8();
    }
  }
  // AOV and light-group names end up in file names: keep them inside the output's folder.
  const std::string postfix = MakeFileNameSafe(output.postfix);
  // A path that contains "$AOV" decides where the postfix goes: "out_$AOV.exr" with postfix "N"
  // becomes "out_N.exr". Otherwise the postfix is added before the frame pattern, so that outputs
  // sharing one save path get different names.
  if (path.find("$AOV") != std::string::npos)
    path = ReplaceToken(path, "AOV", postfix);
  else
    path = AddSuffixBeforeFramePattern(path, postfix);
  if (context && context->GetStereoEye() != RenderContext::kNoEye)
    path = ReplaceStereoTokens(path, context->GetStereoEye() == RenderContext::kLeftEye);
  // The resolver belongs to the context, so without one the path is returned unresolved.
  if (!context) return path;
  PathResolveOptions options = PathResolveOptions::OutputFile();
  options.insertFramePattern = false;
  // A scene exported with relative paths keeps its outputs' file names relative, as the
  // driver's own.
  options.search = context->IsPathSearch();
  options.aov = postfix;
  return context->GetPathResolver().ResolveOutputPath(path, options);
}

// A failed clone is logged and skipped, and the remaining outputs are still made. Only clones that
// exist enter _cloneNames, the list ClearOutputs destroys from.
void OxDriverTranslator::ExportOutputs(OtNode* node) {
  BaseObject* driver = GetDriverObject();
  const C4DOxParamSet* params = GetTranslatorUtil()->GetEntryParameters(GetNodeEntryName());
  const bool hasFilename = params && params->FindParamByName(OtString(ParamNames::kFilename));
  for (const DriverOutput& output : _outputs) {
    OtNode* clone = OxNodeClone(node, output.cloneName.c_str(), nullptr);
    if (!clone) {
      RendererLogError("Failed to create driver '%s'", output.cloneName.c_str());
      continue;
    }
    _cloneNames.push_back(output.cloneName);
    if (hasFilename) OxNodeSetStr(clone, ParamNames::kFilename, PathToOtString(OutputPath(driver, output).c_str()));
    // The clone inherited the driver's layer arrays, which may cover several AOVs; they are
    // replaced by arrays for its own AOV alone.
    if (NodeType() == EntryIds::kDriverDeepexr) ExportDeepExrLayers(clone, driver, output.aovName.c_str());
  }
}

// ---- the imager chain ----

std::vector<BaseVideoPost*> OxDriverTranslator::CollectChain() {
  std::vector<BaseVideoPost*> chain;
  RenderContext* context = GetRenderContext();
  if (!context) return chain;
  // The scope separates interactive from other renders, so the same driver can have a different
  // chain in each.
  const Int32 scope = context->GetRenderKind() == RenderContext::kIpr ? IMAGER_SCOPE_INTERACTIVE : IMAGER_SCOPE_OTHER;
  C4DOxImagers::CollectImagerChainChecked(context->GetDocument(), chain, true, GetDriverObject(), scope, false);
  return chain;
}

OstrelImagerTranslator* OxDriverTranslator::FindImagerTranslator(BaseList2D* imager) const {
  for (const auto& translator : _imagers)
    if (translator->GetElement() == imager) return translator.get();
  return nullptr;
}

void OxDriverTranslator::ReleaseImagerTranslators(bool disconnect) {
  if (disconnect)
    for (const auto& translator : _imagers) translator->DisconnectNode();
  _imagers.clear();
}

// Brings _imagers in line with the current list and reuses translators whose imager is still in
// it. Going from A, B to B, C moves B over, creates C and releases A; B then has no input, C takes
// B, and the driver takes C.
void OxDriverTranslator::RebuildImagerChain(OtNode* node) {
  BaseObject* driver = GetDriverObject();
  std::vector<std::unique_ptr<OstrelImagerTranslator>> chain;
  for (BaseVideoPost* imager : CollectChain()) {
    std::unique_ptr<OstrelImagerTranslator> translator;
    for (auto it = _imagers.begin(); it != _imagers.end(); ++it) {
      if ((*it)->GetElement() != imager) continue;
      translator = std::move(*it);
      // Erasing invalidates the iterator, so the loop must end right after it. What remains in
      // _imagers afterwards are the imagers no longer in the list.
      _imagers.erase(it);
      break;
    }
    if (!translator) {
      translator = std::make_unique<OstrelImagerTranslator>(imager, GetRenderContext());
      translator->SetRegistered(false);
      // The driver's name comes first, so one imager applied to two differently named drivers gets
      // two different node names.
      const std::string name = StringToStdString(driver->GetName()) + "/" + StringToStdString(imager->GetName());
      translator->SetExplicitName(name.c_str());
    }
    // Set for reused translators too, since their predecessor may have changed.
    translator->SetInput(chain.empty() ? nullptr : chain.back().get());
    chain.push_back(std::move(translator));
  }
  // Imagers that left the chain.
  ReleaseImagerTranslators(true);
  _imagers = std::move(chain);
  // Each imager reads its input's node while it exports: predecessors first.
  for (const auto& translator : _imagers) {
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    // Taken after the export, so that the next dirty check compares with the settings just
    // written.
    translator->StoreDirtySnapshot();
  }
  // An empty chain writes null, which removes a link left by an earlier chain.
  OxNodeSetPtr(node, ParamNames::kInput, _imagers.empty() ? nullptr : _imagers.back()->GetNode());
}

void OxDriverTranslator::DisconnectNode() {
  AbstractTranslator::DisconnectNode();
  ReleaseImagerTranslators(true);
}

// Keeps the order and the enabled state in two parallel lists. The stored imager pointers are only
// compared later, never dereferenced, so they may outlive their imagers.
void OxDriverTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  _chainSnapshot.clear();
  _enabledSnapshot.clear();
  for (BaseVideoPost* imager : CollectChain()) {
    _chainSnapshot.push_back(imager);
    _enabledSnapshot.push_back(!imager->GetBit(BIT_VPDISABLED));
  }
}

void OxDriverTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  const std::vector<BaseVideoPost*> chain = CollectChain();
  // Order counts as well as membership: a snapshot of A, B against a current B, A has equal size
  // but fails the comparison. Past this point both lists match, so index i means the same imager
  // in each.
  if (chain.size() != _chainSnapshot.size() || !std::equal(chain.begin(), chain.end(), _chainSnapshot.begin())) {
    _dirtyFlags |= kImagerChainChanged;
    return;
  }
  for (size_t i = 0; i < chain.size(); ++i) {
    if (i >= _enabledSnapshot.size() || _enabledSnapshot[i] != !chain[i]->GetBit(BIT_VPDISABLED)) {
      _dirtyFlags |= kImagerEdited;
      break;
    }
  }
  for (const auto& translator : _imagers) {
    if (translator->IsNodeEntryChanged()) {
      _dirtyFlags |= kImagerChainChanged;
      return;
    }
    if (translator->IsDirty()) {
      _dirtyFlags |= kImagerEdited;
      return;
    }
    // Asked afresh next time.
    translator->Invalidate();
  }
}
