/*
 * Turns denoise marks on the AOV children of drivers into denoiser imagers in the active render
 * settings. The level stored on a driver decides whether anything is done: one driver with a
 * legacy level is enough, and then the marks of all collected drivers count. The imagers are made
 * and inserted first and the levels removed afterwards, so an early exit leaves the document
 * eligible for another run.
 */
#include "plugin/imagers/LegacyDenoiserConversion.h"

#include <string>
#include <utility>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/parameters/RenderFilterType.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

constexpr Int32 kAovLegacyDenoise = 110;
constexpr Int32 kLastLegacyLevel = 1000144;
constexpr const char* kImagerName = "Ostrel optix denoiser";

bool IsLegacyLevel(const BaseObject* driver) {
  const BaseContainer* bc = driver->GetDataInstance();
  // The type is tested first because a missing level would otherwise be read as a number. Levels
  // from 1 to kLastLegacyLevel count as legacy; 0 and anything above do not.
  if (bc->GetType(DRIVER_LEGACY_LEVEL) != DA_LONG) return false;
  const Int32 level = bc->GetInt32(DRIVER_LEGACY_LEVEL);
  return level >= 1 && level <= kLastLegacyLevel;
}

std::vector<BaseObject*> MarkedAovs(BaseObject* driver) {
  std::vector<BaseObject*> marked;
  // Only direct children are looked at, and the result keeps their order, which later becomes the
  // order of names in the layer selection.
  for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
    if (child->GetType() == kOstrelAovObjectId && child->GetDataInstance()->GetBool(kAovLegacyDenoise))
      marked.push_back(child);
  return marked;
}

// With onlyDriver null the imager works on all drivers; otherwise it is limited to the one listed.
// The caller owns the result until it is inserted, and gets null when the video post or its
// settings are not available.
BaseVideoPost* MakeDenoiser(const std::string& name, const std::vector<BaseObject*>& aovs, BaseObject* onlyDriver) {
  BaseVideoPost* imager = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
  BaseContainer* bc = imager ? GetImagerSettings(imager) : nullptr;
  if (!bc) {
    BaseVideoPost::Free(imager);
    return nullptr;
  }
  imager->SetName(String(name.c_str()));
  bc->SetInt32(IMAGER_TYPE, EntryIds::kImagerDenoiserOptix);
  bc->SetInt32(IMAGER_DRIVER_MODE, onlyDriver ? IMAGER_DRIVER_MODE_LISTED : IMAGER_DRIVER_MODE_ALL);
  if (onlyDriver) {
    InExcludeData drivers;
    drivers.InsertObject(onlyDriver, 0);
    bc->SetData(IMAGER_DRIVERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, drivers));
  }
  std::string selection;
  for (BaseObject* aov : aovs) {
    if (!selection.empty()) selection += ' ';
    selection += StringToStdString(GetAovObjectName(aov));
  }
  // The names are joined with single spaces, such as "diffuse specular". Only a selection that is
  // the beauty name alone uses the beauty mode; beauty together with others goes into the custom
  // string.
  if (selection == AovNames::kBeauty) {
    bc->SetInt32(IMAGER_LAYER_SELECTION, IMAGER_LAYER_SELECTION_BEAUTY);
  } else {
    bc->SetInt32(IMAGER_LAYER_SELECTION, IMAGER_LAYER_SELECTION_CUSTOM);
    bc->SetString(IMAGER_LAYER_CUSTOM, String(selection.c_str()));
  }
  bc->SetBool(ParamIds::kImagerDenoiserOptixUseSuffix, true);
  bc->SetString(ParamIds::kImagerDenoiserOptixOutputSuffix, String("_denoise"));
  return imager;
}

}  // namespace

void ConvertLegacyDenoiserSettings(BaseDocument* doc) {
  if (!doc) return;
  std::vector<BaseObject*> drivers;
  for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext()) CollectDriverObjects(op, drivers, false);
  std::vector<BaseObject*> legacy;
  for (BaseObject* driver : drivers)
    if (IsLegacyLevel(driver)) legacy.push_back(driver);
  if (legacy.empty()) return;

  // Marked AOVs per driver, in driver order (so the imagers come in that order).
  std::vector<std::pair<BaseObject*, std::vector<BaseObject*>>> marked;
  for (BaseObject* driver : drivers)
    if (std::vector<BaseObject*> aovs = MarkedAovs(driver); !aovs.empty()) marked.emplace_back(driver, std::move(aovs));
  const auto finish = [&legacy] {
    // The level is what makes a document count as legacy, so removing it ends the conversion for
    // good. The marks on the AOV objects stay but are no longer looked at.
    for (BaseObject* driver : legacy) driver->GetDataInstance()->RemoveData(DRIVER_LEGACY_LEVEL);
  };
  if (marked.empty()) {
    finish();
    return;
  }
  // Without render settings the marks wait for a later load.
  RenderData* renderData = doc->GetActiveRenderData();
  // The levels are still in place here, which is what lets the later load try again.
  if (!renderData) return;

  bool oneForAll = marked.size() == drivers.size();
  // The lists hold object pointers, not names. Two drivers that each mark a child of the same name
  // still differ and get an imager each, named after its driver.
  for (const auto& entry : marked) oneForAll = oneForAll && entry.second == marked.front().second;
  std::vector<BaseVideoPost*> imagers;
  if (oneForAll) {
    imagers.push_back(MakeDenoiser(kImagerName, marked.front().second, nullptr));
  } else {
    for (const auto& [driver, aovs] : marked)
      imagers.push_back(
          MakeDenoiser(std::string(kImagerName) + " of " + StringToStdString(driver->GetName()), aovs, driver));
  }
  // An imager that cannot be made leaves the marks for a later try.
  bool complete = true;
  for (BaseVideoPost* imager : imagers)
    if (imager)
      renderData->InsertVideoPostLast(imager);
    else
      complete = false;
  if (!complete) return;
  finish();
  // This is reached only when imagers were inserted; a document without marks keeps its filter.
  if (!IsGpuRenderDeviceOfDocument(doc)) SetRenderFilterType(doc, EntryIds::kBoxFilter);
}
