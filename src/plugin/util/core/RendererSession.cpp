/*
 * Starts and ends the shared renderer core and keeps the state that its users have in common: the
 * use count, log settings, plug-in folders and metadata files. The first begin configures logging,
 * starts the core and loads plug-ins and metadata; later begins only raise the count, and the end
 * that brings it back to zero shuts the core down. RendererSessionMutex guards these steps, while
 * core messages are handled without it. Texture search paths are handed over by a short throw-away
 * render inside a session of its own. The last functions write search paths to options nodes.
 */
#include "plugin/util/core/RendererSession.h"

#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "plugin/util/core/ModuleManager.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/files/SearchPaths.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/PluginVersion.h"

#ifndef TAMRIK_APPLICATION_ID
#error "TAMRIK_APPLICATION_ID must be set by the build"
#endif

// Guards the use count, the log settings and each begin and end. It is not recursive, so code that
// already holds it must call BeginRendererSessionLocked and not BeginRendererSession.
std::mutex RendererSessionMutex;

namespace {

constexpr const char* kMessagePrefix = "[tamrik] ";
constexpr const char* kSessionSeparator =
    "==============================================================================";
constexpr const char* kRenderSeparator =
    "------------------------------------------------------------------------------";
// Log flags left on while the texture search path is handed over (errors, timestamps,
// backtraces, memory; no info, warnings or progress): the throw-away render stays quiet.
constexpr int kQuietCallbackMask = OX_LOG_ERRORS | OX_LOG_TIMESTAMP | OX_LOG_BACKTRACE | OX_LOG_MEMORY;

// A plug-in folder as the core is to load it: absolute and canonical; empty when the
// folder does not exist, so that no half-resolved path reaches the loader.
std::string CanonicalFolder(const std::string& folder) {
  if (folder.empty()) return {};
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical(folder, error);
  if (error || !std::filesystem::is_directory(path, error)) return {};
  return path.string();
}

std::vector<std::string> PluginSearchFolders(BaseDocument* doc, const BaseContainer* settings) {
  std::vector<std::string> folders;
  CollectPluginSearchFolders(doc, settings, true, folders);
  return folders;
}

std::vector<std::string> ProceduralSearchFolders(BaseDocument* doc, const BaseContainer* settings) {
  std::vector<std::string> folders;
  CollectProceduralSearchFolders(doc, settings, true, folders);
  return folders;
}

// Folders are stored in canonical form, so "/a/x/../b" and "/a/b" become one entry and load once.
// Folders that do not exist are dropped.
void InsertFolder(std::set<std::string>& folders, const std::string& folder) {
  const std::string canonical = CanonicalFolder(folder);
  if (!canonical.empty()) folders.insert(canonical);
}

// The text is passed as an argument and not as the format, so an "@" inside a message is printed
// as it is.
void PrintLine(const std::string& line) { ApplicationOutput("@", line); }

void PrintSessionBanner() {
  PrintLine("");
  PrintLine(kSessionSeparator);
  PrintLine(" Ostrel session started");
  PrintLine(kSessionSeparator);
  PrintLine("");
}

// Set by the areas above the session (see RendererSession.h); constant-initialised, so a
// registration made while the program starts is never overwritten. A registry may first
// build on any thread.
std::atomic<void (*)()> registryReset{nullptr};
// Hooks for showing the session elsewhere; each is tested before its call, so they may stay unset.
RendererSessionDisplay sessionDisplay;

// The caller must hold RendererSessionMutex. With two nested begins the count goes 1, 2 and the
// ends bring it to 1, 0, so only the second end stops the core.
void BeginLocked(RendererSessionState& state, int mode, bool loadPlugins, bool loadMetadata,
                 const RendererLogSettings& settings) {
  state.useCount += 1;
  RendererLogSettings& session = state.logSettings;
  if (OxOstrelIsActive()) {
    // A running core keeps its settings; a later console listener only widens the mask.
    if (session.consoleCallback && settings.consoleCallback) {
      // Bits are only added: 0b001 joined with 0b110 gives 0b111. An end that leaves the core
      // running does not take them away again.
      session.logMask |= settings.logMask;
      OxMsgSetCallbackMask(static_cast<unsigned>(session.callbackId), static_cast<int>(session.logMask));
    }
    return;
  }

  // The settings are kept in the state because EndLocked needs them to undo exactly what was set
  // up here.
  session = settings;
  // The core's own console flags are cleared; console lines come from RendererMessageCallback,
  // which adds the prefix.
  OxMsgSetConsoleFlags(nullptr, 0);
  if (session.logToFile) {
    OxMsgSetLogFileName(session.logFile.c_str());
    OxMsgSetLogFileFlags(nullptr, static_cast<int>(session.logFileFlags));
  } else {
    OxMsgSetLogFileName(nullptr);
    OxMsgSetLogFileFlags(nullptr, 0);
  }
  if (session.consoleCallback)
    session.callbackId = static_cast<int32_t>(
        OxMsgRegisterCallback(RendererMessageCallback, static_cast<int>(session.logMask), nullptr));
  if (session.statsEnabled) {
    OxStatsSetFileName(session.statsFile.c_str());
    OxStatsSetMode(session.statsMode);
  } else {
    OxStatsSetFileName(nullptr);
  }
  OxProfileSetFileName(session.profileEnabled ? session.profileFile.c_str() : nullptr);
  OxMsgSetMaxWarnings(session.maxWarnings);
  // Raised before OxBegin, so that the first message of the new session, even one sent during the
  // begin, finds the flag set.
  state.printSessionBanner = true;
  OxSetAppString(TAMRIK_APPLICATION_ID);
  OxBegin(mode);
  if (sessionDisplay.coreBegun) sessionDisplay.coreBegun(kOstrelVersion);
  if (loadPlugins) {
    for (const std::string& folder : state.pluginFolders) {
      // Renderer plug-ins are native code: say where it comes from, once per folder and
      // process. The core forgets its plug-ins when it ends, so they load with every begin.
      if (state.IsNewPluginFolder(folder)) LogInfo("Loading renderer plug-ins from %s", folder.c_str());
      OxLoadPlugins(folder.c_str());
    }
  }
  if (loadMetadata) {
    // A file that fails to load is reported and the rest are still tried.
    for (const std::string& file : state.metadataFiles)
      if (!OxMetaDataLoadFile(file.c_str())) RendererLogError("Failed to load meta data file: %s", file.c_str());
  }
}

// The end's work under the mutex.
void EndLocked(RendererSessionState& state) {
  if (state.useCount <= 0) {
    // An end without a begin must not push the count below zero: the next begin's end
    // would then never end the core.
    LogError("Renderer session ended more often than it was begun");
    state.useCount = 0;
  } else {
    state.useCount -= 1;
  }
  // Other users still need the core while the count is above zero.
  if (state.useCount != 0 || !OxOstrelIsActive()) return;
  // The core ends before its listener and log file are taken away, so messages from the shutdown
  // still reach them.
  OxEnd();
  RendererLogSettings& session = state.logSettings;
  if (session.consoleCallback) OxMsgDeregisterCallback(static_cast<unsigned>(session.callbackId));
  if (session.logToFile) {
    OxMsgSetLogFileName(nullptr);
    OxMsgSetLogFileFlags(nullptr, 0);
  }
}

// To be called with RendererSessionMutex released. On the main thread the request is delivered at
// once, and a handler that begins a session would block on a mutex still held here.
void SendPendingReload() {
  if (!RendererSessionState::Get(false).noReloadPending) RequestRendererReload();
}

}  // namespace

