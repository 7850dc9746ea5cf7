#include "plugin/shadernodes/OstrelShaderGvOperator.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "c4d_memory.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

const char* const kNoteStandard =
    "There's no guarantee that the look is preserved in all cases. For example the standard_surface shader is now "
    "automatically energy conserving, uses Fresnel reflectivity based on the specular IOR, the Backmann microfacet "
    "distribution is not supported any more, etc.";
const char* const kNoteHair =
    "It is not possible to directly map hair shader parameters to standard_hair, due to the very different shading "
    "models. The specular, specular2 and transmission colors are still separately controllable, but are now "
    "automatically energy conserving using Fresnel and need to be made brighter to get a similar look. The diffuse "
    "component needs to be made brighter to match the hair shader.";
const char* const kNoteSkin =
    "There's no guarantee that the look is preserved. The standard_surface shader has a SSS profile that can both "
    "preserve detail and give a long falloff, instead of the multiple layer skin controls.";

// The fixed values written after every shader's defaults, in this order.
struct FixedDefault {
  Int32 id;
  GeData value;
};

const std::vector<FixedDefault>& FixedDefaults() {
  static const std::vector<FixedDefault> rows = {
      {13000, GeData(Vector(0.0))},
      {13001, GeData(Vector(1.0))},
      {ParamIds::kStandardSssRadius, GeData(Vector(10.0))},
      {410634883, GeData(true)},            // standard.uniform_sss_radius
      {ParamIds::kStandardSurfaceSubsurfaceRadius, GeData(Vector(10.0))},
      {ParamIds::kStandardSurfaceUniformSssRadius, GeData(true)},
      {ParamIds::kStandardSurfaceMaterialType, GeData(Int32(1))},
      {ParamIds::kStandardSurfaceSssPresets, GeData(Int32(0))},
      {ParamIds::kOpenPbrSurfaceMaterialType, GeData(Int32(1))},
      {ParamIds::kOpenPbrSurfaceMetalPresets, GeData(Int32(0))},
      {ParamIds::kOpenPbrSurfaceSubsurfacePresets, GeData(Int32(0))},
      {922439192, GeData(true)},            // noise.uniform_scale
      {1261035337, GeData(true)},           // cell_noise.uniform_scale
      {1936725447, GeData(true)},           // triplanar.uniform_scale
      {ParamIds::kUvTransformScaleFrame, GeData(Vector(1.0))},
      {959914880, GeData(true)},            // uv_transform.uniform_scale
      {1119996931, GeData(true)},           // image.uniform_scale
      {ParamIds::kImageTimingEnable, GeData(false)},
      {ParamIds::kImageTimingMode, GeData(Int32(0))},
      {ParamIds::kImageTimingTiming, GeData(Int32(1))},
      {ParamIds::kImageTimingFrom, GeData(Int32(0))},
      {ParamIds::kImageTimingTo, GeData(Int32(0))},
      {ParamIds::kImageTimingFps, GeData(Float(30.0))},
      {ParamIds::kImageTimingRangefrom, GeData(BaseTime(0, 30))},
      {ParamIds::kImageTimingRangeto, GeData(BaseTime(150, 30))},
      {ParamIds::kImageTimingLoops, GeData(Int32(0))},
      {99887767, GeData(true)},
  };
  return rows;
}

bool IsPortConnected(GvNode* node, Int32 id) {
  const GvPort* port = node ? node->GetInPortFirstMainID(id) : nullptr;
  return port && port->IsIncomingConnected();
}

Float StoredFloat(GvNode* node, Int32 id) { return node ? node->GetOpContainerInstance()->GetFloat(id, 0.0) : 0.0; }

}  // namespace

String UpgradeNoteText(Int32 noteId) {
  switch (noteId) {
    case OSTREL_SHADER_GV_NOTE_STANDARD: return String(kNoteStandard);
    case OSTREL_SHADER_GV_NOTE_HAIR: return String(kNoteHair);
    case OSTREL_SHADER_GV_NOTE_SKIN: return String(kNoteSkin);
    default: return String();
  }
}

