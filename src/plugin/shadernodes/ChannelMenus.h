// Popup menus that fill in channel names the renderer reads at render time: the grid
// channels of "standard_volume" (the grids common volume simulators write) and the
// "attribute" of the user-data shaders (per-particle and per-object attributes). One
// implementation serves graph-view and node-material nodes.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "c4d.h"

class OstrelShaderNode;
class OstrelShaderParam;

// One simulator's submenu: its title under 1, the preferred grids first and a separator
// after them, then the rest in order; each item gets the next id and its name in the map.
void AddVolumeGridSubmenu(BaseContainer& submenu, const char* title, const std::vector<const char*>& grids,
                          const std::vector<const char*>& preferred, std::map<Int32, std::string>& names,
                          Int32& counter);
// The grid menu of every simulator plus "none"; writes the chosen grid name.
BaseContainer VolumeGridMenu(const std::vector<const char*>& preferred, std::map<Int32, std::string>& names);
void ApplyVolumeChannelPreset(OstrelShaderNode& node, const OstrelShaderParam& channel,
                              const std::vector<const char*>& preferred);
void ApplyDensityChannelPreset(OstrelShaderNode& node);
void ApplyScatterColorChannelPreset(OstrelShaderNode& node);
void ApplyTransparentChannelPreset(OstrelShaderNode& node);
void ApplyEmissionChannelPreset(OstrelShaderNode& node);
void ApplyTemperatureChannelPreset(OstrelShaderNode& node);

// The attribute menu of a user-data shader; writes the chosen attribute. Other node types
// have no attribute and are left alone.
void ChooseUserDataAttribute(OstrelShaderNode& node);