// ---- RendererLogSettings ----

const RendererLogSettings& GetNullLogSettings() {
  // Built once on first use and shared by all begins that pass no settings.
  static const RendererLogSettings settings;
  return settings;
}

// ---- RendererSessionState ----

RendererSessionState& RendererSessionState::Get(bool load) {
  static RendererSessionState state;
  // With `load` false the state is returned as it is, possibly with empty search paths.
  if (load && !state.loaded) state.LoadSearchPaths(GetActiveDocument());
  return state;
}

// Rebuilds both sets from scratch, in three steps: folders from the document and its render
// settings, folders and files named by the modules, then a scan of all collected folders for
// metadata files.
void RendererSessionState::LoadSearchPaths(BaseDocument* doc) {
  pluginFolders.clear();
  metadataFiles.clear();

  const BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, false);
  const std::vector<std::string> folders = PluginSearchFolders(doc, settings);
  for (const std::string& folder : folders) InsertFolder(pluginFolders, folder);
  // Joined from the folders as collected, before they are made canonical and without the modules'
  // paths. PluginPathsChanged builds its string the same way, so the two must stay alike or it
  // would report a change every time.
  joinedPluginPath = JoinPathList(folders);

  PathResolver resolver;
  resolver.Init(doc, false);
  ModuleManager::GetInstance().Visit([&](const Module& module) {
    const std::string& path = module.GetPluginSearchPath();
    if (path.empty()) return;
    std::vector<std::string> pieces;
    // A module may name several folders: "a;b" gives two pieces, each made absolute on its own
    // before it is inserted.
    SplitByChar(path.c_str(), ';', pieces);
    for (const std::string& piece : pieces) InsertFolder(pluginFolders, resolver.MakeAbsolutePath(piece));
    for (const std::string& file : module.GetMetadataFiles()) metadataFiles.insert(file);
  });

  // Runs last, because it needs the folders from both the settings and the modules.
  for (const std::string& folder : pluginFolders)
    for (const std::string& file : ListFiles(folder, false))
      if (EndsWith(file.c_str(), ".mtd", false)) metadataFiles.insert(file);
  loaded = true;
}

