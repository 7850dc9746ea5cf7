// The colour manager's tables: which kind the settings select, the core's colour spaces for
// it and the five role spaces.
#include "plugin/colour/OstrelColorManager.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

ColorManagerNodeMaker colorManagerNodeMaker = nullptr;


// Stand in when the settings leave a view of the default kind empty.
constexpr const char* kDefaultKindDisplayView = "ACES 1.0 SDR-video (sRGB)";
constexpr const char* kDefaultKindAlternateView = "Un-tone-mapped (sRGB)";
// Looked up in the configuration's list by exact comparison, so the spelling and the blanks
// matter.
constexpr const char* kUtilityLinearSrgb = "Utility - Linear - sRGB";
constexpr const char* kOutputSrgb = "Output - sRGB";

// Query results shared by every manager, keyed by configuration path.
struct ColorConfigCache {
  // Guards states and stays locked while the core is queried.
  std::mutex mutex;
  std::unordered_map<std::string, ColorConfigState> states;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
ColorConfigCache& GetColorConfigCache() {
  static ColorConfigCache cache;
  return cache;
}

// Gives GetFamilyColorSpaces something to refer to when a family is unknown; a local list would
// leave a dangling reference.
const ColorSpaceList& SharedEmptyList() {
  static const ColorSpaceList empty;
  return empty;
}

bool Contains(const ColorSpaceList& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Missing settings read like an unset parameter, so the callers need only one test for empty.
std::string ReadString(const BaseContainer* settings, Int32 id) {
  return settings ? StringToStdString(settings->GetString(id)) : std::string();
}

// Needs no query of the core, so the families stay empty. The linear roles carry the full space
// name, while the list offers the short "linear".
void SetBuiltinTables(ColorConfigState& tables) {
  tables.colorSpaces = {"sRGB", "linear"};
  tables.narrowSpace = "sRGB";
  tables.renderingSpace = kSceneLinearRec709;
  tables.linearSpace = kSceneLinearRec709;
  tables.displayView = "sRGB";
  tables.alternateView = "sRGB";
}

// Works on the manager's own copy of the query result, so values from the settings never reach the
// shared cache. The narrow and linear spaces remain the core's defaults.
void ApplyDefaultKindRoles(ColorConfigState& tables, const BaseContainer* settings) {
  tables.renderingSpace = kSceneLinearRec709;
  tables.displayView = ReadString(settings, kDisplayViewId);
  if (tables.displayView.empty()) tables.displayView = kDefaultKindDisplayView;
  tables.alternateView = ReadString(settings, kAlternateViewId);
  if (tables.alternateView.empty()) tables.alternateView = kDefaultKindAlternateView;
}

// A space set by the user wins; an empty one keeps what the core reported. The query never fills
// the rendering space, so if neither known linear name is listed it stays empty, and Update then
// uses the linear space.
void ApplyOcioKindRoles(ColorConfigState& tables, const BaseContainer* settings) {
  const std::string narrow = ReadString(settings, kOcioNarrowSpaceId);
  const std::string linear = ReadString(settings, kOcioLinearSpaceId);
  const std::string rendering = ReadString(settings, kOcioRenderingSpaceId);
  if (!narrow.empty()) tables.narrowSpace = narrow;
  if (!linear.empty()) tables.linearSpace = linear;
  if (!rendering.empty())
    tables.renderingSpace = rendering;
  else if (Contains(tables.colorSpaces, kSceneLinearRec709))
    tables.renderingSpace = kSceneLinearRec709;
  else if (Contains(tables.colorSpaces, kUtilityLinearSrgb))
    tables.renderingSpace = kUtilityLinearSrgb;
  tables.displayView = ReadString(settings, kDisplayViewId);
  if (tables.displayView.empty()) {
    // "Output - sRGB" wins when a configuration offers both.
    if (Contains(tables.colorSpaces, kDefaultKindDisplayView)) tables.displayView = kDefaultKindDisplayView;
    if (Contains(tables.colorSpaces, kOutputSrgb)) tables.displayView = kOutputSrgb;
  }
  tables.alternateView = ReadString(settings, kAlternateViewId);
  if (tables.alternateView.empty()) tables.alternateView = tables.displayView;
}

// The display name serves twice: alone as the narrow space, and as the detail of both views. View
// "Film" on display "sRGB" gives "Film (sRGB)". The host's own rendering space becomes the linear
// role, not the rendering role.
void ApplyHostOcioRoles(ColorConfigState& tables, const BaseDocument* doc) {
  String renderingSpace, display, view, thumbnailView;
  GetDocumentColorSpaceNames(doc, renderingSpace, display, view, thumbnailView);
  tables.narrowSpace = StringToStdString(display);
  tables.linearSpace = StringToStdString(renderingSpace);
  tables.renderingSpace = kSceneLinearRec709;
  tables.displayView = AppendInParentheses(StringToStdString(view), StringToStdString(display));
  tables.alternateView = AppendInParentheses(StringToStdString(thumbnailView), StringToStdString(display));
}

// Takes the lists of a configuration path from the cache, querying the core on first use. A
// configuration that lists no colour space could not be read: it is asked again next time.
void CopyCachedQuery(OstrelColorManager& manager, Int32 kind, ColorConfigState& tables) {
  // The default kind has no path, so all managers of that kind share the entry under the empty
  // path. The role functions run after this copy, which keeps the entry independent of one
  // manager's settings.
  const std::string path = GetOcioConfigPathForKind(manager, kind);
  ColorConfigCache& cache = GetColorConfigCache();
  // Held through the query too: a second manager that wants the same path waits and then finds the
  // entry instead of asking the core again.
  std::lock_guard lock(cache.mutex);
  if (const auto found = cache.states.find(path); found != cache.states.end()) {
    tables = found->second;
    return;
  }
  tables = QueryCoreColorManager(manager);
  if (!tables.colorSpaces.empty()) cache.states.emplace(path, tables);
}

}  // namespace

// Tables that managers have already published are not touched; a manager sees the new answer only
// after its own Invalidate.
void OstrelColorManager::ClearConfigCache() {
  ColorConfigCache& cache = GetColorConfigCache();
  std::lock_guard lock(cache.mutex);
  cache.states.clear();
}

namespace {

// Appends the non-empty names of a family (every space for a null family).
void CollectSpaces(const OtNode* node, OtString family, std::set<std::string>& all, ColorSpaceList* list) {
  const unsigned count = OxColorManagerGetNumColorSpaces(node, family);
  for (unsigned i = 0; i < count; ++i) {
    const std::string name = OtStringToStdString(OxColorManagerGetColorSpaceNameByIndex(node, i, family));
    if (name.empty()) continue;
    all.insert(name);
    if (list) list->push_back(name);
  }
}

// Builds the translator's parameter records of the settings' colour-manager entry.
void PrepareEntryRecords(BaseVideoPost* videoPost) {
  const BaseContainer* settings = videoPost ? videoPost->GetDataInstance() : nullptr;
  if (!settings) return;
  const Int32 kind = settings->GetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault);
  if (IsDefaultColorManagerKind(kind)) return;
  // The builtin and host kinds have no entry name of their own here and use the records of the
  // OCIO entry. The default kind has returned above, as it gets no node.
  const std::string entry = IsBuiltinColorManagerKind(kind) || IsHostColorManagerKind(kind)
                                ? std::string(EntryNames::kColorManagerOcio)
                                : StringToStdString(C4DOxColorManagers::GetInstance(true)->GetEntryName(kind));
  if (!entry.empty()) SharedTranslatorUtil()->GetEntryParameters(entry.c_str());
}

// One renderer session from begin to end, also when the query throws.
class QuerySession {
public:
  QuerySession() { BeginRendererSession(0, true, true, nullptr); }
  ~QuerySession() { EndRendererSession(); }
  QuerySession(const QuerySession&) = delete;
  QuerySession& operator=(const QuerySession&) = delete;
};

}  // namespace

