// One image layer of a render: a picture the host receives besides (or as) the beauty image,
// for an AOV of the display driver or one of its light groups. Copied by value; a layer owns
// its child layers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "c4d.h"

struct ImageLayer {
  // A layer of an AOV type name with a display name; the id is the hash of the type name.
  ImageLayer(BaseObject* object, const std::string& type, const std::string& name);
  // A named layer (an AOV split by light group): the type is the normalised composed name.
  ImageLayer(BaseObject* object, const std::string& composedName);

  Int32 id = 0;
  BaseObject* object = nullptr;  // the AOV object; null for the default beauty layer and children
  std::string name;
  std::string type;
  uint8_t dataType = 0;  // renderer data type
  bool flag = false;
  std::vector<ImageLayer> children;
};

using ImageLayerList = std::vector<ImageLayer>;
