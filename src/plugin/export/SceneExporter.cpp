/*
 * Turns one call of Stop into a host render whose frames end up as scene files. Stop prepares a
 * copy of the render settings and enters RenderDocument; from inside that call the host reaches
 * render, which runs ExportFrame once for the frame or once per selected object. ExportFrame
 * settles the file name and the selection, then the base renderer drives the overridden translator
 * and session steps down to doRender, which writes the file. These steps share _currentPath,
 * _exportedCount and _result, so UpdateFileName has to run before anything that reports or writes
 * the path.
 */
#include "plugin/export/SceneExporter.h"

#include <cstdarg>
#include <cstdio>

#include "c4d_machineinfo.h"
#include "c4d_registry.h"
#include "c4d_render.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxSceneFormats.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/instances/InstanceTranslator.h"
#include "plugin/translators/geometry/AbstractParticleTranslator.h"
#include "plugin/util/documents/DocumentCounterparts.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/videopost/OstrelRenderer.h"

namespace {

constexpr Int32 kRenderFlags = RENDERFLAGS_EXTERNAL | RENDERFLAGS_BATCHRENDER;  // 0x101
constexpr Int32 kExporterOutputPathKeep = 900001;     // the output image path, moved aside
constexpr Int32 kExporterMultipassPathKeep = 900002;  // the multi-pass image path, moved aside
constexpr int kMessageBufferSize = 256;
constexpr int kAppStringSize = 256;
constexpr int kBoundsTextSize = 256;
constexpr int kStatusTextSize = 1024;

bool IsFormat(Int32 id, Int32 formatId) { return id == formatId; }

// An object name as a part of a file name: folder separators and parent references would
// steer the file out of the chosen folder.
std::string FileSafeName(const std::string& name) {
  std::string safe;
  for (char c : name) safe += (c == '/' || c == '\\') ? '_' : c;
  // Both strings are two characters long, so the position stays valid after each replacement. A
  // name "a/../b" is "a_.._b" at this point and leaves as "a____b"; "..." becomes "__.", as a
  // single dot is harmless to the path.
  for (std::size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at)) safe.replace(at, 2, "__");
  return safe;
}

// Splits at the last dot of the file name, without keeping the dot: "x.osc.gz" gives "x.osc" and
// "gz". A dot inside a folder name does not count, so "/a.b/c" stays whole and the suffix comes
// back empty.
void RemoveLastSuffix(std::string& path, std::string& suffix) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    suffix.clear();
    return;
  }
  suffix = path.substr(dot + 1);
  path.erase(dot);
}

}  // namespace

Int32 OscSceneFormatId() { return SceneFormatIds::kOsc; }
Int32 UsdSceneFormatId() { return SceneFormatIds::kUsd; }

SceneExporter::SceneExporter() : _formatId(OscSceneFormatId()) {}

SceneExporter::~SceneExporter() = default;

// The document is borrowed, not owned, and has to outlive the run. Null is allowed: Stop then
// takes the active document. With cloneDocument off, Stop adds the flag that makes the host render
// the document itself.
void SceneExporter::SetDocument(BaseDocument* document, bool cloneDocument) {
  _document = document;
  _cloneDocument = cloneDocument;
}

// Two options act on particular formats: compressed picks the extension for OSC, and binary off
// gives USD the "usda" extension. UpdateFileName applies both, so the extension typed by the user
// can be replaced.
void SceneExporter::SetOptions(const Filename& outputFile, Int32 formatId, bool binary, bool expandProcedurals,
                               bool compressed, bool writeBounds, bool replaceWithProcedurals, bool relativePaths) {
  _outputFile = outputFile;
  _formatId = formatId;
  _binary = binary;
  _expandProcedurals = expandProcedurals;
  _compressed = compressed;
  _writeBounds = writeBounds;
  _replaceWithProcedurals = replaceWithProcedurals;
  _relativePaths = relativePaths;
}

