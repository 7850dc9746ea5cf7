// The value of the plug-in's float-per-channel data type: one value for every channel
// (mode 1) or a value per channel r, g, b, a (mode 2).
#pragma once
#include "c4d_gedata.h"
#include "c4d_math.h"

enum : Int32 { kOstrelFloatPerChannelDataType = 1055695 };
enum : Int32 { kFloatPerChannelUniform = 1, kFloatPerChannelSeparate = 2 };

class OstrelFloatPerChannelData : public CustomDataType {
public:
  friend bool operator==(const OstrelFloatPerChannelData& a, const OstrelFloatPerChannelData& b) {
    return a.mode == b.mode && a.value == b.value && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  }
  Int32 mode = kFloatPerChannelUniform;
  Float value = 0.0;
  Float r = 0.0, g = 0.0, b = 0.0, a = 0.0;
};

// Mode 1: the uniform value in r, g and b; otherwise the three channels; alpha from a.
ColorA FloatPerChannelToColorA(const OstrelFloatPerChannelData& data);
// Mode 1 when the components are all equal, else 2; the value is the mean of x, y and z
// (or r, g and b).
OstrelFloatPerChannelData FloatPerChannelFromVector(const Vector& v);
OstrelFloatPerChannelData FloatPerChannelFromColorA(const ColorA& c);
