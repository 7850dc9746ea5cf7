/*
 * Holds the state of one render or export: its document, settings, camera, size, region, timing
 * and the names and textures collected on the way. Most getters look for a value set on the
 * context first, then for one in the document or its render settings, and then use a default.
 * UpdateVideoPost finds the settings that the option getters, FinishSetup and SetColorManager
 * read, so it has to run before them. Clear readies the object for another render, while the
 * destructor frees what the context owns. The display data is the exception: one instance serves
 * all contexts.
 */
#include "plugin/display/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "c4d_render.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/files/SearchPaths.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The size used when neither an override nor render data is available.
constexpr Int32 kDefaultWidth = 320;
constexpr Int32 kDefaultHeight = 240;
// The render override that the interactive renderer and the video post write into the
// document settings.
constexpr Int32 kDocumentSettingsKind = 2;
// Keys inside the override container. They have to match what the writers of that container use.
constexpr Int32 kOverrideCamera = 1003;
constexpr Int32 kOverrideWidth = 1004;
constexpr Int32 kOverrideHeight = 1005;
constexpr Int32 kOverrideRegionOn = 1006;
constexpr Int32 kOverrideMinX = 1007;
constexpr Int32 kOverrideMaxX = 1008;
constexpr Int32 kOverrideMinY = 1009;
constexpr Int32 kOverrideMaxY = 1010;

}  // namespace

// Without a document of its own the context follows the active one, so two calls can return
// different documents if the user switches in between.
BaseDocument* RenderContext::GetDocument() const { return _document ? _document : GetActiveDocument(); }

// A material preview takes the user's active document, so that textures are searched from that
// document's folders and not from the preview's own. With no active document it falls back to
// GetDocument.
BaseDocument* RenderContext::GetPreviewDocument() const {
  if (IsMaterialPreview())
    if (BaseDocument* active = GetActiveDocument()) return active;
  return GetDocument();
}

// Loads the path resolver with the search folders. The render kind, document and video post must
// be set by then, because the folders and the Team Render flag are taken from them.
// RecordTexturePath depends on the resolver for relative paths.
void RenderContext::FinishSetup() {
  BaseDocument* document = GetDocument();
  const BaseContainer* settings = GetVideoPostSettings();
  std::vector<std::string> textureFolders;
  CollectTextureSearchFolders(GetPreviewDocument(), settings, true, textureFolders);
  std::vector<std::string> proceduralFolders;
  CollectProceduralSearchFolders(document, settings, true, proceduralFolders);
  _pathResolver.InitWithFolders(document, _renderKind == kTeamRender, GetDocumentFrame(), textureFolders,
                                proceduralFolders);
}

// Adds nothing to folders when there are no video post settings.
void RenderContext::GetTextureSearchPaths(bool includeDocumentFolder, std::vector<std::string>& folders) const {
  if (const BaseContainer* settings = GetVideoPostSettings())
    CollectTextureSearchFolders(GetPreviewDocument(), settings, includeDocumentFolder, folders);
}

void RenderContext::GetProceduralSearchPaths(bool includeDocumentFolder, std::vector<std::string>& folders) const {
  CollectProceduralSearchFolders(GetDocument(), GetVideoPostSettings(), includeDocumentFolder, folders);
}

BaseContainer* RenderContext::GetVideoPostSettings() const {
  return _videoPost ? _videoPost->GetDataInstance() : nullptr;
}