// The frames are counted at the document's own rate, and Stop converts them to times. First below
// last marks a sequence, which decides between a frame pattern in the file name and appending to
// one file; frameMode goes to the host's render settings unchanged.
void SceneExporter::SetFrameRange(Int32 firstFrame, Int32 lastFrame, Int32 frameStep, Int32 frameMode) {
  _firstFrame = firstFrame;
  _lastFrame = lastFrame;
  _frameStep = frameStep;
  _frameMode = frameMode;
}

void SceneExporter::SetNodeMask(bool options, bool cameras, bool lights, bool shapes, bool shaders, bool overrides,
                                bool drivers, bool imagers, bool filters, bool operators, bool colorManagers) {
  // The order must match kSceneExportMaskBits entry by entry, because the loop below pairs the two
  // arrays by index. A type added to the table needs its argument here at the same place.
  const bool keep[] = {options, cameras, lights, shapes, shaders, overrides, drivers, imagers, filters, operators, colorManagers};
  // Each call starts from the full mask, so earlier calls leave no trace. Lights off alone gives
  // 0xFFFF & ~0x0004 = 0xFFFB; with everything off 0xC700 remains, the bits that the table does
  // not name.
  UInt32 mask = 0xFFFF;
  for (std::size_t i = 0; i < std::size(kSceneExportMaskBits); ++i)
    if (!keep[i]) mask &= ~kSceneExportMaskBits[i].bit;
  _nodeMask = mask;
}

void SceneExporter::Reset() {
  {
    // The lock spans just the base reset, where the context is replaced, so that Interrupt cannot
    // hold a context that is going away. Interrupt reads none of the fields below, which is why
    // they are set outside the lock. The mutex is not recursive: code run under it must not call
    // Interrupt.
    const std::lock_guard lock(_contextMutex);
    AbstractRenderer::Reset();
  }
  // _result, _currentPath, _pluginLibraries and _objectRecords are not touched here, so a caller
  // can still read them after Stop has returned.
  _document = nullptr;
  _cloneDocument = true;
  _binary = true;
  _expandProcedurals = false;
  _compressed = false;
  _formatId = OscSceneFormatId();
  _writeBounds = _replaceWithProcedurals = _relativePaths = false;
  _singleFile = false;
  _firstFrame = 1;
  _lastFrame = 50;
  _frameStep = 1;
  _frameMode = 0;
  _exportPerObject = false;
  _exportedCount = 0;
}

void SceneExporter::Interrupt() {
  const std::lock_guard lock(_contextMutex);
  RenderContext* context = GetContext();
  // No context means nothing to stop, and a context already stopped needs no second status text.
  if (!context || context->IsStopped()) return;
  context->SetStopped(true);
  SetStatusText("OSC export interrupted...");
}

void SceneExporter::PostExportMessage(const char* format, ...) {
  // The plug-in's message handler frees the buffer; the host drops a message nobody
  // receives, so without the handler (its registration refused) every buffer would leak.
  if (!FindPlugin(kOstrelMessageId, PLUGINTYPE_COREMESSAGE)) return;
  char* buffer = static_cast<char*>(OxMalloc(kMessageBufferSize));
  if (!buffer) return;
  va_list arguments;
  va_start(arguments, format);
  // Text longer than 255 characters is cut, since the last byte of the buffer holds the
  // terminator.
  std::vsnprintf(buffer, kMessageBufferSize, format, arguments);
  va_end(arguments);
  // The pointer travels as a plain number and ownership goes with it, so the buffer must not be
  // touched or freed after this call.
  SpecialEventAdd(kSceneExportDialogId, kSceneExportProgressText, reinterpret_cast<UInt64>(buffer));
}

