// The node editor's command plug-ins: they act on the active node material of the document
// (one of the renderer's node space; any other material is left alone). Four set a root
// port of the end node from the first selected node, one writes the selected texture to
// files, one loads a folder of textures as image nodes, one moves the selection into a
// reference material; the last runs the host's "delete unused nodes" whatever is active.
#pragma once
#include "c4d.h"

inline constexpr Int32 kNodeEditorDeleteUnusedHostCommand = 465002315;

// Connects the output of the first selected node of the material's graph to the root port
// (its legacy id), replacing what fed it, in one transaction.
void SetRootConnection(BaseMaterial* material, Int32 rootPortId);
