/*
 * Builds the ordered layer list of a document by walking the AOV objects directly below its
 * display driver. An AOV can give a layer of its own, one layer per light group, or both; without
 * a driver a single beauty layer stands in. The layers added by this call are then passed to the
 * denoiser collection, and what it returns goes after them, so plain layers come before their
 * denoised copies.
 */
#include "plugin/render/ImageLayerList.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/DenoiserLayers.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// Keeps the names from Composed within its 256 characters: 127 for the AOV, one underscore and the
// terminator leave 127 for the group, and snprintf cuts a longer group name.
constexpr std::size_t kMaxAovName = 127;

std::string Composed(const std::string& aov, const std::string& group) {
  char text[256];
  std::snprintf(text, sizeof text, "%s_%s", aov.c_str(), group.c_str());
  return text;
}

void AppendAovLayers(ImageLayerList& list, BaseDocument* doc, BaseObject* aov) {
  const BaseContainer& data = *aov->GetDataInstance();
  std::string aovName = StringToStdString(aov->GetName());
  if (aovName.size() > kMaxAovName) aovName.resize(kMaxAovName);
  if (data.GetBool(AOV_IMAGE_LAYER)) {
    ImageLayer layer(aov, NormalizeAovName(aovName.c_str()), aovName);
    // The alpha layer carries a beauty child that belongs to no AOV object, hence the null.
    if (layer.id == AovIds::kAlpha) layer.children.emplace_back(nullptr, AovNames::kBeauty, AovNames::kBeauty);
    list.push_back(std::move(layer));
  }
  // This switch wins over the typed list: the function returns before AOV_LIGHT_GROUPS is read.
  if (data.GetBool(AOV_LIGHT_GROUP_LAYERS)) {
    LightGroupTable groups;
    groups.Collect(doc);
    for (const LightGroupName* group : groups.GetGroups()) list.emplace_back(aov, Composed(aovName, group->name));
    return;
  }
  const std::string pieces = StringToStdString(data.GetString(AOV_LIGHT_GROUPS));
  if (pieces.empty()) return;
  LightGroupTable groups;
  groups.Collect(doc);
  std::vector<std::string> names;
  SplitByChar(pieces.c_str(), ';', names);
  // A typed piece that the document's table lacks is dropped. With "key;fill" and a table holding
  // just key, an AOV named "diffuse" gives "diffuse_key" alone.
  for (const std::string& piece : names)
    if (groups.Contains(piece)) list.emplace_back(aov, Composed(aovName, piece));
}

}  // namespace

void BuildImageLayerList(ImageLayerList& list, BaseDocument* doc, bool renderableOnly) {
  if (!doc) doc = GetActiveDocument();
  if (!doc) return;
  BaseObject* driver = FindDisplayDriverObject(doc);
  // The caller's list may already hold layers; those before this index are kept out of the
  // denoiser step.
  const std::size_t first = list.size();
  if (!driver) {
    list.emplace_back(nullptr, AovNames::kBeauty, AovNames::kBeautyObject);
  } else {
    if (renderableOnly && (!driver->GetDataInstance()->GetBool(DRIVER_ENABLED) || !IsObjectRenderable(driver))) return;
    for (BaseObject* child = driver->GetDown(); child; child = child->GetNext()) {
      if (!child->IsInstanceOf(kOstrelAovObjectId) || (renderableOnly && !IsObjectRenderable(child))) continue;
      AppendAovLayers(list, doc, child);
    }
  }
  // The denoisers of the display driver's imager chain write suffixed copies of what they select.
  const ImageLayerList built(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
  ImageLayerList denoised = CollectDenoiserLayers(doc, driver, built);
  list.insert(list.end(), std::make_move_iterator(denoised.begin()), std::make_move_iterator(denoised.end()));
}
