/*
 * Implements the output driver object, whose single container holds the parameters of the
 * renderer's driver entries side by side while a type parameter picks the one shown. Defaults for
 * these entries are written once, and the description is then built from the chosen entry. For
 * deep EXR it gains one layer item per AOV child, with ids derived from the children's names, so
 * the AOV objects below a driver shape its parameters. Messages carry type changes, button presses
 * and setup requests. The functions at the end create drivers through the host's command and fill
 * them with AOVs.
 */
#include "plugin/objects/OstrelDriver.h"

#include <memory>
#include <string>

#include "c4d_description.h"
#include "plugin/objects/AutomaticNames.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/objects/DriverTranslatorUtil.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

Bool (*setupAovsOpener)(BaseObject* driver) = nullptr;


// Host descriptions come from Description::Alloc and must go back through Description::Free, so
// the default delete of unique_ptr would be wrong for them.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};
using OwnedDescription = std::unique_ptr<Description, DescriptionDeleter>;

// The deep EXR layer settings: base name, its group item, and whether it is a switch.
struct DeepExrLayerSetting {
  // Hashed as it stands for the base value, and with "_" and an AOV name appended for a per-AOV
  // value.
  const char* base;
  // Its hash is compared with the item ids of a description to find the place where the AOV items
  // go.
  const char* group;
  // Decides both how the value is stored and which kind of item shows it, Bool or Float; the two
  // have to agree.
  bool isBool;
};
constexpr DeepExrLayerSetting kDeepExrLayers[] = {
    {"driver_deepexr.layer_tolerance", "driver_deepexr.layer_tolerance_grp", false},
    {"driver_deepexr.layer_half_precision", "driver_deepexr.layer_half_precision_grp", true},
    {"driver_deepexr.layer_enable_filtering", "driver_deepexr.layer_enable_filtering_grp", true},
};
// Entries whose filename parameter Read converts for old documents.
constexpr const char* kFileWriters[] = {EntryNames::kDriverDeepexr, EntryNames::kDriverExr, EntryNames::kDriverJpeg,
                                        EntryNames::kDriverPng, EntryNames::kDriverTiff};
constexpr const char* kDenoiserDriverName = "Ostrel denoiser driver";

Int32 Id(const std::string& name) { return ParamIdHash(name); }

template <class Fn>
void ForEachAovChild(const BaseObject* driver, Fn&& fn) {
  for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
    if (child->GetType() == kOstrelAovObjectId) fn(child);
}

// The result is hashed into a parameter id, so an AOV with another name has other layer values. A
// child whose normalised name is "N" gives "driver_deepexr.layer_tolerance_N" for the tolerance.
std::string LayerName(const char* base, const BaseObject* aov) {
  return std::string(base) + "_" + NormalizeAovName(StringToStdString(aov->GetName()).c_str());
}

void SetDriverName(BaseObject* driver) {
  SetAutomaticName(driver, C4DOxDrivers::GetInstance(true), DRIVER_TYPE, false, nullptr);
}

// The host's command makes the object and leaves it active, which is how it is found again. If the
// active object is not a driver afterwards, the creation counts as failed and the result is null.
BaseObject* NewActiveDriver(BaseDocument* doc) {
  if (!doc) return nullptr;
  CallCommand(kOstrelDriverObjectId);
  BaseObject* driver = doc->GetActiveObject();
  return driver && driver->GetType() == kOstrelDriverObjectId ? driver : nullptr;
}

// Adds the beauty AOV only where the driver has none, so calling it again changes nothing.
void EnsureBeauty(BaseObject* driver) {
  if (!FindAovObject(driver, AovIds::kBeauty)) CreateAovObject(driver, String(AovNames::kBeautyObject), true);
}

void Finish(BaseDocument* doc, BaseObject* driver) {
  doc->SetActiveObject(driver, SELECTION_NEW);
  EventAdd(0);
}

}  // namespace

AbstractOxNodeEntries* OstrelDriver::GetNodeEntries() const { return C4DOxDrivers::GetInstance(true); }

TranslatorUtil* OstrelDriver::GetTranslatorUtil() const { return SharedDriverTranslatorUtil(); }