// Publishes empty tables so that current_ is never null. valid_ stays false, so the first
// refreshing call still does a real rebuild.
OstrelColorManager::OstrelColorManager() { Publish(std::make_shared<ColorConfigState>()); }

OstrelColorManager::~OstrelColorManager() = default;

// Taking the table mutex makes this wait for a running rebuild. Without it, the rebuild could set
// valid_ to true afterwards and the request would be lost.
void OstrelColorManager::Invalidate() {
  std::lock_guard lock(tableMutex_);
  valid_ = false;
}

BaseVideoPost* OstrelColorManager::GetRenderSettings() { return settingsVideoPost_.load(); }

BaseDocument* OstrelColorManager::GetDocument() {
  BaseVideoPost* videoPost = GetRenderSettings();
  return videoPost ? videoPost->GetDocument() : nullptr;
}

// Must not be called from code that runs inside Update: the table mutex is not recursive and is
// already held there.
Int32 OstrelColorManager::GetKind() {
  Update();
  return kind_.load();
}

const ColorSpaceList& OstrelColorManager::GetFamilies() { return Refreshed().families; }
const ColorSpaceList& OstrelColorManager::GetColorSpaces() { return Refreshed().colorSpaces; }

const ColorSpaceList& OstrelColorManager::GetFamilyColorSpaces(const std::string& family) {
  const ColorConfigState& tables = Refreshed();
  if (family.empty()) return tables.colorSpaces;
  const auto found = tables.familySpaces.find(family);
  return found == tables.familySpaces.end() ? SharedEmptyList() : found->second;
}