// Walks upstream from the recorded displacement shaders, one level of links at a time, and unlinks
// each curvature shader it meets. The recorded set is emptied at the end, so another call does
// nothing until new shaders are added.
void RenderContext::CheckDisplacementShaders() {
  if (_displacementShaders.empty()) return;
  static const OtString kCurvature(EntryNames::kCurvature);
  std::vector<OtNode*> frontier(_displacementShaders.begin(), _displacementShaders.end());
  std::unordered_set<OtNode*> visited;
  while (!frontier.empty()) {
    std::vector<OtNode*> next;
    for (OtNode* node : frontier) {
      // A node shared by several shaders is checked once. This also ends the walk if links form a
      // loop.
      if (!visited.insert(node).second) continue;
      OtParamIterator* it = OxNodeEntryGetParamIterator(OxNodeGetNodeEntry(node));
      while (!OxParamIteratorFinished(it)) {
        const OtString param = OxParamGetName(OxParamIteratorGetNext(it));
        if (!OxNodeIsLinked(node, param)) continue;
        OtNode* source = OxNodeGetLink(node, param);
        if (!source) continue;
        if (OxNodeIs(source, kCurvature)) {
          RendererLogWarning("curvature shader is not valid in displacement context, ignoring %s",
                             OxNodeGetName(source).c_str());
          OxNodeUnlink(node, param);
        }
        // A curvature node that was just unlinked is queued as well, so the shaders feeding it are
        // still checked.
        next.push_back(source);
      }
      OxParamIteratorDestroy(it);
    }
    frontier = std::move(next);
  }
  _displacementShaders.clear();
}

bool RenderContext::IsTxOnlyMode() const { return GetTxMode(GetVideoPostSettings()) == POSTREL_TX_MODE_MANUAL; }

// Off in material previews and while texture checks are disabled, whatever the settings say.
bool RenderContext::IsAutoTxMode() const {
  if (!_textureChecks || IsMaterialPreview()) return false;
  return GetTxMode(GetVideoPostSettings()) == POSTREL_TX_MODE_AUTO;
}

// A device override decides alone, in both directions. Only without one does the setting count,
// and missing settings mean no GPU.
bool RenderContext::IsGpuRender() const {
  if (_deviceOverride != kNoDeviceOverride) return _deviceOverride == OX_DEVICE_TYPE_GPU;
  const BaseContainer* settings = GetVideoPostSettings();
  return settings && settings->GetInt32(ParamIds::kOptionsRenderDevice) == OX_DEVICE_TYPE_GPU;
}

String RenderContext::GetRenderKindName() const {
  switch (_renderKind) {
    case kPictureViewer: return String("Picture Viewer");
    case kViewport: return String("viewport");
    case kMaterialPreview:
    case kNodeMaterialPreview: {
      String name("material preview render");
      const BaseDocument* doc = _document ? _document : GetActiveDocument();
      const BaseContainer* data = doc ? doc->GetDataInstance() : nullptr;
      // The preview document carries the material's name in its container. With the name Glass the
      // result is "material preview render of 'Glass'"; without one the suffix is dropped.
      const String material = data ? data->GetString(kPreviewMaterialNameId) : String();
      if (material.IsPopulated()) name += String(" of '") + material + String("'");
      return name;
    }
    case kIpr: return String("IPR");
    case kSceneExport: return String("scene export");
    case kCommandLine: return String("command line render");
    case kFlushCaches: return String("flush caches");
    case kTeamRender: return String("Team Render");
    case kBakeTexture: return String("bake texture");
    case kMaterialXExport: return String("MaterialX export");
    case kBakeGeometry: return String("bake geometry");
    case kTestRender: return String("test render (IPR)");
    default: return String();
  }
}

bool RenderContext::GetVideoPostSettingAt(Int32 id) const {
  const BaseContainer* settings = GetVideoPostSettings();
  return settings && settings->GetBool(id);
}

bool RenderContext::IsMotionBlurEnabledAt() const { return GetVideoPostSettingAt(RS_MOTION_BLUR); }

// Resolves the link in the element's own document, which need not be the document of this context.
BaseList2D* RenderContext::ResolveLink(Int32 id, BaseList2D* element) const {
  if (!element) return nullptr;
  const BaseContainer* data = GetNodeDataContainer(element);
  return data ? data->GetLink(id, element->GetDocument()) : nullptr;
}

// Counts the uses of each base name: "cube" gives "cube", then "cube_2", then "cube_3". The lock
// covers the lookup and the increment together, so two threads asking for the same base get
// different numbers. A null base counts as an empty one.
std::string RenderContext::MakeUniqueName(const char* base) {
  const std::string name = base ? base : "";
  std::lock_guard lock(_nameMutex);
  uint32_t& count = _nodeNameCounters[name];
  if (++count == 1) return name;
  return name + "_" + std::to_string(count);
}