NodeData* OstrelShaderGvOperator::Alloc() { return NewObjClear<OstrelShaderGvOperator>(); }

// ---- identity

Int32 OstrelShaderGvOperator::GetShaderTypeId(GvNode* node) {
  return node ? node->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_GV_TYPE) : 0;
}

String OstrelShaderGvOperator::GetShaderName(GvNode* node) { return GetNodeEntryName(node); }

String OstrelShaderGvOperator::GetNodeEntryName(GvNode* node) {
  return C4DOxShaders::GetInstance(true)->GetEntryName(GetShaderTypeId(node));
}

void OstrelShaderGvOperator::IsPortParameter(GvNode* node, const DescID& id, const BaseContainer& settings, bool& isPort,
                                             Int32& portId) {
  const Int32 first = id.GetDepth() > 0 ? id[0].id : 0;
  if (first == ParamIds::kStandardSssRadius || first == ParamIds::kStandardSurfaceSubsurfaceRadius) {
    isPort = true;
    portId = first;
    return;
  }
  OstrelShaderGvOperatorData::IsPortParameter(node, id, settings, isPort, portId);
}

// ---- description and parameters

namespace {

// A node's whole description, as the build below gives it, for each combination of what the
// build reads from the node: its operator, entry and record, its connected ports, whether it
// keeps an image preview, whether its type is shown and the type choices. Nodes of one kind
// share it (a copy of a description shares its parameters' settings until one changes); each
// thread keeps its own, as browsing one writes its handles.
struct WholeDescription {
  struct Key {
    Int32 operatorId = 0;
    const C4DOxShaderInfo* info = nullptr;
    std::string entry;
    std::string helpUrl;
    const TranslatorUtilEntry* record = nullptr;
    size_t parameters = 0;
    std::set<Int32> connected;
    Int32 descriptionId = 0;
    bool preview = false;
    bool typeShown = false;
    bool operator==(const Key& other) const {
      return operatorId == other.operatorId && info == other.info && entry == other.entry && helpUrl == other.helpUrl &&
             record == other.record && parameters == other.parameters && connected == other.connected &&
             descriptionId == other.descriptionId && preview == other.preview && typeShown == other.typeShown;
    }
  };
  Key key;
  BaseContainer choices;
  std::unique_ptr<Description, void (*)(Description*)> description{nullptr, [](Description* d) { Description::Free(d); }};
};

}  // namespace

Bool OstrelShaderGvOperator::GetDDescription(const GeListNode* element, Description* description,
                                             DESCFLAGS_DESC& flags) const {
  auto* self = const_cast<OstrelShaderGvOperator*>(this);
  auto* node = static_cast<GvNode*>(const_cast<GeListNode*>(element));
  if (!node || !description) return false;
  BaseContainer* data = node->GetOpContainerInstance();
  // A whole description asked for a node that holds its defaults is the one its kind shares.
  C4DOxShaderInfo* info = data->GetBool(GV_SHADER_DEFAULTS_APPLIED) ? self->GetNodeEntryInfo(node) : nullptr;
  const bool shared = info && !info->isCustom && description->GetCount() == 0 && !description->GetSingleDescID();
  if (shared) {
    C4DOxShaders* shaders = C4DOxShaders::GetInstance(true);
    if (!shaders->GetChoices()) shaders->UpdateChoiceList();
    const BaseContainer* choices = shaders->GetChoices();
    const BaseContainer none;
    WholeDescription::Key key;
    GVShaderTranslatorUtil* util = GetTranslatorUtil();
    key.operatorId = node->GetOperatorID();
    key.info = info;
    key.entry = info->name;
    key.helpUrl = info->helpUrl;
    const C4DOxParamSet* params = util->GetEntryParameters(info->name.c_str(), true);
    key.record = util->GetEntryRecord(info->name.c_str(), false);
    key.parameters = params ? params->GetParams().size() : 0;
    {
      std::lock_guard lock(util->GetPortsMutex());
      util->CollectConnectedPorts(node);
      key.connected = util->GetConnectedPortIds();
    }
    key.preview = GetContainerCustomData(*data, OSTREL_SHADER_GV_IMAGE_PREVIEW, kOstrelImgPreviewDataType) != nullptr;
    key.typeShown = data->GetBool(OSTREL_SHADER_GV_TYPE_SHOWN);
    key.descriptionId = info->descriptionId;
    thread_local std::vector<WholeDescription> wholes;
    for (const WholeDescription& whole : wholes)
      if (whole.key == key && whole.description && whole.choices == (choices ? *choices : none)) {
        whole.description->CopyTo(description);
        flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
        return true;
      }
    if (!BuildDescription(node, description, flags)) return false;
    WholeDescription made;
    made.description.reset(Description::Alloc());
    if (made.description && description->CopyTo(made.description.get())) {
      // The build may have given the entry its description id.
      key.descriptionId = info->descriptionId;
      made.key = std::move(key);
      if (choices) made.choices = *choices;
      // Kinds of one document are few; a long-running session's stale ones go first.
      if (wholes.size() >= 64) wholes.erase(wholes.begin());
      wholes.push_back(std::move(made));
    }
    return true;
  }
  return BuildDescription(node, description, flags);
}

