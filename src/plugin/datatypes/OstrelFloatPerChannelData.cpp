/*
 * Converts between the two-mode value and plain vectors or colours. Both builders fill the mean
 * and the separate channels whatever the mode.
 */
#include "plugin/datatypes/OstrelFloatPerChannelData.h"

ColorA FloatPerChannelToColorA(const OstrelFloatPerChannelData& data) {
  if (data.mode == kFloatPerChannelUniform) return ColorA(data.value, data.value, data.value, data.a);
  return ColorA(data.r, data.g, data.b, data.a);
}

// Alpha keeps its initial 0: (1, 2, 3) gives mode 2, value 2.
OstrelFloatPerChannelData FloatPerChannelFromVector(const Vector& v) {
  OstrelFloatPerChannelData data;
  data.mode = v.x == v.y && v.y == v.z ? kFloatPerChannelUniform : kFloatPerChannelSeparate;
  data.value = (v.x + v.y + v.z) / 3.0;
  data.r = v.x;
  data.g = v.y;
  data.b = v.z;
  return data;
}

OstrelFloatPerChannelData FloatPerChannelFromColorA(const ColorA& c) {
  OstrelFloatPerChannelData data;
  // Alpha takes part in the test, so (0.5, 0.5, 0.5, 1) gives mode 2.
  data.mode = c.x == c.y && c.y == c.z && c.z == c.w ? kFloatPerChannelUniform : kFloatPerChannelSeparate;
  data.value = (c.x + c.y + c.z) / 3.0;
  data.r = c.x;
  data.g = c.y;
  data.b = c.z;
  data.a = c.w;
  return data;
}
