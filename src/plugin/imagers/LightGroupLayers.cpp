/*
 * Edits a light mixer's layer list by reading it whole from the imager's settings into a vector,
 * changing the vector and writing it back, so the stored layers stay gapless. Adding and renaming
 * also sort the list before the write, while removing keeps the stored order. A removal or rename
 * that finds no matching layer returns false without writing. The solo and mute rules work
 * differently: they switch values directly in the settings and leave names, order and change
 * counter alone.
 */
#include "plugin/imagers/LightGroupLayers.h"

#include <algorithm>

#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/HostConversions.h"
#include "plugin/util/Logging.h"

namespace {

constexpr Int32 kFirstLayerId = 10000;
constexpr Int32 kLayerStride = 50;
constexpr Int32 kMaxLayers = 200;  // ids 10000 to 19999
constexpr Int32 kLayerChangeCounterId = 948436514;

// Offsets inside a layer's block of 50 ids. Offset 5 is left out because it holds no stored value:
// the imager's button handler takes it as the layer's remove button.
enum : Int32 { kName = 0, kIntensity = 1, kTint = 2, kSolo = 3, kMute = 4, kExposure = 6 };

// For example, the mute switch of layer 3 is 10000 + 50 * 3 + 4 = 10154.
Int32 LayerId(Int32 index, Int32 field) { return kFirstLayerId + kLayerStride * index + field; }

}  // namespace

void ReadLightGroupLayers(BaseList2D* imager, std::vector<LightGroupLayer>& out) {
  const BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return;
  for (Int32 i = 0; i < kMaxLayers; ++i) {
    const std::string name = StringToStdString(settings->GetString(LayerId(i, kName)));
    // Layers stored after the first empty name are leftovers of a longer list and must not be
    // read.
    if (name.empty()) break;
    LightGroupLayer layer;
    layer.name = name;
    layer.intensity = settings->GetFloat(LayerId(i, kIntensity), 1.0);
    const Vector tint = settings->GetVector(LayerId(i, kTint), Vector(1.0, 1.0, 1.0));
    layer.tint[0] = tint.x;
    layer.tint[1] = tint.y;
    layer.tint[2] = tint.z;
    layer.solo = settings->GetBool(LayerId(i, kSolo));
    layer.mute = settings->GetBool(LayerId(i, kMute));
    layer.exposure = settings->GetFloat(LayerId(i, kExposure));
    out.push_back(std::move(layer));
  }
}

void WriteLightGroupLayers(BaseList2D* imager, const std::vector<LightGroupLayer>& layers) {
  BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return;
  if (layers.size() > static_cast<size_t>(kMaxLayers))
    LogWarning("Light mixer '%s' holds at most %d layers: %d light groups were left out",
               StringToStdString(GetImagerName(imager)).c_str(), static_cast<int>(kMaxLayers),
               static_cast<int>(layers.size() - kMaxLayers));
  Int32 i = 0;
  // The bound keeps ids below 20000; layers from index 200 on are dropped after the warning above.
  for (; i < static_cast<Int32>(layers.size()) && i < kMaxLayers; ++i) {
    const LightGroupLayer& layer = layers[static_cast<size_t>(i)];
    settings->SetString(LayerId(i, kName), String(layer.name.c_str()));
    settings->SetFloat(LayerId(i, kIntensity), layer.intensity);
    settings->SetVector(LayerId(i, kTint), Vector(layer.tint[0], layer.tint[1], layer.tint[2]));
    settings->SetBool(LayerId(i, kSolo), layer.solo);
    settings->SetBool(LayerId(i, kMute), layer.mute);
    settings->SetFloat(LayerId(i, kExposure), layer.exposure);
  }
  // Ends the list without erasing old values behind it: after three layers the empty name goes to
  // id 10150. A full list of 200 needs no end mark, as the reader stops at the limit too.
  if (i < kMaxLayers) settings->SetString(LayerId(i, kName), String());
  const Int32 counter = settings->GetInt32(kLayerChangeCounterId) + 1;
  BaseList2D* element = GetImagerShader(imager);
  // With a shader at hand the counter is set through the parameter interface, so the shader sees a
  // parameter change, which plain container writes do not give it.
  if (element)
    element->SetParameter(DescID(kLayerChangeCounterId), GeData(counter), DESCFLAGS_SET_NONE);
  else
    settings->SetInt32(kLayerChangeCounterId, counter);
}

