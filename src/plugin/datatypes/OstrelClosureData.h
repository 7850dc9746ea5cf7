// The value of the plug-in's closure data type: the host side of a renderer closure
// parameter. It carries nothing itself; a closure reaches the renderer only through a
// shader connection.
#pragma once
#include "c4d_gedata.h"
#include "plugin/util/ids/PluginIds.h"

class OstrelClosureData : public CustomDataType {
public:
  friend bool operator==(const OstrelClosureData&, const OstrelClosureData&) { return true; }
};
