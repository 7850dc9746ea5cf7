// One image layer of a render: an AOV, or an AOV restricted to a light group, with the
// host AOV object it comes from and its sub-layers. A value type, copied deeply; built on
// render threads by the video post's layer list, the IPR and the imager chain.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "c4d.h"

class OstrelAovData {
public:
  OstrelAovData() = default;
  // AOV and layer names given; the id is that of the AOV name (0 for null).
  OstrelAovData(BaseObject* object, const char* aovName, const char* layerName);
  // The layer name as given, the AOV name normalised from it.
  OstrelAovData(BaseObject* object, const char* name);

  // The object's type setting; else 6 for "RGBA", the registered type, or 5.
  uint8_t GetType() const;
  uint8_t GetTypeCode() const { return type; }
  BaseObject* GetObject() const { return object; }

  friend bool operator==(const OstrelAovData& a, const OstrelAovData& b) { return a.id == b.id; }

  Int32 id = 0;
  BaseObject* object = nullptr;
  std::string layerName;
  std::string aovName;
  uint8_t type = 5;
  bool fromImager = false;
  std::vector<OstrelAovData> children;
};