void RenderContext::ClearNodeNames() {
  std::lock_guard lock(_nameMutex);
  _nodeNameCounters.clear();
}

RenderContext::RenderContext() : _cameraLink(BaseLink::Alloc()) {}

RenderContext::~RenderContext() {
  FreeDefaultCamera();
  if (_motionDocument) BaseDocument::Free(_motionDocument);
  BaseLink::Free(_cameraLink);
  ReleaseKeptObjects();
}

// Resets the pointer after freeing, so that Clear followed by the destructor does not free the
// camera twice and GetDefaultCamera can allocate a new one.
void RenderContext::FreeDefaultCamera() {
  if (!_defaultCamera) return;
  BaseObject::Free(_defaultCamera);
  _defaultCamera = nullptr;
}

// Returns the context to its starting values for reuse. Document, thread and render call pointers
// are dropped without being freed, since they are borrowed. Zero width and height make GetWidth
// and GetHeight read the render data again.
void RenderContext::Clear() {
  _renderKind = kPictureViewer;
  _document = nullptr;
  _renderThread = nullptr;
  _renderCall = nullptr;
  _previewJob = JobRef();
  _renderCallView = nullptr;
  _ownRenderData = BaseContainer();
  _hasOwnRenderData = false;
  _width = _height = 0;
  _regionMinX = _regionMaxX = _regionMinY = _regionMaxY = 0;
  for (Float32& f : _regionFractions) f = 0;
  FreeDefaultCamera();
  _optionsTranslator = _cameraTranslator = _backgroundTranslator = _colorManagerTranslator = nullptr;
  _preRoll = _sceneEvaluated = _sceneUpdate = _applyingChanges = false;
  EndChangeScan();
  ClearNodeNames();
  _debugShader = String();
  _foldPixelAspect = false;
  _universe = nullptr;
  _unitScale = 1.0;
  _shaderGraphExport = false;
  _motionKeyCount = 1;
  _stereoEye = kNoEye;
  _documentFolderSearch = true;
  _deviceOverride = kNoDeviceOverride;
  _lastExportedFrame = -1;
  _restartRequested = false;
  _timeDependentShaders = false;
  _pathSearch = true;
  _defaultMaterialSystem = kLegacyMaterials;
  _legacyMaterialCount = _nodeMaterialCount = 0;
  _textureRecords.clear();
}

// Finds the renderer's video post in the document or adds a new one to the active render settings,
// so this call can change the document. The render data owns an inserted video post; the context
// keeps a plain pointer and must call this again when the document or its settings are replaced.
// After an early return the pointer is null and the option getters use their defaults.
void RenderContext::UpdateVideoPost() {
  _videoPost = nullptr;
  BaseDocument* doc = GetDocument();
  if (!doc) return;
  _videoPost = FindVideoPost(kRendererVideoPostId, doc);
  if (_videoPost) return;
  RenderData* renderData = doc->GetActiveRenderData();
  if (!renderData) return;
  _videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
  if (_videoPost) renderData->InsertVideoPostLast(_videoPost);
}

// Returns a pointer into the context's own copy or into the document's settings, so writing
// through it changes that source. Null when there is no document or no active render data.
BaseContainer* RenderContext::GetRenderData() {
  if (_hasOwnRenderData) return &_ownRenderData;
  BaseDocument* doc = GetDocument();
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  return renderData ? renderData->GetDataInstance() : nullptr;
}

void RenderContext::SetOwnRenderData(const BaseContainer& data) {
  _ownRenderData = data;
  _hasOwnRenderData = true;
}