const std::string& OstrelColorManager::GetNarrowSpace() { return Refreshed().narrowSpace; }
const std::string& OstrelColorManager::GetRenderingSpace() { return Refreshed().renderingSpace; }
const std::string& OstrelColorManager::GetLinearSpace() { return Refreshed().linearSpace; }
const std::string& OstrelColorManager::GetDisplayView() { return Refreshed().displayView; }
const std::string& OstrelColorManager::GetAlternateView() { return Refreshed().alternateView; }

// Another thread may publish newer tables between the two steps. That does no harm, since
// published tables are complete and are not changed again.
const ColorConfigState& OstrelColorManager::Refreshed() {
  Update();
  return *current_.load();
}

// The raw pointer is taken before the move, which empties the argument. Replaced tables are not
// dropped, so each rebuild adds one entry that lives as long as the manager.
void OstrelColorManager::Publish(std::shared_ptr<const ColorConfigState> tables) {
  std::lock_guard lock(publishMutex_);
  current_.store(tables.get());
  tables_.push_back(std::move(tables));
}

// Holds the table mutex for the whole rebuild, so threads that arrive meanwhile wait and then find
// valid_ set. Whatever it calls has to read the settings directly and not through the refreshing
// getters, which would lock the same mutex again.
void OstrelColorManager::Update() {
  std::lock_guard lock(tableMutex_);
  if (valid_) return;
  auto tables = std::make_shared<ColorConfigState>();
  BaseVideoPost* videoPost = GetRenderSettings();
  const BaseContainer* settings = videoPost ? videoPost->GetDataInstance() : nullptr;
  const BaseDocument* doc = videoPost ? videoPost->GetDocument() : nullptr;

  const Int32 kind = settings ? settings->GetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault) : EntryIds::kColorManagerDefault;
  kind_ = kind;
  // -1 stands for "no host mode": another kind, or no document to ask. Both comparisons with
  // hostMode below then fail, and a host kind without a document ends in the last branch.
  const Int32 hostMode = IsHostColorManagerKind(kind) && doc ? GetDocumentColorMode(doc) : -1;
  if (IsBuiltinColorManagerKind(kind) || hostMode == DOCUMENT_COLOR_MANAGEMENT_BASIC) {
    SetBuiltinTables(*tables);
  } else if (IsDefaultColorManagerKind(kind) || IsOcioColorManagerKind(kind) || hostMode == DOCUMENT_COLOR_MANAGEMENT_OCIO) {
    CopyCachedQuery(*this, kind, *tables);
    if (IsDefaultColorManagerKind(kind))
      ApplyDefaultKindRoles(*tables, settings);
    else if (IsOcioColorManagerKind(kind))
      ApplyOcioKindRoles(*tables, settings);
    else
      ApplyHostOcioRoles(*tables, doc);
  } else {
    // Custom kinds and the host kind without a document (or in another mode) ask the core
    // afresh on every rebuild.
    *tables = QueryCoreColorManager(*this);
    tables->displayView = ReadString(settings, kDisplayViewId);
    tables->alternateView = ReadString(settings, kAlternateViewId);
  }
  // The order matters: the alternate view falls back to the display view, which has to have its
  // own fallback by then. With narrow space "sRGB" and both views empty, the display view becomes
  // "sRGB" first and the alternate view takes it from there.
  if (tables->renderingSpace.empty()) tables->renderingSpace = tables->linearSpace;
  if (tables->displayView.empty()) tables->displayView = tables->narrowSpace;
  if (tables->alternateView.empty()) tables->alternateView = tables->displayView;
  Publish(std::move(tables));
  // Set last, so a query that throws leaves the earlier tables current and the next call tries
  // again.
  valid_ = true;
}

