// The graphs of a Substance asset and the outputs of each graph, as the host's Substance
// library (1034607) lists them: by index, in the library's order. An element that is no
// Substance asset has no graphs.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"

Int32 GetSubstanceGraphCount(const BaseList2D* asset);
// The graph's name; false past the last graph.
Bool GetSubstanceGraph(const BaseList2D* asset, Int32 graph, String& name);
Int32 GetSubstanceOutputCount(const BaseList2D* asset, Int32 graph);
// The output's unique id in the asset and its name; false past the last output.
Bool GetSubstanceOutput(const BaseList2D* asset, Int32 graph, Int32 output, Int32& uid, String& name);
// The same with the output's type (SUBSTANCE_OUTPUT_TYPE_*; -1 for one the library does
// not know).
Bool GetSubstanceOutput(const BaseList2D* asset, Int32 graph, Int32 output, Int32& uid, String& name, Int32& type);

// Types of Substance outputs, as the library numbers them.
enum : Int32 {
  SUBSTANCE_OUTPUT_TYPE_DIFFUSE = 0,
  SUBSTANCE_OUTPUT_TYPE_BASECOLOR = 1,
  SUBSTANCE_OUTPUT_TYPE_OPACITY = 2,
  SUBSTANCE_OUTPUT_TYPE_EMISSIVE = 3,
  SUBSTANCE_OUTPUT_TYPE_NORMAL = 7,
  SUBSTANCE_OUTPUT_TYPE_BUMP = 8,
  SUBSTANCE_OUTPUT_TYPE_HEIGHT = 9,
  SUBSTANCE_OUTPUT_TYPE_DISPLACEMENT = 10,
  SUBSTANCE_OUTPUT_TYPE_SPECULAR = 11,
  SUBSTANCE_OUTPUT_TYPE_ROUGHNESS = 15,
  SUBSTANCE_OUTPUT_TYPE_REFRACTION = 20,
  SUBSTANCE_OUTPUT_TYPE_IOR = 22,
  SUBSTANCE_OUTPUT_TYPE_METALLIC = 27,
};
#pragma GCC visibility pop
