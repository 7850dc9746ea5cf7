// The node space's import adapter ("com.quandrel.ostrel.adapter"): graphs are written with
// the plug-in's version on every layer node ("com.quandrel.ostrel.version", 1000167), and
// layer nodes read without it, or with 1000160 or less, get the enable and mix inputs that
// later versions added (enable2 ... enable8 true, mix2 ... mix8 0), beside those stored.
#pragma once
#include "maxon/serialization.h"
#include "plugin/util/ids/PluginVersion.h"

inline constexpr Int32 kLastVersionWithoutLayerInputs = 1000160;

class OstrelImportAdapter : public maxon::ImportAdapter {
public:
  maxon::Result<void> BeforeWrite(maxon::SerializationEntry& data) override;
  maxon::Result<void> AfterRead(maxon::SerializationEntry& data) override;
};