Int32 SceneExporter::Stop() {
  // A stop flag left over from an earlier interruption would make the first render call return at
  // once as interrupted.
  GetContext()->SetStopped(false);
  BaseDocument* document = _document;
  if (!document) document = GetActiveDocument();
  if (!document) return kResultFailed;
  // The fallback document is stored as well, because ExportFrame compares the render document with
  // _document and collects top-level objects from it.
  _document = document;

  const Int32 startTime = GeGetTimer();
  _objectRecords.clear();
  _result = kResultOk;
  _sceneName = StringToStdString((document->GetDocumentPath() + document->GetDocumentName()).GetString());
  _userName = StringToStdString(GetMachineFeatures(MACHINEINFO_LOCAL).GetString(MACHINEINFO_USERNAME));
  _pluginLibraries.clear();
  _exportedCount = 0;

  RenderData* renderData = document->GetActiveRenderData();
  if (!renderData) {
    // From here on each way out passes through Reset, so that the frame range and switches of this
    // run do not carry over into the next.
    Reset();
    return kResultFailed;
  }
  BaseVideoPost* post = renderData->GetFirstVideoPost();
  while (post && post->GetType() != kRendererVideoPostId) post = post->GetNext();
  if (!post) {
    if (BaseVideoPost* added = BaseVideoPost::Alloc(kRendererVideoPostId)) {
      // The render data takes ownership of the inserted post, so it is not freed here.
      renderData->InsertVideoPost(added, nullptr);
    } else {
      // Without the video post the host renders without calling this exporter: nothing is written.
      LogError("Scene export failed: the Ostrel renderer video post is not available");
      SetStatusText("Scene export failed");
      Reset();
      return kResultFailed;
    }
  }

  // Working on a copy of the container keeps the changes below out of the document's own render
  // settings.
  BaseContainer settings = *renderData->GetDataInstance();
  const Int32 fps = document->GetFps();
  settings.SetInt32(RDATA_RENDERENGINE, kRendererVideoPostId);
  settings.SetInt32(RDATA_FRAMESEQUENCE, _frameMode);
  // A frame number over the frame rate gives the time: frame 50 at 25 fps is 2 seconds.
  settings.SetTime(RDATA_FRAMEFROM, BaseTime(static_cast<Float>(_firstFrame), fps));
  settings.SetTime(RDATA_FRAMETO, BaseTime(static_cast<Float>(_lastFrame), fps));
  settings.SetInt32(RDATA_FRAMESTEP, _frameStep);
  settings.SetFilename(kExporterOutputPathKeep, settings.GetFilename(RDATA_PATH));
  // Emptied so that the host has no image file of its own to save; the original path stays
  // available in this container under the private id above.
  settings.SetFilename(RDATA_PATH, Filename());
  settings.SetFilename(kExporterMultipassPathKeep, settings.GetFilename(RDATA_MULTIPASS_FILENAME));
  settings.SetFilename(RDATA_MULTIPASS_FILENAME, Filename());
  settings.SetBool(kExporterSwitchId, true);
  // SetVoid drops the type, so the pointer is converted to AbstractRenderer first and must be read
  // back as exactly that type.
  settings.SetVoid(kExporterId, static_cast<AbstractRenderer*>(this));

  RENDERRESULT hostResult = RENDERRESULT_FAILED;
  // The host needs an initialised bitmap to render into even though the export's product is the
  // scene file. If allocation or Init fails, hostResult keeps its failed start value and the run
  // ends as kResultFailed.
  if (BaseBitmap* bitmap = BaseBitmap::Alloc()) {
    const Int32 width = static_cast<Int32>(settings.GetFloat(RDATA_XRES));
    const Int32 height = static_cast<Int32>(settings.GetFloat(RDATA_YRES));
    if (bitmap->Init(width, height, 24) == IMAGERESULT_OK) {
      const Int32 flags = _cloneDocument ? kRenderFlags : kRenderFlags | RENDERFLAGS_NODOCUMENTCLONE;
      hostResult = RenderDocument(document, settings, nullptr, nullptr, bitmap, flags, nullptr);
    }
    BaseBitmap::Free(bitmap);
  }
  // The host's result and the frame count are weighed together. A user break gives
  // kResultInterrupted, and any other host error before the first counted frame gives
  // kResultFailed. A host error after a counted frame keeps the _result that the last render call
  // left.
  if (hostResult == RENDERRESULT_OK && _exportedCount == 0) {
    // The host finished without asking for a single frame (e.g. the video post is disabled).
    LogError("Scene export failed: no frame was exported");
    _result = kResultFailed;
  } else if (hostResult == RENDERRESULT_OK) {
    _result = kResultOk;
  }
  else if (hostResult == RENDERRESULT_USERBREAK)
    _result = kResultInterrupted;
  else if (_exportedCount == 0)
    _result = kResultFailed;  // the host gave up before a single frame was written

  if ((hostResult == RENDERRESULT_OK || (hostResult != RENDERRESULT_USERBREAK && _result == kResultOk)) &&
      !_pluginLibraries.empty()) {
    LogInfo("Plugin libraries used in the exported scene:");
    for (const std::string& library : _pluginLibraries) LogInfo("   %s", library.c_str());
  }

  const std::string elapsed = FormatDuration(true, false, static_cast<double>(GeGetTimer() - startTime));
  if (_result != kResultOk) {
    SetStatusText("Scene export failed");
  } else {
    char text[kStatusTextSize];
    std::snprintf(text, sizeof(text), "Scene export finished successfully %s%s", elapsed.c_str(),
                  _pluginLibraries.empty() ? "" : " | NOTE: See the console for plugin libraries used in the scene.");
    SetStatusText("%s", text);
  }
  const Int32 result = _result;
  Reset();
  return result;
}

