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