void SyncDeepExrLayerDefaults(BaseObject* driver) {
  if (!driver) return;
  const C4DOxDrivers* drivers = C4DOxDrivers::GetInstance(true);
  BaseContainer* bc = driver->GetDataInstance();
  for (const DeepExrLayerSetting& setting : kDeepExrLayers) {
    const bool isTolerance = !setting.isBool;
    // Comparing pointers is enough here, as both sides come from the same table and no text needs
    // matching. For the tolerance row the value is computed too but not used, because store then
    // takes the float branch.
    const bool value = setting.base == kDeepExrLayers[1].base ? drivers->layerHalfPrecision : drivers->layerEnableFiltering;
    auto store = [&](Int32 id) {
      if (isTolerance)
        bc->SetFloat(id, drivers->layerTolerance);
      else
        bc->SetBool(id, value);
    };
    // The base value is overwritten on each call.
    store(Id(setting.base));
    ForEachAovChild(driver, [&](BaseObject* aov) {
      const Int32 id = Id(LayerName(setting.base, aov));
      // A per-AOV value is written only where none is stored yet, so a value the user has set
      // survives repeated calls.
      if (bc->GetType(id) == DA_NIL) store(id);
    });
  }
}

void OstrelDriver::InitDefaults(BaseObject* op) const {
  if (!op) return;
  // Stands before the early return on purpose: AOV children can be added long after the defaults
  // were set, and their layer values still have to be filled in.
  SyncDeepExrLayerDefaults(op);
  if (AreDefaultsInitialized(op)) return;
  TranslatorUtil* util = GetTranslatorUtil();
  C4DOxNodeEntries* entries = C4DOxNodeEntries::GetInstance(true);
  // The entries have to be built before defaults can be taken from them; later calls skip this.
  if (!util->IsAllBuilt()) util->BuildAllEntries(*entries);
  std::vector<std::string> drivers;
  entries->ForEach([&](const NodeEntryInfo* info) {
    if (info->nodeType == OX_NODE_DRIVER) drivers.push_back(info->name);
  });
  // Each driver entry gets its defaults, not just the chosen one, so a later change of type finds
  // its values in place.
  for (const std::string& entry : drivers) util->SetObjectDefaults(op, entry.c_str());
  BaseContainer* bc = op->GetDataInstance();
  // The object's own settings follow the entry defaults, so they win if both write the same id.
  bc->SetInt32(DRIVER_TYPE, kDriverExrId);
  bc->SetBool(DRIVER_USE_RENDER_FILTER, true);
  OstrelFilterData filter;
  filter.SetFilterType(kGaussianFilterId);
  bc->SetData(DRIVER_FILTER, GeData(kOstrelFilterDataType, filter));
  bc->SetBool(DRIVER_ENABLED, true);
  bc->SetBool(DRIVER_DENOISE, false);
  bc->SetBool(DRIVER_DENOISE_OPTION, false);
  // From now on the check near the top returns early. Without this mark a later call would reset
  // what the user has changed.
  SetDefaultsInitialized(op);
}

// Upgrades run from the oldest level to the newest, and a document passes through each one whose
// limit it does not exceed. Level 1000013 takes all three steps, level 1000110 only the last.
Bool OstrelDriver::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
  if (level <= 1000013) {
    const std::string entry = StringToStdString(C4DOxDrivers::GetInstance(true)->GetEntryName(bc->GetInt32(DRIVER_TYPE)));
    for (const char* writer : kFileWriters) {
      // Only the path of the currently chosen entry is converted.
      if (entry != writer) continue;
      const Int32 fileId = Id(entry + "." + ParamNames::kFilename);
      OstrelSavePathData path;
      path.mode = kSavePathCustom;
      // The plain file name and the new path data share one id, so the old value must be read
      // before SetData replaces it.
      path.path = bc->GetFilename(fileId);
      bc->SetData(fileId, GeData(kOstrelSavePathDataType, path));
    }
  }
  if (level <= 1000109) {
    // These documents kept the beauty's layer settings under its object's name.
    for (const DeepExrLayerSetting& layer : kDeepExrLayers) {
      const Int32 renderer = Id(std::string(layer.base) + "_" + AovNames::kBeauty);
      const Int32 object = Id(std::string(layer.base) + "_" + AovNames::kBeautyObject);
      if (layer.isBool)
        bc->SetBool(renderer, bc->GetBool(object));
      else
        bc->SetFloat(renderer, bc->GetFloat(object));
    }
  }
  // Keeps the file's level in the container, where it can still be read after loading; for
  // documents newer than 1000144 nothing is written.
  if (level <= 1000144) bc->SetInt32(DRIVER_LEGACY_LEVEL, level);
  return AbstractOstrelNode::Read(node, hf, level);
}