bool RendererSessionState::PluginPathsChanged() const {
  BaseDocument* doc = GetActiveDocument();
  const BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, false);
  // Compares the joined text, so the same folders in another order count as a change.
  return JoinPathList(PluginSearchFolders(doc, settings)) != joinedPluginPath;
}

void RendererSessionState::ClearSearchPaths() {
  pluginFolders.clear();
  metadataFiles.clear();
  // Makes the next loading access rebuild the sets. joinedPluginPath is kept, so changes are still
  // measured against the last load.
  loaded = false;
}

void RendererSessionState::Reset() {
  ClearSearchPaths();
  // The atomic is read once into a local, so the pointer that is tested is also the one that is
  // called.
  if (void (*reset)() = registryReset.load()) reset();
}

// True for a folder seen for the first time or written to since. With write time 100 the first
// call gives true, a second call at 100 gives false, and one at 120 gives true and stores 120.
bool RendererSessionState::IsNewPluginFolder(const std::string& folder) {
  std::error_code error;
  const int64_t written = static_cast<int64_t>(std::filesystem::last_write_time(folder, error).time_since_epoch().count());
  const auto [known, inserted] = announcedPluginFolders.try_emplace(folder, written);
  if (inserted) return true;
  // When the write time cannot be read, a known folder counts as unchanged and keeps its stored
  // time.
  if (error || known->second == written) return false;
  known->second = written;
  return true;
}

void RendererSessionState::SetCurrentDocument(BaseDocument* doc, const std::string& folder) {
  pathState.currentDocument = doc;
  pathState.currentDocumentFolder = folder;
}

// ---- begin and end ----

void BeginRendererSessionLocked(int mode, bool loadPlugins, bool loadMetadata, const RendererLogSettings* settings) {
  // The caller must hold RendererSessionMutex. Getting the loaded state may build the search paths
  // first, from the active document.
  BeginLocked(RendererSessionState::GetLoaded(), mode, loadPlugins, loadMetadata,
              settings ? *settings : GetNullLogSettings());
}

void BeginRendererSession(int mode, bool loadPlugins, bool loadMetadata, const RendererLogSettings* settings) {
  std::lock_guard lock(RendererSessionMutex);
  BeginRendererSessionLocked(mode, loadPlugins, loadMetadata, settings);
}

void BeginDefaultRendererSession() { BeginRendererSession(0, true, true, nullptr); }

void BeginRendererSessionAndLock(int mode, bool loadPlugins, bool loadMetadata, const RendererLogSettings* settings) {
  // The mutex stays locked after a normal return, so the caller can work with the core
  // undisturbed. The same thread must call EndRendererSessionAndUnlock to release it.
  RendererSessionMutex.lock();
  try {
    BeginRendererSessionLocked(mode, loadPlugins, loadMetadata, settings);
  } catch (...) {
    // A begin that throws leaves the caller without a session to end, so the lock is released here
    // or it would stay held for good.
    RendererSessionMutex.unlock();
    throw;
  }
}

void EndRendererSession() {
  {
    std::lock_guard lock(RendererSessionMutex);
    EndLocked(RendererSessionState::GetLoaded());
  }
  SendPendingReload();
}

void EndRendererSessionAndUnlock() {
  {
    // adopt_lock takes over the mutex that BeginRendererSessionAndLock left locked and releases it
    // at the end of this block, before the reload is requested.
    std::lock_guard lock(RendererSessionMutex, std::adopt_lock);
    EndLocked(RendererSessionState::GetLoaded());
  }
  SendPendingReload();
}

// ---- messages ----

void RendererMessageCallback(int mask, int severity, const char* text, OtParamValueMap* metadata, void*) {
  // Runs on whichever thread the core reports from. A message that carries a universe belongs to a
  // render and is offered to the display hook; the others go straight to the console.
  if (!text) return;
  void* universe = nullptr;
  if (metadata) OxParamValueMapGetPtr(metadata, OtString("universe"), &universe);

  // Core threads never load search paths, and the flag is consumed without the session
  // mutex (a begin on another thread may hold it while its plug-ins report).
  RendererSessionState& state = RendererSessionState::Get(false);
  // The exchange reads and clears the flag in one step, so only one of several reporting threads
  // sees true and the banner is not repeated.
  const bool first = state.printSessionBanner.exchange(false);

  if (universe) {
    // The hook also receives `first`, and by returning false it keeps the line off the console.
    if (sessionDisplay.renderMessage && !sessionDisplay.renderMessage(universe, mask, severity, first)) return;
  } else if (first) {
    PrintSessionBanner();
  }
  PrintLine(std::string(kMessagePrefix) + text);
}