// Stored and read without a lock, so set it before managers are used on other threads. Tables
// built earlier are not invalidated by this.
void SetColorManagerNodeMaker(ColorManagerNodeMaker maker) { colorManagerNodeMaker = maker; }

// The node stays null without settings, for the default kind and while no maker is set. The option
// is written in those cases too, so it always agrees with the node that is returned.
void OstrelColorManager::CreateCoreColorManager(OtUniverse*& universe, OtNode*& node) {
  universe = OxUniverse();
  node = nullptr;
  BaseVideoPost* videoPost = GetRenderSettings();
  const BaseContainer* settings = videoPost ? videoPost->GetDataInstance() : nullptr;
  // Reads the kind from the settings and not through GetKind, because Update reaches this line
  // with the table mutex held.
  if (settings && !IsDefaultColorManagerKind(settings->GetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault))) {
    if (colorManagerNodeMaker) node = colorManagerNodeMaker(videoPost, GetDocument(), universe);
  }
  OxNodeSetPtr(OxUniverseGetOptions(universe), ParamNames::kColorManager, node);
}

// GetKind refreshes and takes the table mutex, so this is for callers outside a rebuild; code
// inside one uses GetOcioConfigPathForKind.
std::string OstrelColorManager::GetOcioConfigPath() { return GetOcioConfigPathForKind(*this, GetKind()); }

// Both conditions have to hold: the kind leaves the views to the renderer, and the settings switch
// them on. A switch that was never stored counts as off.
bool OstrelColorManager::IsDisplayViewEnabled() {
  if (!HasRendererDisplayViews(GetKind())) return false;
  BaseVideoPost* videoPost = GetRenderSettings();
  const BaseContainer* settings = videoPost ? videoPost->GetDataInstance() : nullptr;
  return settings && settings->GetBool(kApplyDisplayViewId, false);
}

