// What the shader network layer reads of a renderer shader's registry record.
#pragma once
#include <optional>
#include <string>

#include "c4d.h"

struct ShaderEntryView {
  Int32 typeId = 0;
  Int32 gvPluginId = 0;  // the graph-view operator the shader registered; 0 = the generic one
  std::string name;
  Int32 classification = 0;
  std::string previewScene;
  Vector nodeColor;
};

// From the renderer shader registry (built on first use): the record of a renderer type
// id, or of the shader that registered a graph-view operator; none when the registry holds
// no such shader.
std::optional<ShaderEntryView> FindShaderEntry(Int32 typeId);
std::optional<ShaderEntryView> FindShaderEntryByGvPlugin(Int32 gvPluginId);
