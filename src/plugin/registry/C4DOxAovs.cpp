/*
 * Fills and refreshes the AOV registry. Build opens a renderer session, takes in the AOVs of the
 * renderer core, then those that shader parameters declare, and marks both persistent.
 * RebuildIndex drops everything else and registers the document's tags and objects again, in that
 * order. New records go through AddAov, which replaces an existing entry of the same id, so the
 * registering methods look an id up first where an earlier record must survive. Entries are keyed
 * by the hash of the AOV name and guarded by one mutex.
 */
#include "plugin/registry/C4DOxAovs.h"

#include <string_view>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/AovNames.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Renderer AOVs the host side never offers.
constexpr std::string_view kSkippedAovs[] = {"A", "AA_offset", "ZBack", "RGBA_denoise"};
// AOVs without GPU support, marked with a trailing "*".
constexpr std::string_view kCpuOnlyAovs[] = {"volume",          "volume_opacity", "volume_Z",
                                             "volume_albedo",   "volume_direct",  "volume_indirect",
                                             "Pref",            "motionvector",   AovNames::kShadowMatte};

// The array is taken by reference so that its length is deduced and tables can grow without a
// separate count.
template <std::size_t N>
bool IsOneOf(std::string_view name, const std::string_view (&names)[N]) {
  for (std::string_view candidate : names)
    if (candidate == name) return true;
  return false;
}

// Pointer and node AOVs carry no pixels the host can show.
bool IsSkippedType(uint8_t type) { return type == OX_TYPE_POINTER || type == OX_TYPE_NODE; }

}  // namespace

C4DOxAovs* C4DOxAovs::GetInstance(bool build) { return Instance<C4DOxAovs>(build); }

NodeEntryInfo* C4DOxAovs::CreateInfo(const char* name) { return new C4DOxAovInfo(name); }

// Null stands for "no special filter" and AddAov stores it as an empty string; types other than
// RGB and RGBA, such as float, get the closest filter.
const char* C4DOxAovs::DefaultFilter(uint8_t type) {
  return type == OX_TYPE_RGB || type == OX_TYPE_RGBA ? nullptr : EntryNames::kClosestFilter;
}

C4DOxAovInfo* C4DOxAovs::AddAov(const char* name, uint8_t type, bool persistent, const char* filter) {
  auto info = std::make_unique<C4DOxAovInfo>(name ? name : "");
  // A null name is filed under id 0, the id that Contains looks up for a null name.
  if (!name) info->id = 0;
  info->type = type;
  info->persistent = persistent;
  info->filter = filter ? filter : "";
  // The raw pointer is taken before ownership moves into the registry, since info must not be read
  // after the move.
  C4DOxAovInfo* record = info.get();
  // Build calls this while already holding the lock, so the mutex has to allow the same thread to
  // lock it again.
  std::lock_guard lock(mutex);
  StoreLocked(std::move(info), record->id);
  return record;
}

C4DOxAovInfo* C4DOxAovs::AddAov(const char* name, uint8_t type, bool persistent) {
  return AddAov(name, type, persistent, DefaultFilter(type));
}

// Leaves type untouched when nothing is registered, so callers must check the result before
// reading it.
bool C4DOxAovs::TryGetAovType(Int32 id, uint8_t& type) const {
  std::lock_guard lock(mutex);
  const auto it = entries.find(id);
  if (it == entries.end() || !it->second) return false;
  type = static_cast<const C4DOxAovInfo*>(it->second.get())->type;
  return true;
}

// A caller that must tell a missing AOV from a type whose value is 0 needs TryGetAovType.
uint8_t C4DOxAovs::GetAovType(Int32 id) const {
  uint8_t type = 0;
  return TryGetAovType(id, type) ? type : 0;
}

bool C4DOxAovs::Contains(Int32 id) const { return Find(id) != nullptr; }

bool C4DOxAovs::Contains(const char* name) const { return Contains(name ? ParamIdHash(name) : 0); }

