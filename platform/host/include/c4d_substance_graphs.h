// The graphs of a Substance asset and the outputs of each graph, as the host's Substance
// library (1034607) lists them: by index, in the library's order. An element that is no
// Substance asset has no graphs.
#pragma once
#include "c4d_baselist.h"

Int32 GetSubstanceGraphCount(const BaseList2D* asset);
// The graph's name; false past the last graph.
Bool GetSubstanceGraph(const BaseList2D* asset, Int32 graph, String& name);
Int32 GetSubstanceOutputCount(const BaseList2D* asset, Int32 graph);
// The output's unique id in the asset and its name; false past the last output.
Bool GetSubstanceOutput(const BaseList2D* asset, Int32 graph, Int32 output, Int32& uid, String& name);
// The same with the output's type (the library's numbering: 0 diffuse, 1 base colour,
// 2 opacity, 3 emission, 7 normal, 8 bump, 9 height, 10 displacement, 11 specular,
// 15 roughness, 20 refraction, 22 index of refraction, 27 metallic; -1 none it knows).
Bool GetSubstanceOutput(const BaseList2D* asset, Int32 graph, Int32 output, Int32& uid, String& name, Int32& type);