// Takes size, region and camera from the override stored in the document. Without an override
// nothing changes. With one, all three are replaced: a region that is switched off becomes zeros,
// which HasValidRegion rejects, and an empty camera link clears the earlier one.
void RenderContext::GetRenderSettingsSubcontainer() {
  BaseDocument* doc = GetDocument();
  if (!doc) return;
  const BaseContainer* documentSettings = doc->GetSettingsInstance(kDocumentSettingsKind);
  const BaseContainer* override = documentSettings ? documentSettings->GetContainerInstance(kRenderOverridesId) : nullptr;
  if (!override) return;
  _width = override->GetInt32(kOverrideWidth);
  _height = override->GetInt32(kOverrideHeight);
  if (override->GetBool(kOverrideRegionOn))
    SetRegion(override->GetInt32(kOverrideMinX), override->GetInt32(kOverrideMaxX), override->GetInt32(kOverrideMinY),
              override->GetInt32(kOverrideMaxY));
  else
    SetRegion(0, 0, 0, 0);
  _cameraLink->SetLink(override->GetLink(kOverrideCamera, doc));
}

Int32 RenderContext::GetWidth() {
  if (_width > 0) return _width;
  const BaseContainer* data = GetRenderData();
  return data ? static_cast<Int32>(data->GetFloat(RDATA_XRES)) : kDefaultWidth;
}

Int32 RenderContext::GetHeight() {
  const BaseContainer* data = GetRenderData();
  Int32 height = _height > 0 ? _height : data ? static_cast<Int32>(data->GetFloat(RDATA_YRES)) : kDefaultHeight;
  if (_foldPixelAspect && data) {
    // Folds the pixel aspect into the height: 1080 lines at an aspect of 1.5 become 720.
    // GetPixelAspect then reports 1, so the aspect is not applied twice.
    const Float32 aspect = static_cast<Float32>(data->GetFloat(RDATA_PIXELASPECT, 1.0));
    // A zero aspect would divide by zero: the height stays as it is.
    if (aspect != 1.0f && aspect > 0.0f) height = static_cast<Int32>(static_cast<Float32>(height) / aspect);
  }
  return height;
}

Float32 RenderContext::GetPixelAspect() {
  if (_foldPixelAspect || _renderKind == kViewport) return 1.0f;
  const BaseContainer* data = GetRenderData();
  return data ? static_cast<Float32>(data->GetFloat(RDATA_PIXELASPECT, 1.0)) : 1.0f;
}

void RenderContext::SetRegion(Int32 minX, Int32 maxX, Int32 minY, Int32 maxY) {
  _regionMinX = minX;
  _regionMaxX = maxX;
  _regionMinY = minY;
  _regionMaxY = maxY;
}

void RenderContext::GetRegion(Int32& minX, Int32& maxX, Int32& minY, Int32& maxY) const {
  minX = _regionMinX;
  maxX = _regionMaxX;
  minY = _regionMinY;
  maxY = _regionMaxY;
}

// True when the region restricts at least one axis. The maximum is inclusive: at a width of 640, 0
// to 639 is the full image and does not count, while 100 to 639 does. Empty or reversed ranges do
// not count either.
bool RenderContext::HasValidRegion() const {
  if (_regionMinX < _regionMaxX && !(_regionMinX == 0 && _regionMaxX == _width - 1)) return true;
  return _regionMinY < _regionMaxY && !(_regionMinY == 0 && _regionMaxY == _height - 1);
}

void RenderContext::SetRegionFractions(Float32 x0, Float32 x1, Float32 y0, Float32 y1) {
  _regionFractions[0] = x0;
  _regionFractions[1] = x1;
  _regionFractions[2] = y0;
  _regionFractions[3] = y1;
}

// Copies the fractions in the order x0, x1, y0, y1 even when it returns false. The result is true
// only if an axis has a positive extent other than the full 0 to 1.
bool RenderContext::GetRegionFractions(Float32* fractions) const {
  if (fractions)
    for (int i = 0; i < 4; ++i) fractions[i] = _regionFractions[i];
  const Float32 x0 = _regionFractions[0], x1 = _regionFractions[1], y0 = _regionFractions[2], y1 = _regionFractions[3];
  if (x1 > x0 && !(x0 == 0 && x1 == 1)) return true;
  return y1 > y0 && !(y0 == 0 && y1 == 1);
}

namespace {

// A time with denominator 0 counts as 0 seconds, which avoids the division. 50 over 25 gives 2
// seconds.
Float64 SecondsOf(const BaseTime& time) {
  return time.GetDenominator() == 0.0 ? 0.0 : time.GetNumerator() / time.GetDenominator();
}

}  // namespace