bool C4DOxAovs::LessByName(const C4DOxAovInfo& a, const C4DOxAovInfo& b) { return a.name < b.name; }

void C4DOxAovs::Build() {
  std::lock_guard lock(mutex);
  RendererLogSettings settings;
  settings.consoleCallback = true;
  settings.logMask = 4;
  // The session has to be open before the universe iterators are created and stays open until the
  // shaders and build callbacks are done.
  BeginRendererSession(0, true, true, &settings);

  OtAOVIterator* aovs = OxUniverseGetAOVIterator(nullptr);
  while (!OxAOVIteratorFinished(aovs)) {
    OtString name;
    OtString expression;
    uint8_t type = 0;
    // A failed read ends the loop rather than the method, so the iterator is still destroyed and
    // the shader AOVs still get registered.
    if (!OxAOVIteratorGetNext(aovs, &name, &type, &expression)) break;
    const std::string aovName = OtStringToStdString(name);
    if (IsOneOf(aovName, kSkippedAovs) || IsSkippedType(type)) continue;
    C4DOxAovInfo* info = AddAov(aovName.c_str(), type, true);
    // Only the label changes, so "volume" is shown as "volume*" but is still found under the id of
    // "volume".
    if (aovName == AovNames::kBeauty)
      info->SetLabel(AovNames::kBeautyObject);
    else if (IsOneOf(aovName, kCpuOnlyAovs))
      info->label = std::string(info->GetDisplayName()) + "*";
    if (OxOtStringLength(expression) > 0) {
      info->hasExpression = true;
      info->expression = expression.str();
    }
  }
  OxAOVIteratorDestroy(aovs);

  // Runs after the core AOVs so that a shader declaring one of them attaches to the existing
  // record; the other way round, AddAov would replace the record and lose its shader ids.
  RegisterShaderAovs();
  RunBuildCallbacks();
  EndRendererSession();
  // Comes last so that the list can include what the shaders and callbacks added.
  UpdateChoiceList();
}

// Finds AOVs through string parameters that start with "aov_" and carry integer "aov.type"
// metadata. The name is the first non-empty one of the "default" metadata, the parameter's default
// value and the parameter name without its prefix, so "aov_diffuse" with neither default gives
// "diffuse".
void C4DOxAovs::RegisterShaderAovs() {
  static const OtString kAovTypeKey("aov.type");
  static const OtString kDefaultKey("default");
  OtNodeEntryIterator* shaders = OxUniverseGetNodeEntryIterator(OX_NODE_SHADER);
  while (!OxNodeEntryIteratorFinished(shaders)) {
    const OtNodeEntry* entry = OxNodeEntryIteratorGetNext(shaders);
    if (!entry) continue;
    const OtString entryName = OxNodeEntryGetName(entry);
    const Int32 entryId = entryName.IsNull() ? 0 : ParamIdHash(entryName.c_str());
    OtParamIterator* params = OxNodeEntryGetParamIterator(entry);
    while (!OxParamIteratorFinished(params)) {
      const OtParamEntry* param = OxParamIteratorGetNext(params);
      if (!param || OxParamGetType(param) != OX_TYPE_STRING) continue;
      const std::string paramName = OtStringToStdString(OxParamGetName(param));
      if (paramName.compare(0, 4, "aov_") != 0) continue;
      int aovType = 0;
      if (!OxMetaDataGetInt(entry, OxParamGetName(param), kAovTypeKey, &aovType)) continue;

      std::string aovName;
      OtString declared;
      if (OxMetaDataGetStr(entry, OxParamGetName(param), kDefaultKey, &declared)) aovName = OtStringToStdString(declared);
      if (aovName.empty())
        if (const OtParamValue* value = OxParamGetDefault(param)) aovName = OtStringToStdString(value->STR);
      if (aovName.empty()) aovName = paramName.substr(4);

      const Int32 aovId = ParamIdHash(aovName);
      auto* info = static_cast<C4DOxAovInfo*>(Find(aovId));
      // The declared type is used only for a new record; an AOV already known keeps its type and
      // just gains this shader's id.
      if (!info) info = AddAov(aovName.c_str(), static_cast<uint8_t>(aovType), true);
      info->shaderEntryIds.push_back(entryId);
    }
    OxParamIteratorDestroy(params);
  }
  OxNodeEntryIteratorDestroy(shaders);
}