Int32 SceneExporter::render() {
  RenderContext* context = GetContext();
  if (context->IsStopped()) {
    SetStatusText("Scene export interrupted");
    _result = kResultInterrupted;
    return _result;
  }
  _result = kResultOk;
  if (!_exportPerObject) {
    _result = ExportFrame();
  } else {
    // Each selected object goes to a file of its own by narrowing the selection and changing the
    // output file for one ExportFrame call. "/out/room.osc" with an object "Chair/1" becomes
    // "/out/room_Chair_1.osc". Both members are restored on each way out, so the next frame starts
    // from the full selection and the plain name.
    const Filename savedFile = _outputFile;
    // The loop has to run over this copy: its body clears _selectedObjects, and ExportFrame may
    // swap the contents for objects of the render document.
    const std::set<BaseList2D*> savedSelection = _selectedObjects;
    std::string stem = StringToStdString(savedFile.GetString());
    std::string suffix;
    RemoveLastSuffix(stem, suffix);
    auto restore = [&] {
      _outputFile = savedFile;
      _selectedObjects = savedSelection;
    };
    for (BaseList2D* element : savedSelection) {
      if (GetContext()->IsStopped()) {
        SetStatusText("Scene export interrupted");
        restore();
        _result = kResultInterrupted;
        return _result;
      }
      // Null objects and selected elements that are not objects, such as materials or tags, get no
      // file.
      if (!element->IsInstanceOf(Obase) || element->GetType() == Onull) continue;
      _selectedObjects.clear();
      AddSelectedObject(element, false);
      std::string path = stem + "_" + FileSafeName(StringToStdString(element->GetName()));
      if (!suffix.empty()) path += "." + suffix;
      _outputFile = Filename(String(path));
      _result = ExportFrame();
      if (_result != kResultOk) break;
    }
    restore();
  }
  // Counts render calls, not files. While it is 0 the first frame is in progress, and in
  // per-object mode that holds for all objects of that frame; ExportFrame and initTranslators rely
  // on this, so the increment has to stay behind the exports.
  ++_exportedCount;
  return _result;
}

