/*
 * Carries image layers through the imager chain's own record type and back: each ImageLayer
 * becomes an OstrelAovData, the chain is queried, and each result becomes an ImageLayer again.
 * Both conversions recurse, so nested children make the trip too.
 */
#include "plugin/registry/DenoiserLayers.h"

#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/OstrelAovData.h"

namespace {

OstrelAovData ToAovData(const ImageLayer& layer) {
  OstrelAovData aov(layer.object, layer.type.c_str(), layer.name.c_str());
  aov.id = layer.id;
  // Zero counts as unset and keeps the type the constructor worked out.
  if (layer.dataType != 0) aov.type = layer.dataType;
  for (const ImageLayer& child : layer.children) aov.children.push_back(ToAovData(child));
  return aov;
}

ImageLayer ToImageLayer(const OstrelAovData& aov) {
  // The constructor hashes aovName into the id; aov.id itself is not carried over.
  ImageLayer layer(aov.object, aov.aovName, aov.layerName);
  layer.dataType = aov.type;
  for (const OstrelAovData& child : aov.children) layer.children.push_back(ToImageLayer(child));
  return layer;
}

}  // namespace

ImageLayerList CollectDenoiserLayers(BaseDocument* doc, BaseObject* displayDriver, const ImageLayerList& layers) {
  std::vector<OstrelAovData> given;
  given.reserve(layers.size());
  for (const ImageLayer& layer : layers) given.push_back(ToAovData(layer));
  ImageLayerList written;
  for (const OstrelAovData& aov : C4DOxImagers::CollectImagerAovData(doc, displayDriver, given, true))
    written.push_back(ToImageLayer(aov));
  return written;
}