void C4DOxAovs::RegisterTagAovs(BaseDocument* doc) {
  if (!doc) return;
  GetInstance(true);
  TagArray tags;
  CollectTagsOfTypes(doc, tags, kOstrelCustomAovTagId, kOstrelObjectMaskTagId, kOstrelObjectMaskTagId);
  for (BaseTag* tag : tags) {
    // Whole names: cut to 63 bytes here, a longer tag AOV was registered under another name than its output's.
    const std::string name = StringToStdString(GetTagAovName(tag));
    // The first registration wins: a tag naming a renderer AOV, or repeating another tag's name,
    // must not replace the existing record.
    if (name.empty() || Contains(ParamIdHash(name))) continue;
    // The two kinds of tag keep their type choice under different settings, and GetTagAovType
    // needs the tag type to read the index correctly.
    const Int32 indexId = tag->GetType() == kOstrelCustomAovTagId ? Int32(CUSTOM_AOV_TYPE) : Int32(OBJECT_MASK_TYPE);
    const Int32 type = GetTagAovType(tag->GetDataInstance()->GetInt32(indexId), tag->GetType());
    // The explicit null leaves the filter empty even for a float AOV, unlike the three-argument
    // overload used for AOV objects.
    AddAov(name.c_str(), static_cast<uint8_t>(type), false, nullptr);
  }
}

void C4DOxAovs::RegisterDocumentAovs(BaseDocument* doc) {
  if (!doc) return;
  GetInstance(true);
  ObjectArray objects;
  CollectObjectsOfType(objects, kOstrelAovObjectId, true, doc);
  for (BaseObject* object : objects) {
    // Whole names: cut to 127 bytes here, a longer AOV object lost its type to the output named in full.
    const std::string name = NormalizeAovName(StringToStdString(object->GetName()).c_str());
    if (name.empty() || Contains(ParamIdHash(name))) continue;
    const BaseContainer* data = object->GetDataInstance();
    // The low byte of the setting: an unset -1 becomes 255.
    const auto type = static_cast<uint8_t>(data->GetInt32(AOV_OBJECT_TYPE, -1) & 0xFF);
    // With the type unset, 255 is neither RGB nor RGBA, so the record gets the closest filter.
    C4DOxAovInfo* info = AddAov(name.c_str(), type, false);
    const String expression = data->GetString(AOV_OBJECT_EXPRESSION);
    info->hasExpression = !expression.IsEmpty();
    info->expression = info->hasExpression ? StringToStdString(expression) : std::string();
  }
}

// Render threads can read between the removal and the registrations below, since the lock is
// released in between; they then find the document's AOVs missing for a moment.
void C4DOxAovs::RebuildIndex(BaseDocument* doc) {
  GetInstance(true);
  {
    std::lock_guard lock(mutex);
    for (auto it = entries.begin(); it != entries.end();) {
      const auto* info = static_cast<const C4DOxAovInfo*>(it->second.get());
      if (info && info->persistent) {
        ++it;
        continue;
      }
      // Render threads may still hold the record: retire it until the next reset.
      if (it->second) replaced.push_back(std::move(it->second));
      // Erasing returns the next valid iterator, which is why the loop header does not advance;
      // empty slots are dropped here too.
      it = entries.erase(it);
    }
  }
  // Tags go first, so when a tag and an AOV object share a name the tag's type is kept and the
  // object's type and expression are not registered.
  RegisterTagAovs(doc);
  RegisterDocumentAovs(doc);
}