Bool OstrelShaderGvOperator::BuildDescription(GvNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  auto* self = const_cast<OstrelShaderGvOperator*>(this);
  if (!description->LoadDescription(node->GetOperatorID())) return false;
  OstrelShaderGvOperatorData::GetDDescription(node, description, flags);
  BaseContainer* data = node->GetOpContainerInstance();
  if (!data->GetBool(GV_SHADER_DEFAULTS_APPLIED)) self->InitDefaults(node);
  if (BaseContainer* typeSettings = description->GetParameterI(DescID(OSTREL_SHADER_GV_TYPE))) {
    C4DOxShaders* shaders = C4DOxShaders::GetInstance(true);
    if (!shaders->GetChoices()) shaders->UpdateChoiceList();
    if (const BaseContainer* choices = shaders->GetChoices(); choices && choices->GetCount() > 0)
      typeSettings->SetContainer(DESC_CYCLE, *choices);
    typeSettings->SetBool(DESC_HIDE, !data->GetBool(OSTREL_SHADER_GV_TYPE_SHOWN));
  }
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return true;
}

Bool OstrelShaderGvOperator::GetDParameter(const GeListNode* element, const DescID& id, GeData& data,
                                           DESCFLAGS_GET& flags) const {
  auto* self = const_cast<OstrelShaderGvOperator*>(this);
  auto* node = static_cast<GvNode*>(const_cast<GeListNode*>(element));
  if (node && id.GetDepth() > 1 && id[1].id > 0)
    if (const C4DOxShaderInfo* info = self->GetNodeEntryInfo(node)) {
      Int32 answered = flags;
      GetTranslatorUtil()->GetDParameter(node, id, data, answered, info->name.c_str());
      flags = DESCFLAGS_GET(answered);
    }
  return OstrelShaderGvOperatorData::GetDParameter(element, id, data, flags);
}

Bool OstrelShaderGvOperator::SetDParameter(GeListNode* element, const DescID& id, const GeData& data,
                                           DESCFLAGS_SET& flags) {
  auto* node = static_cast<GvNode*>(element);
  if (node && id.GetDepth() > 1 && id[1].id > 0)
    if (const C4DOxShaderInfo* info = GetNodeEntryInfo(node)) {
      Int32 answered = flags;
      GetTranslatorUtil()->SetDParameter(node, id, data, answered, info->name.c_str());
      flags = DESCFLAGS_SET(answered);
    }
  return OstrelShaderGvOperatorData::SetDParameter(element, id, data, flags);
}

// ---- type and defaults