// Fills the lists and the narrow and linear defaults. The rendering space and both views stay
// empty, for Update and its role functions to fill.
ColorConfigState QueryCoreColorManager(OstrelColorManager& manager) {
  // The session's use count keeps the core running through the query; its mutex is not
  // held, because the translator below looks entries up in registries whose builds take
  // their own lock first and then begin a session. Registry and records are built first.
  C4DOxColorManagers::GetInstance(true);
  PrepareEntryRecords(manager.GetRenderSettings());
  ColorConfigState state;
  // Declared before the universe is made, so its destructor ends the session only after the
  // universe has been destroyed below.
  const QuerySession session;
  OtUniverse* universe = nullptr;
  OtNode* node = nullptr;
  manager.CreateCoreColorManager(universe, node);

  // A set, because a space may belong to several families; it removes the duplicates and leaves
  // the final list sorted.
  std::set<std::string> all;
  const unsigned familyCount = OxColorManagerGetNumFamilies(node);
  // Without families, one pass with a null family lists every space, and familySpaces stays empty.
  if (familyCount < 1) {
    CollectSpaces(node, OtString(), all, nullptr);
  } else {
    for (unsigned f = 0; f < familyCount; ++f) {
      const OtString family = OxColorManagerGetFamilyNameByIndex(node, f);
      const std::string name = OtStringToStdString(family);
      state.families.push_back(name);
      CollectSpaces(node, family, all, &state.familySpaces[name]);
    }
    ColorSpaceList views;
    // The views are asked for by name, in addition to the families the core enumerates. Their
    // names also join the full list, which is how ApplyOcioKindRoles can find a display view in
    // colorSpaces. An empty answer adds no family.
    CollectSpaces(node, OX_COLOR_FAMILY_VIEWS, all, &views);
    if (!views.empty()) state.familySpaces[OX_COLOR_FAMILY_VIEWS] = std::move(views);
  }
  state.colorSpaces.assign(all.begin(), all.end());
  OtString narrow, linear;
  OxColorManagerGetDefaults(node, narrow, linear);
  state.narrowSpace = OtStringToStdString(narrow);
  state.linearSpace = OtStringToStdString(linear);

  if (universe) OxUniverseDestroy(universe);
  // The views family is inserted after sorting so that it stands first whatever its name:
  // "Utility" and "ACES" become views, "ACES", "Utility".
  if (!state.families.empty()) {
    std::sort(state.families.begin(), state.families.end());
    if (state.familySpaces.count(OX_COLOR_FAMILY_VIEWS))
      state.families.insert(state.families.begin(), OX_COLOR_FAMILY_VIEWS);
  }
  for (auto& [family, spaces] : state.familySpaces) std::sort(spaces.begin(), spaces.end());
  return state;
}

// Takes the kind as an argument because CopyCachedQuery calls it during a rebuild, when GetKind
// would lock again. The default and custom kinds have no path and give an empty one.
std::string GetOcioConfigPathForKind(OstrelColorManager& manager, Int32 kind) {
  const auto builtinFile = [] { return StringToStdString(GetBuiltinOcioConfigFile().GetString()); };
  if (IsBuiltinColorManagerKind(kind)) return builtinFile();
  if (IsOcioColorManagerKind(kind)) {
    BaseVideoPost* videoPost = manager.GetRenderSettings();
    const BaseContainer* settings = videoPost ? videoPost->GetDataInstance() : nullptr;
    if (!settings) return std::string();
    const std::string file = StringToStdString(settings->GetFilename(kOcioConfigId).GetString());
    // Only the exact text "$OCIO" is replaced, by the variable's value at the time of the call;
    // any other path is returned as stored. An unset variable gives an empty path.
    if (file != "$OCIO") return file;
    const char* environment = std::getenv("OCIO");
    return environment ? std::string(environment) : std::string();
  }
  if (IsHostColorManagerKind(kind)) {
    const BaseDocument* doc = manager.GetDocument();
    if (doc && GetDocumentColorMode(doc) == DOCUMENT_COLOR_MANAGEMENT_OCIO) return StringToStdString(GetDocumentOcioConfigFile(doc).GetString());
    // The host kind uses the builtin file when there is no document or the document is not in OCIO
    // mode.
    return builtinFile();
  }
  return std::string();
}