// Copies the description item by item, so that extra items can be slipped in at the right places.
// After each of the three layer group items follows one item per AOV child. The source is left
// unchanged, and the result is null when either argument is null.
Description* AddDeepExrLayerItems(const BaseObject* driver, const Description* entryDescription) {
  if (!driver || !entryDescription) return nullptr;
  Description* result = Description::Alloc();
  // The browse functions of the host are not const, though browsing changes no item.
  auto* source = const_cast<Description*>(entryDescription);
  void* handle = source->BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  while (source->GetNext(handle, &settings, id, group)) {
    result->SetParameter(id, *settings, group);
    for (const DeepExrLayerSetting& setting : kDeepExrLayers) {
      if (id.GetDepth() == 0 || id[0].id != Id(setting.group)) continue;
      ForEachAovChild(driver, [&](BaseObject* aov) {
        BaseContainer item = GetCustomDataTypeDefault(setting.isBool ? DTYPE_BOOL : DTYPE_REAL);
        // The label is the object's own name, while the id uses the normalised one.
        item.SetString(DESC_NAME, aov->GetName());
        // The item goes into the group that holds the matched item, as its neighbour and not
        // inside it.
        result->SetParameter(DescID(Id(LayerName(setting.base, aov))), item, group);
      });
    }
  }
  // A handle from BrowseInit has to be released with BrowseFree.
  source->BrowseFree(handle);
  return result;
}

Bool OstrelDriver::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  auto* op = static_cast<BaseObject*>(const_cast<GeListNode*>(node));
  if (!description || !description->LoadDescription(op->GetType())) return false;
  if (NodeEntryInfo* info = GetNodeEntryInfo(op)) {
    OwnedDescription scratch(Description::Alloc());
    const Int32 descriptionId = info->GetDescriptionId();
    // The ids 0 and -1 mean there is nothing to load; the scratch description then stays empty.
    if (descriptionId != 0 && descriptionId != -1) scratch->LoadDescription(descriptionId);
    if (info->name == EntryNames::kDriverDeepexr)
      if (Description* withLayers = AddDeepExrLayerItems(op, scratch.get())) scratch.reset(withLayers);
    GetTranslatorUtil()->BuildEntryDescription(op, scratch.get(), description, info->name.c_str());
    // Run on each description request, so AOV children added since the last one get their layer
    // values.
    InitDefaults(op);
  }
  SetNodeTypeChoices(description);
  // This flag tells the host that the description has been supplied.
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return ObjectData::GetDDescription(node, description, flags);
}

Bool OstrelDriver::GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const {
  GetEntryParameter(node, id, data, flags);
  return true;
}

Bool OstrelDriver::SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  SetEntryParameter(node, id, data, flags);
  return true;
}

Bool OstrelDriver::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                                const BaseContainer*) const {
  const BaseContainer* bc = static_cast<const BaseList2D*>(node)->GetDataInstance();
  const Int32 param = id.GetDepth() > 0 ? id[0].id : 0;
  // The driver's own filter can be edited only while the render's filter is not in use.
  if (param == DRIVER_FILTER) return !bc->GetBool(DRIVER_USE_RENDER_FILTER);
  if (param == DRIVER_DENOISE_OPTION) {
    const Int32 type = bc->GetInt32(DRIVER_TYPE);
    // Needs denoising switched on and an EXR or TIFF driver; with a PNG driver the option stays
    // greyed out even when denoising is on.
    return bc->GetBool(DRIVER_DENOISE) && (type == kDriverExrId || type == EntryIds::kDriverTiff);
  }
  // With the alpha channel skipped, the choice about unpremultiplied alpha has no effect, so it is
  // disabled; TIFF follows the same rule.
  if (param == ParamIds::kDriverPngUnpremultAlpha) return !bc->GetBool(ParamIds::kDriverPngSkipAlpha);
  if (param == ParamIds::kDriverTiffUnpremultAlpha) return !bc->GetBool(ParamIds::kDriverTiffSkipAlpha);
  return true;
}

