// The layers of a light-mixer imager, one per light group, as stored in the imager
// shader's settings: layer i from id 10000 + 50 i on, the list ending at the first empty
// name.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

class LightGroupTable;

struct LightGroupLayer {
  std::string name;  // "default" and "<residual_lights>" are the special names
  bool solo = false;
  bool mute = false;
  double intensity = 1.0;
  double exposure = 0.0;
  double tint[3] = {1.0, 1.0, 1.0};
};

// Appends the stored layers of the imager (video post or shader) in order; missing values
// take the defaults.
void ReadLightGroupLayers(BaseList2D* imager, std::vector<LightGroupLayer>& out);
// Stores the list, an empty name after the last layer, and counts the change (through the
// parameter interface). The ids 10000 to 19999 hold at most 200 layers; layers past that
// are not stored (the ids after them belong to the description's header row): a warning
// names how many were dropped.
void WriteLightGroupLayers(BaseList2D* imager, const std::vector<LightGroupLayer>& layers);
// By name, then "default", then "<residual_lights>".
void SortLightGroupLayers(std::vector<LightGroupLayer>& layers);
// Appends the layers whose names are not stored yet, sorts and writes.
void AddLightGroupLayers(BaseList2D* imager, const std::vector<LightGroupLayer>& layers);
// The same for one layer, and for a default layer of that name.
void AddLightGroupLayer(BaseList2D* imager, const LightGroupLayer& layer);
void AddLightGroupLayerByName(BaseList2D* imager, const std::string& name);
// Whether a stored layer is soloed, or muted.
bool HasSoloLayer(BaseList2D* imager);
bool HasMutedLayer(BaseList2D* imager);
// Each true when the stored list changed (and was written).
bool RemoveLightGroupLayerAt(BaseList2D* imager, Int32 index);
bool RemoveLightGroupLayerByName(BaseList2D* imager, const std::string& name);
// A light group took a new name: its layer takes it too. When a layer of the new name is
// there already (two groups merged), the renamed one goes, so one layer stands for the
// group. Empty names change nothing.
bool RenameLightGroupLayers(BaseList2D* imager, const std::string& oldName, const std::string& newName);
// The rules after a solo (mute) switch was set: with any layer soloed (muted), every mute
// (solo) becomes the opposite of the layer's solo (mute); with none, every mute (solo) is
// cleared.
void ApplySoloToLayers(BaseList2D* imager);
void ApplyMuteToLayers(BaseList2D* imager);
// Clears every solo and mute (a Ctrl-click on a row button, before its own switch).
void ClearLayerSoloMute(BaseList2D* imager);

// A light group as the layer list offers it.
struct LightGroupEntry {
  Int32 id = 0;
  std::string name;
  bool mute = false;
  bool solo = false;
};
// The table's groups by name, "default" after them, then "<residual_lights>".
void BuildLightGroupList(LightGroupTable& table, std::vector<LightGroupEntry>& out);
// The light mixer's rows in the description's layer group: on the first build the list is
// filled from the scene's light groups (when it has any besides "default"); without groups
// the items that say so are shown instead.
void BuildLightGroupLayerDescription(BaseList2D* imager, Description* description);
// The Add Layer menu: every light group (those with a layer disabled), "all" and "all light
// groups", and the lights without a group (each then gets a group of its own).
void ShowAddLayerMenu(BaseList2D* imager);