// The static is initialised once, so a later change of the variable is not seen here, unlike in
// GetOcioConfigPathForKind. The caller doesn't own the string.
const String* GetOcioEnvironmentConfig() {
  static const std::unique_ptr<const String> config = [] {
    const char* value = std::getenv("OCIO");
    return value && *value ? std::make_unique<const String>(StdStringToString(value)) : nullptr;
  }();
  return config.get();
}

bool HasOcioEnvironmentConfig() {
  const String* config = GetOcioEnvironmentConfig();
  return config && config->IsPopulated();
}

std::string GetActiveDisplayView(OstrelColorManager& manager) {
  return manager.IsDisplayViewEnabled() ? std::string(manager.GetDisplayView()) : std::string();
}

bool IsBuiltinColorManagerKind(Int32 kind) { return kind == EntryIds::kColorManagerBuiltin; }
bool IsDefaultColorManagerKind(Int32 kind) { return kind == EntryIds::kColorManagerDefault; }
bool IsOcioColorManagerKind(Int32 kind) { return kind == EntryIds::kColorManagerOcio; }
bool IsHostColorManagerKind(Int32 kind) { return kind == EntryIds::kColorManagerC4d; }

// The document is tested first, so the colour mode is never asked of a null document; without one
// the answer is false.
bool UsesHostBasicColorManagement(Int32 kind, const BaseDocument* doc) {
  return doc && IsHostColorManagerKind(kind) && GetDocumentColorMode(doc) == DOCUMENT_COLOR_MANAGEMENT_BASIC;
}

bool UsesHostOcioColorManagement(Int32 kind, const BaseDocument* doc) {
  return doc && IsHostColorManagerKind(kind) && GetDocumentColorMode(doc) == DOCUMENT_COLOR_MANAGEMENT_OCIO;
}

// The OCIO kind is not plain, which is why IsCustomColorManagerKind excludes it separately.
bool IsPlainColorManagerKind(Int32 kind) {
  return IsBuiltinColorManagerKind(kind) || IsDefaultColorManagerKind(kind) || IsHostColorManagerKind(kind);
}

// Decided by exclusion, without a look at the registry: an unregistered number counts as custom
// too, and only IsKnownColorManagerKind tells the two apart.
bool IsCustomColorManagerKind(Int32 kind) { return !IsPlainColorManagerKind(kind) && !IsOcioColorManagerKind(kind); }

bool IsKnownColorManagerKind(Int32 kind) {
  // The plain kinds are answered first, so the registry is built only for the other kinds, OCIO
  // among them.
  return IsPlainColorManagerKind(kind) || C4DOxColorManagers::GetInstance(true)->Find(kind) != nullptr;
}

// Also false for the builtin kind, which is not obvious from the name.
bool IsNonHostColorManagerKind(Int32 kind) { return !IsHostColorManagerKind(kind) && !IsBuiltinColorManagerKind(kind); }

// Default, OCIO and custom kinds have renderer views in every host version; the host kind has them
// only before 2024.
bool HasRendererDisplayViews(Int32 kind) {
  if (IsBuiltinColorManagerKind(kind)) return false;
  return !(IsHostColorManagerKind(kind) && IsHost2024OrLater());
}

// 2024000 is the first value that passes.
bool IsHost2024OrLater() { return GetC4DVersion() > 2023999; }

std::string AppendInParentheses(const std::string& name, const std::string& detail) {
  return name + " (" + detail + ")";
}

// For "Un-tone-mapped (sRGB)" the last "(" is at 15 and ")" at 20, so the name is the first 14
// characters and the detail the 4 from position 16. A ")" that stands before the last "(" counts
// as no parentheses. Text that starts with its last "(" is kept whole as the name, since there is
// no blank to cut before it.
void SplitParentheses(const std::string& text, std::string& name, std::string& detail) {
  const std::size_t open = text.rfind('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    name = text;
    return;
  }
  // The character before "(" is the blank that AppendInParentheses writes.
  name = open == 0 ? text : text.substr(0, open - 1);
  detail = text.substr(open + 1, close - open - 1);
}