void SetSetupAovsOpener(Bool (*open)(BaseObject* driver)) { setupAovsOpener = open; }

Bool OstrelDriver::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  switch (type) {
    case MSG_DESCRIPTION_COMMAND:
      if (data && static_cast<DescriptionCommand*>(data)->_descId[0].id == DRIVER_SETUP_AOVS && setupAovsOpener)
        setupAovsOpener(op);
      break;
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
      // Without a parameter id there is nothing to compare, and the message ends here without
      // reaching the base class.
      if (!id) return true;
      // The name follows the type only while it is still an automatic one, so a name the user
      // typed is kept.
      if (id->GetDepth() > 0 && (*id)[0].id == DRIVER_TYPE &&
          HasAutomaticName(op, C4DOxDrivers::GetInstance(true), "driver"))
        SetAutomaticName(op, C4DOxDrivers::GetInstance(true), GetNodeTypeParameterId(), false, nullptr);
      break;
    }
    case MSG_OSTREL_REQUEST: {
      auto* request = static_cast<BaseContainer*>(data);
      // Requests with another code are not handled here and go on to the base class.
      if (request && request->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_SETUP_DRIVER_OBJECT) {
        op->GetDataInstance()->SetInt32(DRIVER_TYPE, request->GetInt32(OSTREL_REQUEST_DRIVER_ENTRY, 0));
        InitDefaults(op);
      }
      break;
    }
    default:
      break;
  }
  return AbstractOstrelNode::Message(node, type, data);
}

void CopyDisplayDriverAovs(BaseDocument* doc, BaseObject* driver, bool skipBeauty) {
  if (!doc) doc = GetActiveDocument();
  if (!doc || !driver) return;
  ObjectArray drivers;
  CollectObjectsOfType(drivers, kOstrelDriverObjectId, true, doc);
  BaseObject* display = nullptr;
  // The first match in collection order is taken as the display driver, even if the document has
  // several.
  for (BaseObject* candidate : drivers)
    if (candidate->GetDataInstance()->GetInt32(DRIVER_TYPE) == kDisplayDriverEntryId) {
      display = candidate;
      break;
    }
  if (!display) return;
  for (BaseObject* child = display->GetDown(); child; child = child->GetNext()) {
    const std::string name = StringToStdString(child->GetName());
    // Both spellings are tested, since the AOV may carry the object's name or the renderer's. A
    // caller that has already added its own beauty asks for this, to avoid a second one.
    if (skipBeauty && (name == AovNames::kBeautyObject || name == AovNames::kBeauty)) continue;
    // A child that cannot be cloned is left out and the others are still copied.
    if (auto* clone = static_cast<BaseObject*>(child->GetClone(COPYFLAGS_NONE))) clone->InsertUnderLast(driver);
  }
}

// The order matters: the type is stored before the name is made, because the name is derived from
// it, and the beauty AOV is added before the copying, which then leaves out the display driver's
// beauty. The driver ends up with one beauty AOV, in first place if it had no children before.
BaseObject* CreateDriverObject(BaseDocument* doc, Int32 driverType) {
  BaseObject* driver = NewActiveDriver(doc);
  if (!driver) return nullptr;
  driver->GetDataInstance()->SetInt32(DRIVER_TYPE, driverType);
  SetDriverName(driver);
  EnsureBeauty(driver);
  CopyDisplayDriverAovs(doc, driver, true);
  Finish(doc, driver);
  return driver;
}

// Unlike CreateDriverObject this copies no AOVs from the display driver: beyond what the command
// itself made, it adds only the beauty.
BaseObject* CreateDenoiserDriver(BaseDocument* doc) {
  BaseObject* driver = NewActiveDriver(doc);
  if (!driver) return nullptr;
  BaseContainer* bc = driver->GetDataInstance();
  bc->SetInt32(DRIVER_TYPE, kDriverExrId);
  // The base name is fixed, so a second denoiser driver needs a variant that is not yet taken in
  // the document.
  driver->SetName(UniqueObjectName(doc, kDenoiserDriverName));
  bc->SetBool(DRIVER_DENOISE, true);
  // Together with the EXR type and the denoise switch this meets the condition under which
  // GetDEnabling leaves the option editable.
  bc->SetBool(DRIVER_DENOISE_OPTION, true);
  EnsureBeauty(driver);
  Finish(doc, driver);
  return driver;
}