void OstrelShaderGvOperator::InitDefaults(GvNode* node) {
  if (!node) return;
  BaseContainer* data = node->GetOpContainerInstance();
  InitAllShaderDefaults(node);
  data->SetInt32(OSTREL_SHADER_GV_TYPE, EntryIds::kStandardSurface);
  data->SetBool(OSTREL_SHADER_GV_TYPE_SHOWN, true);
  for (Int32 id : {OSTREL_SHADER_GV_NOTE_STANDARD, OSTREL_SHADER_GV_NOTE_HAIR, OSTREL_SHADER_GV_NOTE_SKIN})
    data->SetString(id, UpgradeNoteText(id));
  data->SetData(OSTREL_SHADER_GV_IMAGE_PREVIEW, GeData(kOstrelImgPreviewDataType, OstrelImgPreviewData()));
  OstrelShaderGvOperatorData::InitDefaults(node);
  data->SetInt32(OSTREL_SHADER_GV_APPLIED_TYPE, EntryIds::kStandardSurface);
}

void OstrelShaderGvOperator::SetShaderType(GvNode* node, Int32 typeId, bool) {
  // The request the network layer sends runs OnShaderTypeChanged; the direct call after it
  // finds the type applied and changes nothing more.
  OstrelShaderNetwork::SetGvShaderType(node, typeId, true);
  OnShaderTypeChanged(node);
}

void OstrelShaderGvOperator::InitAllShaderDefaults(GvNode* node) {
  if (node) WriteAllShaderDefaults(*node->GetOpContainerInstance(), *GetTranslatorUtil());
}

void OstrelShaderGvOperator::OnShaderTypeChanged(GvNode* node) {
  if (!node) return;
  BaseContainer* data = node->GetOpContainerInstance();
  const Int32 typeId = data->GetInt32(OSTREL_SHADER_GV_TYPE);
  if (data->GetDataPointer(OSTREL_SHADER_GV_APPLIED_TYPE) && data->GetInt32(OSTREL_SHADER_GV_APPLIED_TYPE) == typeId) return;
  InitAllShaderDefaults(node);
  data->SetInt32(OSTREL_SHADER_GV_APPLIED_TYPE, typeId);
  GvPortDescription description;
  node->GetPortDescription(GV_PORT_OUTPUT, 0, &description);
  // The input list was built from the former shader's parameters: kept, the node would go on
  // offering that shader's input ports.
  InvalidatePorts();
}

