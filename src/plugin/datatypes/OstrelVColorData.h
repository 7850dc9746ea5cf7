// The value of the plug-in's vertex-colour data type: a colour and how it is meant (1 a
// colour, colour-managed; 2 a plain vector, kept as stored).
#pragma once
#include "c4d_gedata.h"
#include "c4d_math.h"
#include "plugin/util/ids/PluginIds.h"

class OstrelVColorData : public CustomDataType {
public:
  friend bool operator==(const OstrelVColorData& a, const OstrelVColorData& b) {
    return a.mode == b.mode && a.color == b.color;
  }
  Int32 mode = 1;
  Vector color;
};

// The vertex-colour value a parameter holds: its own value, or a plain colour or vector as a
// document written by hand gives one (a colour, colour-managed); none for anything else.
inline bool ReadVColorValue(const GeData& value, OstrelVColorData& read) {
  if (const auto* data = value.GetCustomDataType<OstrelVColorData>(kVertexColorDataTypeId)) {
    read = *data;
    return true;
  }
  if (value.GetType() != DA_VECTOR) return false;
  read = OstrelVColorData();
  read.color = value.GetVector();
  return true;
}