Int32 SceneExporter::ExportFrame() {
  BaseDocument* renderDocument = GetContext()->GetDocument();
  // Comes first because the record below copies _currentPath.
  UpdateFileName();
  // Records are made during the first frame only: one for a plain export, one per object in
  // per-object mode. They are collected before the selection is swapped below, so that they point
  // to objects of the caller's document and not to those of the host's clone.
  if (_replaceWithProcedurals && _exportedCount == 0) {
    SceneExportObjectRecord record;
    record.baseName = GetFileBaseName(_currentPath);
    record.path = _currentPath;
    record.formatId = _formatId;
    if (!_selectedObjects.empty()) {
      for (BaseList2D* element : _selectedObjects)
        if (element->IsInstanceOf(Obase)) record.objects.insert(static_cast<BaseObject*>(element));
    } else if (_document) {
      // GetNext steps through siblings, so the record holds the top-level objects and not their
      // children.
      for (BaseObject* object = _document->GetFirstObject(); object; object = object->GetNext())
        record.objects.insert(object);
    }
    _objectRecords.push_back(std::move(record));
  }
  // When the host renders a clone, the selected pointers belong to another document than the one
  // being translated. Each is exchanged for its counterpart, and one without a counterpart drops
  // out of the selection.
  if (renderDocument && renderDocument != _document && !_selectedObjects.empty()) {
    std::set<BaseList2D*> counterparts;
    for (BaseList2D* element : _selectedObjects)
      if (BaseList2D* counterpart = FindCorrespondingNode(renderDocument, element)) counterparts.insert(counterpart);
    _selectedObjects = std::move(counterparts);
  }
  // The video post turned path resolution off for a scene export: translators write file
  // paths as the document holds them (relative to its folder) unless absolute ones are asked for.
  GetContext()->SetPathSearch(!_relativePaths);
  return AbstractRenderer::render();
}

void SceneExporter::UpdateFileName() {
  // Starts again from _outputFile on each call, so the frame number resolved for one frame does
  // not end up in the name of the next.
  _currentPath = StringToStdString(_outputFile.GetString());
  if (_currentPath.empty()) return;
  const bool usd = IsFormat(_formatId, UsdSceneFormatId());
  // A USD path without '#' collects the whole sequence in one file; with '#' each frame gets its
  // own, as for the other formats. doRender uses this flag to decide on appending.
  _singleFile = usd && _currentPath.find('#') == std::string::npos;

  std::string stem = _currentPath;
  std::string ownExtension;
  RemoveLastSuffix(stem, ownExtension);
  std::string extension;
  if (IsFormat(_formatId, OscSceneFormatId())) {
    extension = _compressed ? kCompressedSceneExtension : kSceneExtension;
  } else if (usd && !_binary) {
    extension = "usda";
  } else {
    // For the remaining cases an extension the format knows is kept as typed. Otherwise the
    // format's first extension is used, and substr(1) removes its leading dot. An id without a
    // registry entry also keeps the typed extension.
    const SceneFormatInfo* format = C4DOxSceneFormats::GetInstance(true)->Get(_formatId);
    if (format && !format->extensions.empty() &&
        (ownExtension.empty() || !format->MatchesExtension(ownExtension.c_str())))
      extension = format->extensions.front().substr(1);
    else
      extension = ownExtension;
  }

  PathResolveOptions options = PathResolveOptions::OutputFile();
  options.extension = extension;
  // Frames 1 to 50 get a frame pattern so that they do not overwrite one another; a single frame
  // (first equal to last) and a single-file USD sequence keep the plain name.
  options.insertFramePattern = !_singleFile && _firstFrame < _lastFrame;
  // The two-part extension is replaced as a whole: "a.osc.gz" must not become "a.osc.osc".
  std::string path = _currentPath;
  // Dropping the three characters ".gz" turns "a.osc.gz" into "a.osc", which leaves one ordinary
  // extension for the resolver to replace.
  if (IsFormat(_formatId, OscSceneFormatId()) && EndsWith(path.c_str(), kCompressedSceneSuffix)) path.erase(path.size() - 3);
  _currentPath = GetContext()->GetPathResolver().ResolveOutputPath(path, options);
}

void SceneExporter::CreateTranslators() {
  StatusSetText(String("Creating translators..."));
  AbstractRenderer::CreateTranslators();
}

