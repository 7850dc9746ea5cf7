// The one reference-counted renderer core session of the process: its state (plug-in
// folders, metadata files, log settings, search-path record, use count), begin and end,
// the core message callback and the deferred reload of renderer plug-ins.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/documents/RenderSettingsQueries.h"  // kRendererVideoPostId

class BaseDocument;

// How the core is to log during a session.
struct RendererLogSettings {
  bool consoleCallback = false;  // route core messages to the host console
  uint32_t logMask = 0;          // core log flags of the console callback
  int32_t callbackId = 0;        // set by the first begin
  bool logToFile = false;
  std::string logFile;
  uint32_t logFileFlags = 0;
  bool statsEnabled = false;
  std::string statsFile;
  int32_t statsMode = 1;
  bool profileEnabled = false;
  std::string profileFile;
  int32_t maxWarnings = 5;
};

// The settings used when a caller passes none.
const RendererLogSettings& GetNullLogSettings();

// Serialises every begin and end and guards the session's use count and log settings.
// Not recursive.
extern std::mutex RendererSessionMutex;

class RendererSessionState {
public:
  // Texture search path last handed to the core and the document last reported by the
  // scene hook.
  struct PathState {
    std::string lastTextureSearchPath;
    BaseDocument* currentDocument = nullptr;  // compared by identity only
    std::string currentDocumentFolder;
  };

  // The state; with load set, the search paths of the active document are collected first
  // when that has not happened yet.
  static RendererSessionState& Get(bool load);
  static RendererSessionState& GetLoaded() { return Get(true); }

  // Collects the renderer plug-in folders and metadata files for a document.
  void LoadSearchPaths(BaseDocument* doc);
  // True when the plug-in folders of the active document's render settings differ from the
  // ones last loaded.
  bool PluginPathsChanged() const;
  // Forgets the collected folders and files and resets every built node-entry registry.
  void Reset();
  // Counts the reloads of the renderer's plug-ins: a registry built under an older number is
  // stale. Raised under RendererSessionMutex, in the step that finds no session running.
  static uint64_t GetRegistryGeneration() { return registryGeneration.load(); }
  static void MakeRegistriesStale() { ++registryGeneration; }
  // The state's part of Reset, without the registries.
  void ClearSearchPaths();

  // True the first time a plug-in folder is loaded in this process, and again once the
  // folder changed (a library added or removed changes its time). Under the session mutex.
  bool IsNewPluginFolder(const std::string& folder);

  void SetLogSettings(const RendererLogSettings& settings) { logSettings = settings; }
  RendererLogSettings& GetLogSettings() { return logSettings; }
  PathState& GetPathState() { return pathState; }
  void SetCurrentDocument(BaseDocument* doc, const std::string& folder);

  std::set<std::string> pluginFolders;  // absolute, existing, canonical
  std::set<std::string> metadataFiles;
  std::map<std::string, int64_t> announcedPluginFolders;  // folder -> its time when said
  bool loaded = false;
  std::atomic<bool> noReloadPending{true};
  std::string joinedPluginPath;
  RendererLogSettings logSettings;
  std::mutex textureSearchPathMutex;
  PathState pathState;
  int32_t useCount = 0;
  std::atomic<bool> printSessionBanner{true};

private:
  RendererSessionState() = default;
  static inline std::atomic<uint64_t> registryGeneration{0};
};

// Begins the core session, or joins the running one. Mode is the core's session mode (0
// or 1); a null settings pointer means the null settings.
void BeginRendererSession(int mode, bool loadPlugins, bool loadMetadata, const RendererLogSettings* settings);
// The same for a caller that holds RendererSessionMutex.
void BeginRendererSessionLocked(int mode, bool loadPlugins, bool loadMetadata, const RendererLogSettings* settings);
void BeginDefaultRendererSession();
// Begins and returns with RendererSessionMutex held; end with EndRendererSessionAndUnlock.
void BeginRendererSessionAndLock(int mode, bool loadPlugins, bool loadMetadata, const RendererLogSettings* settings);
// Ends one session; the last one ends the core. Sends a waiting reload request afterwards.
void EndRendererSession();
void EndRendererSessionAndUnlock();

// Registered with the core: writes core messages to the host console with the session's
// and the renders' banners, and notes warnings and errors on the render they belong to.
void RendererMessageCallback(int mask, int severity, const char* text, OtParamValueMap* metadata, void* userData);
// The banner of a render's first message: the title between separators (the session's own
// separator when the message is the session's first).
void PrintRendererBanner(const std::string& title, bool firstOfSession);

// What the areas above the session add to it. The node-entry registries set the reset of the
// built ones when one first builds (RendererSessionState::Reset runs it). The display layer
// sets the rest as the program starts (display/DisplayDriverData.h): at every core begin it
// installs its driver entry, and for a core message about a render's universe it says whether
// the message is printed, noting warnings and errors on the render and printing its banner
// first when due.
void SetRendererRegistryReset(void (*reset)());
struct RendererSessionDisplay {
  void (*coreBegun)(const char* coreVersion) = nullptr;
  bool (*renderMessage)(void* universe, int mask, int severity, bool firstOfSession) = nullptr;
};
void SetRendererSessionDisplay(const RendererSessionDisplay& display);

// Asks every plug-in (this one too) to reload the renderer plug-ins: at once on the main
// thread; from any other thread the request is posted to the main thread (core message
// kRendererReloadMessage, which the plug-in's message plug-in turns into this call).
void RequestRendererReload();
// Hands a changed texture search path to the core (not while any render runs).
void UpdateTextureSearchPath(RendererSessionState& state, const std::string& path);
// Tells the user where the log of a failed render is.
std::string LogHintText(bool separator);

// The document's plug-in and procedural search folders, written onto an options node.
void SetPluginSearchPath(OtNode* options, BaseDocument* doc);
void SetProceduralSearchPath(OtNode* options, BaseDocument* doc);

inline constexpr Int32 kRendererReloadMessage = 1033674;