void SortLightGroupLayers(std::vector<LightGroupLayer>& layers) {
  std::sort(layers.begin(), layers.end(), [](const LightGroupLayer& a, const LightGroupLayer& b) {
    return String(a.name.c_str()).Compare(String(b.name.c_str())) < 0;
  });
  // Each name found is moved to the end in turn, so the residual layer ends up last and the
  // default one just before it. The rotation keeps the order of the others: "<residual_lights>",
  // "a", "default" becomes "a", "default", "<residual_lights>".
  for (const char* last : {"default", "<residual_lights>"}) {
    const auto found = std::find_if(layers.begin(), layers.end(), [last](const LightGroupLayer& l) { return l.name == last; });
    if (found != layers.end()) std::rotate(found, found + 1, layers.end());
  }
}

void AddLightGroupLayers(BaseList2D* imager, const std::vector<LightGroupLayer>& added) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  // New names are compared with those stored before the call; a layer already stored keeps its own
  // settings and the added one of that name is ignored.
  std::vector<std::string> stored;
  for (const LightGroupLayer& layer : layers) stored.push_back(layer.name);
  for (const LightGroupLayer& layer : added)
    if (std::find(stored.begin(), stored.end(), layer.name) == stored.end()) layers.push_back(layer);
  SortLightGroupLayers(layers);
  WriteLightGroupLayers(imager, layers);
}

bool RemoveLightGroupLayerAt(BaseList2D* imager, Int32 index) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  // The index counts stored layers from 0, so one behind the end of the list is refused even when
  // its id lies in the layer range.
  if (index < 0 || index >= static_cast<Int32>(layers.size())) return false;
  layers.erase(layers.begin() + index);
  WriteLightGroupLayers(imager, layers);
  return true;
}

bool RemoveLightGroupLayerByName(BaseList2D* imager, const std::string& name) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  const auto found = std::find_if(layers.begin(), layers.end(), [&](const LightGroupLayer& l) { return l.name == name; });
  if (found == layers.end()) return false;
  layers.erase(found);
  WriteLightGroupLayers(imager, layers);
  return true;
}

bool RenameLightGroupLayers(BaseList2D* imager, const std::string& oldName, const std::string& newName) {
  if (oldName.empty() || newName.empty() || oldName == newName) return false;
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  // The inner lambda keeps a reference to the name, so the string passed in must outlive the
  // predicate; both names here are parameters of this function.
  const auto hasName = [](const std::string& name) { return [&name](const LightGroupLayer& l) { return l.name == name; }; };
  if (std::none_of(layers.begin(), layers.end(), hasName(oldName))) return false;
  // Two groups merged by the rename: the existing layer of the new name stays alone.
  if (std::any_of(layers.begin(), layers.end(), hasName(newName)))
    layers.erase(std::remove_if(layers.begin(), layers.end(), hasName(oldName)), layers.end());
  else
    for (LightGroupLayer& layer : layers)
      if (layer.name == oldName) layer.name = newName;
  SortLightGroupLayers(layers);
  WriteLightGroupLayers(imager, layers);
  return true;
}

namespace {

// Sets every layer's `target` switch from its `source` switch (negated) when any source is
// on, else clears every target.
void ApplySwitchRule(BaseList2D* imager, Int32 source, Int32 target) {
  BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return;
  Int32 count = 0;
  bool any = false;
  // Counts the layers and looks for a switched-on source in one pass; the targets need the final
  // answer, hence the second loop.
  for (; count < kMaxLayers && !settings->GetString(LayerId(count, kName)).IsEmpty(); ++count)
    any = any || settings->GetBool(LayerId(count, source));
  for (Int32 i = 0; i < count; ++i)
    settings->SetBool(LayerId(i, target), any ? !settings->GetBool(LayerId(i, source)) : false);
}

}  // namespace

// With three layers and only the second soloed, mute becomes on, off, on; once no layer is soloed,
// every mute is cleared. Writing to the container directly keeps the opposite rule from being set
// off in return.
void ApplySoloToLayers(BaseList2D* imager) { ApplySwitchRule(imager, kSolo, kMute); }
void ApplyMuteToLayers(BaseList2D* imager) { ApplySwitchRule(imager, kMute, kSolo); }