void SceneExporter::initTranslators() {
  AbstractRenderer::initTranslators();
  RenderContext* context = GetContext();
  // The run-up is needed once, before the first exported frame; later frames continue from the
  // state it leaves. A negative first frame has no run-up from 0.
  if (_exportedCount != 0 || !context->IsPreRoll() || _firstFrame < 0) return;
  BaseDocument* renderDocument = context->GetDocument();
  if (!renderDocument) return;
  const Int32 fps = renderDocument->GetFps();
  // Simulations such as particles and dynamics build each frame on the one before, so jumping
  // straight to the first frame would give them the wrong state. With _firstFrame 10 the passes
  // run 11 times, for frames 0 to 10, and the document is left at the frame to export.
  for (Int32 frame = 0; frame <= _firstFrame; ++frame) {
    renderDocument->SetTime(BaseTime(static_cast<Float>(frame), fps));
    renderDocument->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_EXTERNALRENDERER);
  }
}

void SceneExporter::BeginSession() {
  const Int32 frame = GetContext()->GetPathResolver().GetFrame();
  PostExportMessage("Exporting frame %d to %s", static_cast<int>(frame), _currentPath.c_str());
  LogInfo("Exporting frame %d to %s", static_cast<int>(frame), _currentPath.c_str());
  AbstractRenderer::BeginSession();
}

void SceneExporter::exportScene() {
  if (BaseDocument* renderDocument = GetContext()->GetDocument())
    SetStatusText("Exporting frame %d...", static_cast<int>(renderDocument->GetTime().GetFrame(renderDocument->GetFps())));
  AbstractRenderer::exportScene();
  std::set<std::string> libraries;
  // This walk needs the finished universe, hence its place after the base export. It covers all
  // node types whatever _nodeMask holds, and picks the nodes whose entry names a library file.
  OtNodeIterator* nodes = OxUniverseGetNodeIterator(GetContext()->GetUniverse(), 0xFFFF);
  while (!OxNodeIteratorFinished(nodes)) {
    const OtNode* node = OxNodeIteratorGetNext(nodes);
    if (!node) continue;
    if (const char* file = OxNodeEntryGetFilename(OxNodeGetNodeEntry(node))) {
      const std::string name = GetFileBaseName(file);
      libraries.insert(name);
      // Two sets are kept: the local one describes this file and goes into its metadata, the
      // member grows over the run and feeds the list that Stop logs. Being sets, they name a
      // library once however many nodes use it.
      _pluginLibraries.insert(name);
    }
  }
  OxNodeIteratorDestroy(nodes);
  _framePluginLibraries.assign(libraries.begin(), libraries.end());
}

Int32 SceneExporter::doRender() {
  char appString[kAppStringSize];
  std::snprintf(appString, sizeof(appString), "Tamrik %s | Cinema4D %d", kTamrikVersion, static_cast<int>(GetC4DVersion()));
  OxSetAppString(appString);

  OtMetadataStore* metadata = OxMetadataStore();
  // Start has to fill the store before OxSceneWrite receives it. It is virtual, so a subclass can
  // add or replace entries.
  Start(metadata);
  SetStatusText("Writing scene file: %s", _currentPath.c_str());
  RendererLogDebug("Write scene file: %s", _currentPath.c_str());

  RenderContext* context = GetContext();
  const Int32 frame = context->GetRenderFrame();
  // In a single-file sequence of frames 1 to 3, frame 1 is written without append and so begins
  // the file; frames 2 and 3 are appended to it. Separate files and single frames are not
  // appended.
  const bool append = _singleFile && _firstFrame < _lastFrame && _firstFrame < frame;
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, "mask", static_cast<int>(_nodeMask));
  OxParamValueMapSetBool(params, "binary", _binary);
  OxParamValueMapSetBool(params, "open_procs", _expandProcedurals);
  OxParamValueMapSetFlt(params, "frame", static_cast<float>(frame));
  OxParamValueMapSetBool(params, "append", append);
  const bool written = OxSceneWrite(context->GetUniverse(), _currentPath.c_str(), params, metadata);
  // Both stores are released before the result is examined, so a failed write does not leak them.
  OxParamValueMapDestroy(params);
  OxMetadataStoreDestroy(metadata);
  if (written) return kResultOk;
  // A box would block a thread that is not the main thread.
  if (GeIsMainThread())
    ShowWarningBox("Writing to %s failed", _currentPath.c_str());
  else
    LogError("Writing to %s failed", _currentPath.c_str());
  return kResultFailed;
}

