/*
 * Keeps, for each node entry asked for, a record of its parameters, outputs and output components,
 * translated from the renderer's own entry data and metadata. GetEntryRecord is the way in: it
 * finds or creates the record under the entry mutex and has BuildEntryRecord fill it inside a
 * renderer session. The lookups for parameters, outputs and names go through it and hand out
 * pointers into the record, which the table owns. Utils also register themselves in a process-wide
 * list with its own mutex. Clearing a table retires its records instead of deleting them and
 * raises a counter that callers can compare.
 */
#include "plugin/parameters/TranslatorUtil.h"

#include <algorithm>
#include <cstdlib>

#include "plugin/registry/GuiProperties.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The list of live utils, guarded because utils may be made on several threads.
std::mutex& UtilListMutex() {
  // A function-local static is made on first use, so a util constructed during static
  // initialisation finds it ready. The list below works the same way; being completed inside the
  // util's constructor, it also outlives a static util.
  static std::mutex mutex;
  return mutex;
}
std::vector<TranslatorUtil*>& UtilList() {
  static std::vector<TranslatorUtil*> list;
  return list;
}

Int32 EntryKey(const char* entryName) { return static_cast<Int32>(HashName(entryName)); }

std::atomic<std::uint64_t> entryTableClearings{0};

// Ends the renderer session that the scope's constructor began, on every path.
class RendererSessionScope {
public:
  RendererSessionScope() { BeginRendererSession(0, true, true, nullptr); }
  ~RendererSessionScope() { EndRendererSession(); }
  RendererSessionScope(const RendererSessionScope&) = delete;
  // Copying is barred because two scopes would end the same session twice.
  RendererSessionScope& operator=(const RendererSessionScope&) = delete;
};

// Metadata keys read in their underscore form first, the dotted form only when the first is
// absent. Key strings are interned once.
struct MetaKey {
  OtString first;
  OtString second;
};

// A key that is present with an empty string counts as found, so the second form is not tried
// then. The bool and int versions below follow the same order.
bool GetMetaStr(const OtNodeEntry* entry, OtString param, const MetaKey& key, OtString& value) {
  if (OxMetaDataGetStr(entry, param, key.first, &value)) return true;
  return !key.second.IsNull() && OxMetaDataGetStr(entry, param, key.second, &value);
}
bool GetMetaBool(const OtNodeEntry* entry, OtString param, const MetaKey& key, bool& value) {
  if (OxMetaDataGetBool(entry, param, key.first, &value)) return true;
  return !key.second.IsNull() && OxMetaDataGetBool(entry, param, key.second, &value);
}
bool GetMetaInt(const OtNodeEntry* entry, OtString param, const MetaKey& key, int& value) {
  if (OxMetaDataGetInt(entry, param, key.first, &value)) return true;
  return !key.second.IsNull() && OxMetaDataGetInt(entry, param, key.second, &value);
}

// Parameters hidden unless their metadata shows them, by entry type (0: every entry).
struct HiddenParam {
  // A mask of entry types, so one row can cover several of them.
  Int32 entryTypes;
  const char* name;
};
constexpr HiddenParam kHiddenParams[] = {
    {0, "name"},
    {0, "id"},
    {OX_NODE_CAMERA | OX_NODE_LIGHT | OX_NODE_SHAPE, "matrix"},
    {OX_NODE_CAMERA, "position"},
    {OX_NODE_CAMERA, "up"},
    {OX_NODE_CAMERA, "look_at"},
    {OX_NODE_OPERATOR, "enable"},
    {OX_NODE_OPERATOR, "selection"},
    {OX_NODE_OPERATOR, "inputs"},
};

// Matches the row's mask against the entry type and then the exact name. For example, position is
// hidden on a camera but not on a light, whereas name is hidden everywhere because its row has
// mask 0.
bool IsBuiltinHidden(Int32 entryType, OtString name) {
  for (const HiddenParam& row : kHiddenParams)
    if ((row.entryTypes == 0 || (row.entryTypes & entryType)) && name == OtString(row.name)) return true;
  return false;
}

bool IsNumericType(Int32 type) { return type == OX_TYPE_BYTE || type == OX_TYPE_INT || type == OX_TYPE_UINT; }

}  // namespace

