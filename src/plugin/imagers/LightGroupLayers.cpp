#include "plugin/imagers/LightGroupLayers.h"

#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/HostConversions.h"

namespace {

constexpr Int32 kFirstLayerId = 10000;
constexpr Int32 kLayerStride = 50;
constexpr Int32 kMaxLayers = 200;  // ids 10000 to 19999
constexpr Int32 kLayerChangeCounterId = 948436514;

enum : Int32 { kName = 0, kIntensity = 1, kTint = 2, kSolo = 3, kMute = 4, kExposure = 6 };

Int32 LayerId(Int32 index, Int32 field) { return kFirstLayerId + kLayerStride * index + field; }

}  // namespace

void ReadLightGroupLayers(BaseList2D* imager, std::vector<LightGroupLayer>& out) {
  const BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return;
  for (Int32 i = 0; i < kMaxLayers; ++i) {
    const std::string name = StringToStdString(settings->GetString(LayerId(i, kName)));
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
  Int32 i = 0;
  for (; i < static_cast<Int32>(layers.size()) && i < kMaxLayers; ++i) {
    const LightGroupLayer& layer = layers[static_cast<size_t>(i)];
    settings->SetString(LayerId(i, kName), String(layer.name.c_str()));
    settings->SetFloat(LayerId(i, kIntensity), layer.intensity);
    settings->SetVector(LayerId(i, kTint), Vector(layer.tint[0], layer.tint[1], layer.tint[2]));
    settings->SetBool(LayerId(i, kSolo), layer.solo);
    settings->SetBool(LayerId(i, kMute), layer.mute);
    settings->SetFloat(LayerId(i, kExposure), layer.exposure);
  }
  if (i < kMaxLayers) settings->SetString(LayerId(i, kName), String());
  settings->SetInt32(kLayerChangeCounterId, settings->GetInt32(kLayerChangeCounterId) + 1);
}