void SceneExporter::Start(OtMetadataStore* metadata) {
  BaseDocument* renderDocument = GetContext()->GetDocument();
  const Int32 fps = renderDocument ? renderDocument->GetFps() : 0;
  double seconds = 0.0;
  if (renderDocument) {
    const BaseTime time = renderDocument->GetTime();
    // A time with denominator 0 cannot be divided out; seconds then stays 0.
    if (time.GetDenominator() != 0) seconds = time.Get();
  }
  OxMetadataStoreSetStr(metadata, "scene", _sceneName.c_str());
  // Rate times seconds gives the frame back: 25 fps at 2 seconds is 50. Without a render document
  // both factors are 0.
  OxMetadataStoreSetFlt(metadata, "frame", static_cast<float>(fps * seconds));
  OxMetadataStoreSetFlt(metadata, "fps", static_cast<float>(fps));
  OxMetadataStoreSetStr(metadata, "user", _userName.c_str());
  if (_writeBounds) {
    const OtBBox box = ComputeSceneBounds();
    char text[kBoundsTextSize] = {};
    // Minimum corner first, then maximum, as six numbers separated by spaces. A scene without any
    // bounded object still gets the entry, filled from the empty box.
    std::snprintf(text, sizeof(text), "%f %f %f %f %f %f", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y,
                  box.max.z);
    OxMetadataStoreSetStr(metadata, "bounds", text);
  }
  if (!_framePluginLibraries.empty())
    OxMetadataStoreSetStr(metadata, "plugins", JoinStrings(_framePluginLibraries, ';').c_str());
}

OtBBox SceneExporter::ComputeSceneBounds() {
  BoundingBox box;
  auto merge = [&box](const BoundingBox& other) {
    if (!other.content) return;
    // The first box with content is taken over whole, so the corners of the empty start value
    // never enter the min and max below.
    if (!box.content) {
      box = other;
      return;
    }
    box.min = Vector(std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y), std::min(box.min.z, other.min.z));
    box.max = Vector(std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y), std::max(box.max.z, other.max.z));
  };
  RenderContext* context = GetContext();
  if (TranslationGraph* graph = context->GetTranslationGraph()) {
    for (auto it = graph->Begin(); it != graph->End(); ++it) {
      AbstractTranslator* translator = *it;
      if (!translator || !translator->IsEnabled()) continue;
      // Particle and instance translators compute their own box, since what they produce is not
      // described by the host object alone. The IsA test is what makes the static_cast in each
      // branch valid.
      if (translator->IsA("AbstractParticleTranslator")) {
        BoundingBox particles;
        static_cast<AbstractParticleTranslator*>(translator)->GetBoundingBox(particles);
        merge(particles);
        continue;
      }
      if (translator->IsA("InstanceTranslator")) {
        BoundingBox instanced;
        static_cast<InstanceTranslator*>(translator)->ComputeBounds(instanced);
        merge(instanced);
        continue;
      }
      BaseList2D* element = translator->GetElement();
      if (!element || !element->IsInstanceOf(Obase)) continue;
      auto* object = static_cast<BaseObject*>(element);
      BoundingBox objectBox;
      // A generator's geometry lives in its cache, which can hold several top-level objects, so
      // all siblings are added. An object without a cache is measured directly.
      if (BaseObject* cache = object->GetCache()) {
        for (BaseObject* top = cache; top; top = top->GetNext()) objectBox.AddObject(top, true);
      } else {
        objectBox.AddObject(object, false);
      }
      merge(objectBox);
    }
  }
  OtBBox out{};
  // With no translation graph, or nothing in it that has content, the value-initialised box is
  // returned without conversion.
  if (!box.content) return out;
  // The boxes were gathered in host units; the context's unit scale brings the result to the units
  // of the written scene.
  ConvertBBoxToOx(box.min, box.max, out, true, context->GetUnitScale());
  return out;
}