// Uses the time of the render, while GetDocumentFrame uses the document's current time; the two
// can differ. Both return -1 without a document.
Int32 RenderContext::GetRenderFrame() const {
  const BaseDocument* doc = GetDocument();
  return doc ? FrameOfTime(_renderTime, doc->GetFps()) : -1;
}

Float64 RenderContext::GetRenderTimeSeconds() const { return SecondsOf(_renderTime); }

Int32 RenderContext::GetDocumentFrame() const {
  const BaseDocument* doc = GetDocument();
  return doc ? FrameOfTime(doc->GetTime(), doc->GetFps()) : -1;
}

Float64 RenderContext::GetDocumentTime() const {
  const BaseDocument* doc = GetDocument();
  return doc ? SecondsOf(doc->GetTime()) : -1.0;
}

// The shutter opens at, is centred on, or closes at time 0 for positions 0, 1 and 2. A length of
// 0.5 gives 0 to 0.5, -0.25 to 0.25 and -0.5 to 0. Missing settings act as position 0 with length
// 0, so start and end are both 0.
void RenderContext::GetShutterRange(Float64& start, Float64& end) const {
  const BaseContainer* settings = GetVideoPostSettings();
  const Int32 position = settings ? settings->GetInt32(RS_SHUTTER_POSITION) : 0;
  const Float64 length = settings ? settings->GetFloat(RS_SHUTTER_LENGTH) : 0.0;
  switch (position) {
    case 0: start = 0.0; end = length; break;
    case 1: start = -0.5 * length; end = 0.5 * length; break;
    case 2: start = -length; end = 0.0; break;
    case 3:
      // No null test is needed: position 3 can only have been read from existing settings.
      start = settings->GetFloat(RS_SHUTTER_START);
      end = settings->GetFloat(RS_SHUTTER_END);
      break;
    default: start = -0.5; end = 0.5; break;
  }
}

bool RenderContext::IsInterrupted() const {
  if (_stopped) return true;
  // A host render call's thread: a preview's host thread is watched by its display driver.
  if (_renderCall && _renderCall->thread && _renderCall->thread->TestBreak()) return true;
  return _previewJob.IsCancelled();
}

// Picks the camera in order of priority: the linked one, the one of the host's render call, then
// the render view's. A candidate that is not a camera is replaced by the default camera, placed
// where the candidate is.
BaseObject* RenderContext::GetRenderCamera() {
  BaseDocument* doc = GetDocument();
  if (doc)
    if (auto* linked = static_cast<BaseObject*>(_cameraLink->GetLink(doc))) return linked;
  BaseObject* candidate = _renderCallView && _renderCallView->camera ? _renderCallView->camera : GetRenderViewCamera(doc);
  // A generator may produce a camera without being one itself; the camera then sits in its cache.
  if (candidate && !candidate->IsInstanceOf(Ocamera) && (candidate->GetInfo() & OBJECT_GENERATOR)) {
    BaseObject* cache = candidate->GetCache();
    if (cache && cache->IsInstanceOf(Ocamera)) candidate = cache;
  }
  if (candidate && candidate->IsInstanceOf(Ocamera)) return candidate;
  return GetDefaultCamera(candidate);
}

void RenderContext::SetCameraLink(BaseList2D* camera) { _cameraLink->SetLink(camera); }

namespace {

bool NearlyEqual(const Matrix& a, const Matrix& b) {
  const auto close = [](const Vector& u, const Vector& v) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(u[i] - v[i]) > 1e-9 * std::max(1.0, std::abs(v[i]))) return false;
    return true;
  };
  return close(a.off, b.off) && close(a.v1, b.v1) && close(a.v2, b.v2) && close(a.v3, b.v3);
}

}  // namespace