// Makes a readable label from an identifier: base_color becomes "Base color". Only the first
// letter is raised, and an empty name stays empty. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
std::string CapitalisedParamName(const C4DOxParam& param) {
  std::string text = param.name.str();
  for (char& c : text)
    if (c == '_') c = ' ';
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// ---- records ----

TranslatorUtilEntry::TranslatorUtilEntry()
    : params(std::make_unique<C4DOxParamSet>()), outputs(std::make_unique<C4DOxParamSet>()) {}

// A null name becomes an empty one. Both sets exist from construction on, which is why the methods
// below use them without null checks.
TranslatorUtilEntry::TranslatorUtilEntry(const char* entryName)
    : params(std::make_unique<C4DOxParamSet>(entryName ? entryName : "")),
      outputs(std::make_unique<C4DOxParamSet>(entryName ? entryName : "")) {}

// Delegates to the default constructor first, since Assign copies into sets that must already
// exist.
TranslatorUtilEntry::TranslatorUtilEntry(const TranslatorUtilEntry& other) : TranslatorUtilEntry() { other.Assign(*this); }

TranslatorUtilEntry& TranslatorUtilEntry::operator=(const TranslatorUtilEntry& other) {
  other.Assign(*this);
  return *this;
}

TranslatorUtilEntry::~TranslatorUtilEntry() = default;

void TranslatorUtilEntry::Clear() {
  params->ClearParams();
  outputs->ClearParams();
  components.clear();
}

void TranslatorUtilEntry::Assign(TranslatorUtilEntry& target) const {
  // Copying a set onto itself is avoided here, which also covers self-assignment through
  // operator=.
  if (&target == this) return;
  target.built = built;
  target.params->CopyFrom(*params);
  target.outputs->CopyFrom(*outputs);
  target.components = components;
}

// Adds the other record's contents to this one and leaves the other untouched: parameters are
// cloned because the receiving set takes ownership. For components, an id already present here
// keeps its current value, as emplace does not overwrite. The built flag is not changed.
void TranslatorUtilEntry::Merge(const TranslatorUtilEntry* other) {
  if (!other || other == this) return;
  for (const C4DOxParam* param : other->params->GetParams()) params->AddParam(param->Clone());
  for (const C4DOxParam* param : other->outputs->GetParams()) outputs->AddParam(param->Clone());
  params->MergeCustomNames(*other->params);
  outputs->MergeCustomNames(*other->outputs);
  for (const auto& [id, component] : other->components) components.emplace(id, component);
}

// ---- the util ----

TranslatorUtil::TranslatorUtil() {
  std::lock_guard lock(UtilListMutex());
  UtilList().push_back(this);
}

// The util leaves the list before its records go, and the list's lock is released before its own
// mutex is taken, so the two are not held together. Unlike ClearEntries, this destroys the
// records, so pointers obtained from them must not outlive the util.
TranslatorUtil::~TranslatorUtil() {
  {
    std::lock_guard lock(UtilListMutex());
    auto& list = UtilList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  std::lock_guard lock(mutex);
  // Its records go with it.
  if (!table.empty()) entryTableClearings.fetch_add(1);
  table.clear();
}

// Takes the util out of the list early. Calling it twice, or destroying the util afterwards, is
// harmless because erasing an absent pointer changes nothing.
void TranslatorUtil::Unlist() {
  std::lock_guard lock(UtilListMutex());
  auto& list = UtilList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Returns a copy, so the caller can loop without holding the list lock. The copy does not keep the
// utils alive.
std::vector<TranslatorUtil*> AllTranslatorUtils() {
  std::lock_guard lock(UtilListMutex());
  return UtilList();
}

// Returns null only for a null or empty name; otherwise a record exists afterwards, even an empty
// one for a name the renderer does not know. Since built stays false in that case, a later call
// with build set looks the entry up again. The pointer stays good while the table grows, because
// the table holds the record through a unique_ptr.
TranslatorUtilEntry* TranslatorUtil::GetEntryRecord(const char* entryName, bool build) {
  if (!entryName || !*entryName) return nullptr;
  std::lock_guard lock(GetEntryMutex());
  TranslatorUtilEntryTable& entries = GetEntryTable();
  auto& slot = entries[EntryKey(entryName)];
  if (!slot) slot = std::make_unique<TranslatorUtilEntry>(entryName);
  if (build && !slot->built) BuildEntryRecord(entryName, *slot);
  return slot.get();
}

C4DOxParamSet* TranslatorUtil::GetEntryParameters(const char* entryName) { return GetEntryParameters(entryName, true); }

C4DOxParamSet* TranslatorUtil::GetEntryParameters(const char* entryName, bool build) {
  TranslatorUtilEntry* record = GetEntryRecord(entryName, build);
  return record ? record->params.get() : nullptr;
}

C4DOxParamSet* TranslatorUtil::GetEntryOutputs(const char* entryName, bool build) {
  TranslatorUtilEntry* record = GetEntryRecord(entryName, build);
  return record ? record->outputs.get() : nullptr;
}

std::string TranslatorUtil::GetOutputParameterName(const char* entryName, Int32 id, bool output) {
  // Ids below 10 stand for component codes rather than hashed ids, so id 3 gives the suffix of
  // component 3 without touching a record.
  if (output && id < 10) return GetComponentSuffix(id);
  TranslatorUtilEntry* record = GetEntryRecord(entryName, true);
  if (!record) return {};
  if (output) {
    if (const C4DOxParam* param = record->outputs->GetParam(id)) return param->name.str();
    // An id that matches no whole output may be one of its components, whose stored name already
    // has the form output.suffix.
    auto component = record->components.find(id);
    return component != record->components.end() ? component->second.name : std::string();
  }
  const C4DOxParam* param = record->params->GetParam(id);
  return param ? param->name.str() : std::string();
}

// Looks the record up without building it, so a parameter can be added before the renderer's entry
// is read; a later build then adds to the same record. A null parameter is ignored.
void TranslatorUtil::AddEntryParameter(const char* entryName, std::unique_ptr<C4DOxParam> param, bool output) {
  TranslatorUtilEntry* record = GetEntryRecord(entryName, false);
  if (!record || !param) return;
  std::lock_guard lock(GetEntryMutex());
  (output ? record->outputs : record->params)->AddParam(std::move(param));
}

// Gathers the names first, so no record is built from inside the registry's iteration. The session
// opened here spans the whole loop, with each BuildEntryRecord call opening its own within it.
void TranslatorUtil::BuildAllEntries(const AbstractOxNodeEntries& registry) {
  RendererSessionScope session;
  std::vector<std::string> names;
  registry.ForEach([&](const NodeEntryInfo* info) { names.push_back(info->name); });
  for (const std::string& name : names) GetEntryRecord(name.c_str(), true);
  builtAll = true;
}

// A type of -1 means take it from the entry, and without an entry it becomes undefined. Passing a
// type explicitly allows a descriptor without an entry. Integer, float and vector types get
// numeric properties with wide default limits; arrays and the remaining types get none here.
std::unique_ptr<C4DOxParam> TranslatorUtil::CreateParameterDescriptor(const OtParamEntry* entry, Int32 type) {
  if (type == -1) type = entry ? OxParamGetType(entry) : OX_TYPE_UNDEFINED;
  std::unique_ptr<C4DOxParam> param;
  if (type == OX_TYPE_ARRAY) {
    param = std::make_unique<C4DOxParamArray>();
  } else {
    param = std::make_unique<C4DOxParam>();
    if (IsNumericType(type)) {
      auto properties = std::make_unique<IntGuiProperties>();
      properties->minimum = properties->sliderMinimum = INT32_MIN;
      properties->maximum = properties->sliderMaximum = INT32_MAX;
      properties->step = 1;
      param->guiProperties = std::move(properties);
    } else if (type == OX_TYPE_FLOAT || type == OX_TYPE_VECTOR || type == OX_TYPE_VECTOR2) {
      auto properties = std::make_unique<FloatGuiProperties>();
      properties->minimum = properties->sliderMinimum = -kNoFloatLimit;
      properties->maximum = properties->sliderMaximum = kNoFloatLimit;
      properties->step = 0.01;
      properties->unit = DESC_UNIT_FLOAT;
      param->guiProperties = std::move(properties);
    }
  }
  param->type = type;
  return param;
}

// Fills the record in three passes: parameters, outputs with their components, then custom names
// from the entry's metadata. It does not clear what is already in the record. The caller is
// expected to hold the entry mutex, as GetEntryRecord does.
void TranslatorUtil::BuildEntryRecord(const char* entryName, TranslatorUtilEntry& record) {
  if (!entryName || !*entryName) return;
  RendererSessionScope session;
  const OtNodeEntry* entry = OxNodeEntryLookUp(OtString(entryName));
  // Leaves built false, so the entry can still be read later if it becomes known to the renderer.
  if (!entry) return;

  OtParamIterator* iterator = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(iterator)) {
    const OtParamEntry* paramEntry = OxParamIteratorGetNext(iterator);
    // Leaves the loop instead of returning, so the iterator is still destroyed below.
    if (!paramEntry) break;
    std::unique_ptr<C4DOxParam> param = CreateParameterDescriptor(paramEntry, -1);
    if (!param) {
      LogWarning("Failed to create parameter of %s.%s (%s)", entryName, OxParamGetName(paramEntry).c_str(),
                 OxParamGetTypeName(OxParamGetType(paramEntry)));
      continue;
    }
    FillParameterDescriptor(*param, entry, paramEntry, false);
    record.params->AddParam(std::move(param));
  }
  OxParamIteratorDestroy(iterator);

  const int outputCount = OxNodeEntryGetNumOutputs(entry);
  for (int index = 0; index < outputCount; ++index) {
    const OtParamEntry* outputEntry = OxNodeEntryGetOutput(entry, index);
    std::unique_ptr<C4DOxParam> output = outputEntry ? CreateParameterDescriptor(outputEntry, -1) : nullptr;
    if (!output) {
      LogWarning("Failed to create output parameter of %s.%s (%s)", entryName,
                 outputEntry ? OxParamGetName(outputEntry).c_str() : "",
                 outputEntry ? OxParamGetTypeName(OxParamGetType(outputEntry)) : "UNKNOWN");
      continue;
    }
    // Must come before the components, whose names and ids are derived from the output's name,
    // fullName and hostId.
    FillParameterDescriptor(*output, entry, outputEntry, true);
    Int32 componentCodes[4];
    GetParamComponents(output.get(), componentCodes);
    for (Int32 code : componentCodes) {
      // A negative code ends the list when the output has fewer than four components.
      if (code < 0) break;
      TranslatorOutputComponent component;
      component.name = output->name.str() + "." + GetComponentSuffix(code);
      // Hashes the full name, while the component's readable name uses the short one. The hash is
      // also the key by which GetOutputParameterName finds the component.
      component.hostId = ParamIdHash(output->fullName + "." + GetComponentSuffix(code));
      component.outputId = output->hostId;
      record.components[component.hostId] = component;
    }
    // Comes last because the move leaves output null.
    record.outputs->AddParam(std::move(output));
  }

  static const MetaKey kCustomNames{"c4d_custom_param_names", "c4d.custom_param_names"};
  OtString customNames;
  // The empty parameter name asks for metadata of the entry itself. The value is a comma-separated
  // list of id:name items, so "12:Weight,15:Tint" names parameter 12 Weight and parameter 15 Tint.
  if (GetMetaStr(entry, OtString(), kCustomNames, customNames) && !customNames.empty()) {
    std::vector<std::string> items;
    SplitByChar(customNames.c_str(), ',', items);
    for (const std::string& item : items) {
      const std::size_t colon = item.find(':');
      if (colon == std::string::npos) continue;
      // A custom-name id must be a decimal 32-bit number; anything else is skipped.
      const std::string idText = item.substr(0, colon);
      char* end = nullptr;
      // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
      // otherwise reject a good id.
      errno = 0;
      const long long id = std::strtoll(idText.c_str(), &end, 10);
      if (end == idText.c_str() || errno == ERANGE || id < INT32_MIN || id > INT32_MAX) {
        LogWarning("Ignoring custom parameter name '%s' of %s: the id is not a 32-bit number", item.c_str(),
                   entryName);
        continue;
      }
      // The split is at the first colon, so a name may contain further ones: "12:a:b" gives the
      // name a:b.
      record.params->SetParamName(static_cast<Int32>(id), item.substr(colon + 1));
    }
  }
  // Set only after everything is read, so an early return above does not mark the record as built.
  record.built = true;
}

// Applies metadata to a descriptor whose name, type and entry type are already set, since the
// choices below depend on them. Absent keys fall back to defaults: visible in tag and exportable
// are true, main port and port visibility are false.
void TranslatorUtil::ReadParameterMetadata(const OtNodeEntry* entry, C4DOxParam& param, bool output) {
  static const OtString kLabel1("c4d_label"), kLabel2("c4d.label"), kLabel3("label");
  static const MetaKey kPortVisible{"c4d_port_visible_on_new_node", "c4d.port_visible_on_new_node"};
  static const MetaKey kVisible{"c4d_visible", "c4d.gui_visible"};
  static const MetaKey kVisibleInTag{"c4d_visible_in_tag", "c4d.tag_visible"};
  static const MetaKey kExportable{"c4d_exportable", "c4d.exportable"};
  static const OtString kWidget("widget"), kC4dWidget("c4d_widget"), kGuiType("c4d.gui_type"), kUnits("units");
  static const MetaKey kFileExtension{"c4d_file_extension", "c4d.file_extension"};
  static const OtString kExtensions("extensions"), kLinkable("linkable");
  static const MetaKey kMaterialLinkContext{"c4d_material_link_context", "c4d.material_link_context"};
  static const OtString kArrayType("c4d_array_type"), kArrayTypeDotted("c4d.array_type");
  static const MetaKey kMainPort{"c4d_main_port", "c4d.main_port"};
  static const OtString kNoColorTransform("c4d_no_color_transform");
  static const OtString kPresets("c4d_presets"), kPresetCallback("c4d_preset_callback");

  const OtString name = param.name;
  OtString text;
  // The search stops at the first label key present, even if its text is empty, in which case the
  // label is left as it was.
  if (OxMetaDataGetStr(entry, name, kLabel1, &text) || OxMetaDataGetStr(entry, name, kLabel2, &text) ||
      OxMetaDataGetStr(entry, name, kLabel3, &text)) {
    if (!text.empty()) param.label = text.str();
  }
  bool flag = false;
  param.portVisibleOnNewNode = GetMetaBool(entry, name, kPortVisible, flag) && flag;
  // Outputs take just the label and port visibility; the settings below concern input parameters.
  if (output) return;

  param.visible = !IsBuiltinHidden(param.entryType, name);
  // An explicit visibility key wins over the built-in hidden list in both directions. The null
  // widget is looked at only when that key is absent, and it can only hide.
  if (GetMetaBool(entry, name, kVisible, flag)) {
    param.visible = flag;
  } else if (OxMetaDataGetStr(entry, name, kWidget, &text) && text == OtString("null")) {
    param.visible = false;
  }
  param.visibleInTag = GetMetaBool(entry, name, kVisibleInTag, flag) ? flag : true;
  param.exportable = GetMetaBool(entry, name, kExportable, flag) ? flag : true;

  param.guiKind = PARAM_GUI_NONE;
  if (OxMetaDataGetStr(entry, name, kC4dWidget, &text)) param.guiKind = C4DOxParam::ParseParamGuiKind(text);
  int number = 0;
  // A numeric GUI type has the last word among the widget keys. Without it, a recognised generic
  // widget that suits the parameter's type replaces the kind read from c4d_widget, and an
  // unrecognised one leaves it alone.
  if (OxMetaDataGetInt(entry, name, kGuiType, &number)) {
    param.guiKind = number;
  } else if (OxMetaDataGetStr(entry, name, kWidget, &text)) {
    const std::string word = text.str();
    const bool popup = word == "popup" || word == "mapper" || word == "comboBox" || word == "combobox";
    if (param.type == OX_TYPE_STRING && word == "filename") {
      param.guiKind = PARAM_GUI_FILENAME;
    } else if ((IsNumericType(param.type) || param.type == OX_TYPE_FLOAT) &&
               (word == "boolean" || word == "checkBox" || word == "checkbox")) {
      param.guiKind = PARAM_GUI_CHECKBOX;
    } else if ((IsNumericType(param.type) || param.type == OX_TYPE_STRING) && popup) {
      param.guiKind = PARAM_GUI_COMBOBOX;
    }
  }
  // Units are read after the widgets and override them for float and vector types: a float with a
  // checkbox widget and units of meter ends up as PARAM_GUI_METER.
  if ((param.type == OX_TYPE_FLOAT || param.type == OX_TYPE_VECTOR || param.type == OX_TYPE_VECTOR2) &&
      OxMetaDataGetStr(entry, name, kUnits, &text)) {
    const std::string units = text.str();
    if (units == "meter") param.guiKind = PARAM_GUI_METER;
    else if (units == "degree") param.guiKind = PARAM_GUI_DEGREE;
    else if (units == "radian") param.guiKind = PARAM_GUI_RADIAN;
    else if (units == "percent") param.guiKind = PARAM_GUI_PERCENT;
  }
  // A save path names the image without its extension: the entry's own goes after it.
  if (param.guiKind == PARAM_GUI_SAVEPATH && GetMetaStr(entry, name, kFileExtension, text) && !text.empty()) {
    param.fileExtension = text.str();
    param.savePathSuffix = "." + param.fileExtension;
  }
  if (param.type == OX_TYPE_STRING)
    param.fileExtensions = OxMetaDataGetStr(entry, name, kExtensions, &text) ? text.str() : std::string();

  param.linkable = false;
  param.linkableSet = false;
  if (OxMetaDataGetBool(entry, name, kLinkable, &flag)) {
    param.linkable = flag;
    // Tells an explicit false apart from a missing key, which linkable alone cannot do.
    param.linkableSet = true;
  }
  param.materialLinkContext = GetMetaInt(entry, name, kMaterialLinkContext, number) ? number : 0;
  if (auto* array = dynamic_cast<C4DOxParamArray*>(&param)) {
    array->arrayLayout = PARAM_LAYOUT_STANDARD;
    // The string key is preferred; the dotted key holds the layout as a number and is read only
    // when the string is absent.
    if (OxMetaDataGetStr(entry, name, kArrayType, &text))
      array->arrayLayout = C4DOxParam::ParseParamLayoutKind(text);
    else if (OxMetaDataGetInt(entry, name, kArrayTypeDotted, &number))
      array->arrayLayout = number;
  }
  param.mainPort = GetMetaBool(entry, name, kMainPort, flag) && flag;
  param.noColorTransform = OxMetaDataGetBool(entry, name, kNoColorTransform, &flag) && flag;

  // Depends on guiKind being settled above. The extension is made only for a non-empty preset
  // list, and a missing callback is passed as null.
  if (param.guiKind == PARAM_GUI_PRESET && OxMetaDataGetStr(entry, name, kPresets, &text) && !text.empty()) {
    OtString callback;
    const bool hasCallback = OxMetaDataGetStr(entry, name, kPresetCallback, &callback);
    param.extension = std::make_unique<C4DOxParamPresetPopupExtension>(
        param.fullName.c_str(), param.type, text.c_str(), hasCallback ? callback.c_str() : nullptr);
  }
}

// Needs a visible parameter with a host data type of zero or more, and accepts null by returning
// false. The exportable flag is not tested here but in IsParameterShown.
bool TranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  return param && param->visible && param->hostDataType >= 0;
}

bool TranslatorUtil::IsParameterShown(const C4DOxParam* param) const {
  return param && param->exportable && IsParameterExported(param);
}

// By default no port counts as connected, so IsParameterConnected is false here for any parameter.
bool TranslatorUtil::IsConnectedPortId(Int32) const { return false; }

bool TranslatorUtil::IsParameterConnected(const C4DOxParam* param) const {
  return param && IsConnectedPortId(param->hostId);
}

void TranslatorUtil::ClearEntries() {
  // Under the table's mutex, so that no record goes while another thread builds one. Callers
  // may still hold records (GetEntryParameters hands out plain pointers): they stay alive,
  // retired, for the process's life.
  static std::mutex retiredMutex;
  static std::vector<std::unique_ptr<TranslatorUtilEntry>> retired;
  std::lock_guard lock(GetEntryMutex());
  // The retired list is one for the whole process, so it has its own mutex, taken after the
  // table's.
  std::lock_guard retiring(retiredMutex);
  for (auto& [key, entry] : GetEntryTable())
    if (entry) retired.push_back(std::move(entry));
  GetEntryTable().clear();
  // A caller that remembers the count from EntryTableClearings can tell by a changed value that
  // records it looked up earlier may have left their table.
  entryTableClearings.fetch_add(1);
}

std::uint64_t TranslatorUtil::EntryTableClearings() { return entryTableClearings.load(); }

// Narrows the base rule for tags: a parameter whose metadata turns off visibility in tags is left
// out even when it is otherwise visible.
bool TagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  return TranslatorUtil::IsParameterExported(param) && param->visibleInTag;
}

void TagTranslatorUtil::SetTagDefaults(BaseContainer*) {}
void TagTranslatorUtil::SetTagDefaults2(BaseContainer*) {}
// Ignores the object and applies SetTagDefaults2 to the container, which in this class writes
// nothing.
void TagTranslatorUtil::InitObjectDefaults(BaseContainer* container, BaseObject*) { SetTagDefaults2(container); }

// Made on the first call and owned by the function, so callers must not delete it.
TranslatorUtil* SharedTranslatorUtil() {
  static TranslatorUtil util;
  return &util;
}

TagTranslatorUtil* SharedTagTranslatorUtil() {
  static TagTranslatorUtil util;
  return &util;
}