namespace {

// The values WriteAllShaderDefaults writes, as the entries' records gave them for one util
// and colour profile: every node of a document takes the same hundreds of values, so they are
// made once and taken while the records stay the same (a record is never freed, so a new one
// has a new address; a built one may still gain parameters).
struct AllShaderDefaults {
  struct Record {
    const TranslatorUtilEntry* record;
    bool built;
    size_t parameters;
    bool operator==(const Record& other) const {
      return record == other.record && built == other.built && parameters == other.parameters;
    }
  };
  const GVShaderTranslatorUtil* util = nullptr;
  const ColorProfile* profile = nullptr;
  // The shaders the records are of, and the util tables' clearings before they were read:
  // while both stay, each record is the one a lookup of its shader's name would give.
  std::vector<const NodeEntryInfo*> shaders;
  std::uint64_t clearings = 0;
  std::vector<Record> records;
  BaseContainer values;
  // Each id once in values: a node's container that holds them at the same indices then holds
  // each one first there.
  bool uniqueIds = false;
  // The ids and values of values in order, read once: values never changes, so its values
  // stay where they are.
  std::vector<std::pair<Int32, const GeData*>> entries;
};

std::vector<std::pair<Int32, const GeData*>> EntriesOf(const BaseContainer& from) {
  std::vector<std::pair<Int32, const GeData*>> entries;
  entries.reserve(static_cast<size_t>(from.GetCount()));
  for (Int i = 0; i < from.GetCount(); ++i) entries.emplace_back(from.GetIndexId(i), from.GetIndexData(i));
  return entries;
}

std::vector<AllShaderDefaults::Record> RecordsOf(GVShaderTranslatorUtil& util,
                                                 const std::vector<const NodeEntryInfo*>& shaders) {
  std::vector<AllShaderDefaults::Record> records;
  records.reserve(shaders.size());
  for (const NodeEntryInfo* shader : shaders) {
    const TranslatorUtilEntry* record = util.GetEntryRecord(shader->name.c_str(), false);
    records.push_back({record, record && record->built, record && record->params ? record->params->GetParams().size() : 0});
  }
  return records;
}

// The records as they are now, for the same records (no lookup: this runs twice for every node
// a document loads, and looking up each of some 200 names by its hash under the table's lock
// was a tenth of the load).
bool RecordsStayAsTheyWere(const std::vector<AllShaderDefaults::Record>& records) {
  return std::all_of(records.begin(), records.end(), [](const AllShaderDefaults::Record& known) {
    const TranslatorUtilEntry* record = known.record;
    return known == AllShaderDefaults::Record{record, record && record->built,
                                              record && record->params ? record->params->GetParams().size() : 0};
  });
}

std::shared_ptr<const AllShaderDefaults> AllShaderDefaultsOf(GVShaderTranslatorUtil& util,
                                                             const std::vector<const NodeEntryInfo*>& shaders) {
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const AllShaderDefaults>> made;
  const ColorProfile* profile = GetDocumentWorkingProfile(GetActiveDocument());
  const std::uint64_t clearings = TranslatorUtil::EntryTableClearings();
  {
    const std::lock_guard lock(mutex);
    for (const auto& known : made)
      if (known->util == &util && known->profile == profile && known->clearings == clearings &&
          known->shaders == shaders && RecordsStayAsTheyWere(known->records))
        return known;
  }
  const std::vector<AllShaderDefaults::Record> records = RecordsOf(util, shaders);
  {
    const std::lock_guard lock(mutex);
    for (const auto& known : made)
      if (known->util == &util && known->profile == profile && known->records == records) return known;
  }
  auto defaults = std::make_shared<AllShaderDefaults>();
  defaults->util = &util;
  defaults->profile = profile;
  defaults->shaders = shaders;
  defaults->clearings = clearings;
  BaseContainer values;
  for (const NodeEntryInfo* shader : shaders) util.SetEntryDefaults(&values, shader->name.c_str());
  for (const FixedDefault& row : FixedDefaults()) values.SetData(row.id, row.value);
  // Taken as a copy: the nodes' containers then share its values until they change them (the
  // writing may have taken writable pointers, which keep values from being shared).
  defaults->values = values;
  std::unordered_set<Int32> seen;
  defaults->uniqueIds = true;
  for (Int i = 0; i < values.GetCount() && defaults->uniqueIds; ++i) defaults->uniqueIds = seen.insert(values.GetIndexId(i)).second;
  defaults->entries = EntriesOf(std::as_const(defaults->values));
  // Writing builds records that were not yet built: the key is what they are now.
  defaults->records = RecordsOf(util, shaders);
  const std::lock_guard lock(mutex);
  std::erase_if(made, [&](const auto& known) { return known->util == &util && known->profile == profile; });
  made.push_back(defaults);
  return defaults;
}

// Sets each value of from in the container, in from's order, as one SetData each would; the
// shader links' sub-container is merged into the container's own. A plain value the container
// already holds as it is is left as it is, and so is any value it still shares with from.
// entries: from's ids and values in order (EntriesOf); uniqueIds: each id is in from once.
void MergeDefaults(BaseContainer& container, const BaseContainer& from,
                   const std::vector<std::pair<Int32, const GeData*>>& entries, bool uniqueIds) {
  if (container.GetCount() == 0) {
    // A new node's: the values in one copy, the container keeping its own id.
    const Int32 id = container.GetId();
    container = from;
    container.SetId(id);
    return;
  }
  const BaseContainer& held = container;
  // A node's container made from these defaults holds their ids at the same indices: while
  // every id so far sat at its index, none of them can come earlier, so the entry at the same
  // index is the one an id lookup would find.
  bool aligned = uniqueIds;
  const Int count = static_cast<Int>(entries.size());
  for (Int i = 0; i < count; ++i) {
    const auto [id, value] = entries[static_cast<size_t>(i)];
    if (!value) continue;
    if (id == kShaderLinkContainerId && value->GetType() == DA_CONTAINER) {
      aligned = aligned && held.GetIndexId(i) == id;
      if (!container.GetContainerInstance(id)) container.SetContainer(id, BaseContainer());
      const BaseContainer& linksFrom = *value->GetContainer();
      if (BaseContainer* links = container.GetContainerInstance(id)) MergeDefaults(*links, linksFrom, EntriesOf(linksFrom), false);
      continue;
    }
    aligned = aligned && held.GetIndexId(i) == id;
    // Read where it is: a writable pointer would keep the value apart from the shared defaults.
    const GeData* current = aligned ? held.GetIndexData(i) : held.GetDataPointer(id);
    // The very value of from, still shared: nothing to set.
    if (current == value) continue;
    // A registered data type's value is set whatever its comparison says: it may compare only
    // part of what it holds.
    if (current && value->GetType() < DA_CUSTOMDATATYPE && *current == *value) continue;
    container.SetData(id, *value);
  }
}

}  // namespace