// Creates the camera on first use and reuses it until FreeDefaultCamera. A null source leaves the
// matrix as it was. The source is stored as a link on the camera itself, where
// QueryDefaultCameraTag finds it.
BaseObject* RenderContext::GetDefaultCamera(BaseObject* source) {
  if (!_defaultCamera) {
    _defaultCamera = BaseObject::Alloc(Ocamera);
    if (!_defaultCamera) return nullptr;
    _defaultCamera->SetName(String("ObjectCamera"));
  }
  // Placed only when the source moved: every placement marks the camera changed, and the
  // interactive render would update it after every pass.
  // (The camera keeps its matrix as position, rotation and scale: compared within rounding.)
  if (source && !NearlyEqual(_defaultCamera->GetMg(), source->GetMg())) _defaultCamera->SetMg(source->GetMg());
  _defaultCamera->GetDataInstance()->SetLink(kDefaultCameraSourceId, source);
  return _defaultCamera;
}

// Returns the object the default camera stands in for, or null if there is none. With map set it
// returns that object's counterpart from the motion object map, or the object itself when the map
// has no entry.
BaseObject* RenderContext::QueryDefaultCameraTag(bool map) const {
  if (!_defaultCamera) return nullptr;
  auto* source = static_cast<BaseObject*>(_defaultCamera->GetDataInstance()->GetLink(kDefaultCameraSourceId, nullptr));
  if (!source) return nullptr;
  if (map) {
    const auto it = _motionObjectMap.find(source);
    if (it != _motionObjectMap.end()) return static_cast<BaseObject*>(it->second);
  }
  return source;
}

// Takes ownership of the motion document: it is freed here when another replaces it, or by the
// destructor. Passing the same document again only replaces the map, which is copied.
void RenderContext::SetLinkedObjects(BaseDocument* motionDocument,
                                     const std::map<BaseList2D*, BaseList2D*>& objectMap) {
  if (_motionDocument && _motionDocument != motionDocument) BaseDocument::Free(_motionDocument);
  _motionDocument = motionDocument;
  _motionObjectMap = objectMap;
}

// Postfixes for one driver accumulate in the order of the calls, with duplicates kept.
void RenderContext::AddKeptName(const std::string& driverName, const DriverPostfix& postfix) {
  if (driverName.empty()) return;
  _driverPostfixes[driverName].push_back(postfix);
}

void RenderContext::RecordTexturePath(const void* owner, OtNode* node, OtString fileParam, OtString colorSpaceParam) {
  if (!node || fileParam.empty()) return;
  std::string path = OxNodeGetStr(node, fileParam).str();
  // Files that are already tx need no record, and an empty path has nothing to convert.
  if (path.empty() || IsTxFile(path)) return;
  // Relative paths are resolved before being stored, so the records hold the result of the folder
  // search and not the text found on the node.
  if (!IsAbsolutePath(path)) {
    PathResolveOptions options;
    options.mode = PathKind::Image;
    options.substituteFrame = true;
    options.search = true;
    options.expandHostTokens = options.expandDollarVariables = options.expandBracketVariables = true;
    options.substituteTiles = true;
    path = _pathResolver.Resolve(path, options);
  }
  std::string colorSpace;
  if (!colorSpaceParam.empty()) colorSpace = OxNodeGetStr(node, colorSpaceParam).str();
  _textureRecords.push_back({owner, node, path, colorSpace});
}

// Each call adds a link of its own, also for an element already kept. The links belong to this
// context until ReleaseKeptObjects frees them.
void RenderContext::KeepLink(BaseList2D* element) {
  BaseLink* link = BaseLink::Alloc();
  if (!link) return;
  link->SetLink(element);
  _keptLinks.push_back(link);
}

void RenderContext::ReleaseKeptObjects() {
  for (BaseLink*& link : _keptLinks) BaseLink::Free(link);
  _keptLinks.clear();
}

// Hands over the current video post, so UpdateVideoPost has to come first. It also begins the
// transforms, which EndColorTransforms ends.
void RenderContext::SetColorManager() {
  _colorManager.SetRenderSettings(_videoPost);
  _colorManager.BeginTransforms();
}

void RenderContext::EndColorTransforms() { _colorManager.EndTransforms(); }

// The single instance is created on the first call and lives until the program ends; callers must
// not delete it. Because it is shared, its displayStateLock excludes threads across all contexts.
DisplayDriverData* RenderContext::GetSharedDisplayData() {
  static DisplayDriverData shared;
  return &shared;
}
