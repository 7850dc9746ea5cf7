// The host shaders that the plug-in exports as renderer nodes: host shader id, renderer
// name and type id, label, classification flags, the value the shader network editor reads,
// the description group of the host-shader node that belongs to the shader, and the map of
// host parameter ids to renderer parameters. Built once, never changed.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "c4d.h"

struct C4DShaderParam {
  Int32 id;          // renderer parameter id: |djb2("<renderer name>.<name>")|
  std::string name;  // renderer parameter name
};

struct C4DShaderEntry {
  Int32 hostShaderId;
  Int32 typeId;
  String name;
  String label;
  Int32 flags;
  Int32 editorValue;
  Int32 descriptionGroup;  // 0 = none
  std::map<Int32, C4DShaderParam> params;
};

// The table and its lookups are OstrelShaderNetwork::GetC4DShaderTable, FindC4DShaderEntry, ...

// The node colour of host-shader nodes: the preferences' node colour of "C4D shaders"
// (sub-container 3000 of the plug-in's preferences), else (97, 98, 100) / 255.
Vector GetC4DShaderNodeColor();