void PrintRendererBanner(const std::string& title, bool firstOfSession) {
  const char* separator = firstOfSession ? kSessionSeparator : kRenderSeparator;
  PrintLine("");
  PrintLine(separator);
  PrintLine(title);
  PrintLine(separator);
  PrintLine("");
}

void SetRendererRegistryReset(void (*reset)()) { registryReset = reset; }

void SetRendererSessionDisplay(const RendererSessionDisplay& display) { sessionDisplay = display; }

void RequestRendererReload() {
  // The reload resets the registries and rebuilds the menus: the main thread's work, also
  // when a render or preview thread ended the last session.
  if (GeIsMainThread())
    GePluginMessage(kRendererReloadMessage, nullptr);
  else
    SpecialEventAdd(kRendererReloadMessage);
}

// Hands the path to the core by setting it on the options of an otherwise empty universe and
// rendering that once. textureSearchPathMutex is held throughout and is taken before
// RendererSessionMutex; code that needs both must keep this order to avoid a deadlock.
void UpdateTextureSearchPath(RendererSessionState& state, const std::string& path) {
  std::lock_guard textureLock(state.textureSearchPathMutex);
  if (path == state.pathState.lastTextureSearchPath) return;
  // A running render keeps its paths; the next call tries again.
  if (OxRenderIsAnyActive()) return;

  int savedMask = 0;
  {
    std::lock_guard lock(RendererSessionMutex);
    const RendererLogSettings& session = RendererSessionState::GetLoaded().logSettings;
    if (session.consoleCallback) {
      // Remembered so that a console listener already in place gets its own mask back after the
      // quiet render.
      savedMask = OxMsgGetCallbackMask(static_cast<unsigned>(session.callbackId));
      OxMsgSetCallbackMask(static_cast<unsigned>(session.callbackId), kQuietCallbackMask);
    }
    // Uses the Locked form because the mutex is already held in this block. The session keeps the
    // core running for the render below.
    BeginRendererSessionLocked(0, true, true, nullptr);
  }

  // The session mutex is free during the render, so it is not held through the polling waits in
  // RenderAndWait.
  OtUniverse* universe = OxUniverse();
  OxNodeSetStr(OxUniverseGetOptions(universe), OtString(ParamNames::kTextureSearchpath), OtString(path));
  OtRenderSession* session = OxRenderSession(universe, 0);
  RenderAndWait(session, OX_RENDER_MODE_FREE);
  OxRenderSessionDestroy(session);
  OxUniverseDestroy(universe);
  // Balances the begin above. If no one else uses the core, it ends here.
  EndRendererSession();

  {
    std::lock_guard lock(RendererSessionMutex);
    const RendererLogSettings& session = RendererSessionState::GetLoaded().logSettings;
    if (session.consoleCallback) OxMsgSetCallbackMask(static_cast<unsigned>(session.callbackId), savedMask);
  }
  // Set last, so the early return for a running render leaves the old value in place.
  state.pathState.lastTextureSearchPath = path;
}

std::string LogHintText(bool separator) {
  RendererLogSettings settings;
  {
    // The settings are copied under the lock, so the text can be put together without holding it.
    std::lock_guard lock(RendererSessionMutex);
    settings = RendererSessionState::GetLoaded().logSettings;
  }
  // The console takes precedence when both it and the log file are on.
  if (settings.consoleCallback) return "Please check the console (Shift + F10) for more details.";
  if (settings.logToFile)
    return std::string("Please check the log file for more details: ") + (separator ? "\n\n" : "") + settings.logFile;
  return std::string(separator ? "\n\n" : "") +
         "Please enable logging in the render settings and check the log for more details.";
}

// ---- search paths on options nodes ----

void SetPluginSearchPath(OtNode* options, BaseDocument* doc) {
  BaseVideoPost* videoPost = FindVideoPost(kRendererVideoPostId, doc);
  // Without a video post the settings stay null, and the folders are collected all the same.
  const BaseContainer* settings = videoPost ? videoPost->GetDataInstance() : nullptr;
  // The node gets the collected folders in their order; the modules' folders in the session state
  // are not part of it.
  OxNodeSetStr(options, OtString(ParamNames::kPluginSearchpath), OtString(JoinPathList(PluginSearchFolders(doc, settings))));
}

void SetProceduralSearchPath(OtNode* options, BaseDocument* doc) {
  const BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, false);
  OxNodeSetStr(options, OtString(ParamNames::kProceduralSearchpath),
               OtString(JoinPathList(ProceduralSearchFolders(doc, settings))));
}