void WriteAllShaderDefaults(BaseContainer& container, GVShaderTranslatorUtil& util) {
  C4DOxNodeEntries* entries = C4DOxNodeEntries::GetInstance(true);
  if (!util.IsAllBuilt()) util.BuildAllEntries(*entries);
  // The shaders' records first: the registry's lock is not held while the util takes its own.
  // A record lives as long as the registry (a reset or a replacement retires it), so its name
  // is read after the lock and not copied: this runs twice for every node a document loads.
  std::vector<const NodeEntryInfo*> shaders;
  entries->ForEach([&shaders](const NodeEntryInfo* info) {
    if (info->nodeType == OX_NODE_SHADER) shaders.push_back(info);
  });
  const std::shared_ptr<const AllShaderDefaults> defaults = AllShaderDefaultsOf(util, shaders);
  MergeDefaults(container, defaults->values, defaults->entries, defaults->uniqueIds);
}

// ---- helpers of the upgrade and the reactions

void RefreshImagePreviewFile(GvNode* node) {
  if (!node) return;
  BaseContainer* data = node->GetOpContainerInstance();
  auto* preview = static_cast<OstrelImgPreviewData*>(
      GetOrCreateContainerCustomData(*data, OSTREL_SHADER_GV_IMAGE_PREVIEW, kOstrelImgPreviewDataType));
  if (preview) SetImgPreviewFile(*preview, data->GetFilename(ParamIds::kImageFilename));
}

void ConvertToVColorValue(BaseContainer& container, Int32 id, Int32 typeCode) {
  OstrelVColorData value;
  switch (typeCode) {
    case OX_TYPE_RGB:
      value.mode = 1;
      value.color = container.GetVector(id);
      break;
    case OX_TYPE_VECTOR:
      value.mode = 2;
      value.color = container.GetVector(id);
      break;
    case OX_TYPE_FLOAT:
      value.mode = 2;
      value.color = Vector(container.GetFloat(id));
      break;
    default: {
      GeData fresh(kVertexColorDataTypeId, DEFAULTVALUE);
      container.SetData(id, fresh);
      return;
    }
  }
  container.SetData(id, GeData(kVertexColorDataTypeId, value));
}

bool IsPortConnectedOrBelowOne(GvNode* node, Int32 id) { return IsPortConnected(node, id) || StoredFloat(node, id) < 1.0; }

bool IsPortConnectedOrAboveZero(GvNode* node, Int32 id) { return IsPortConnected(node, id) || StoredFloat(node, id) > 0.0; }
