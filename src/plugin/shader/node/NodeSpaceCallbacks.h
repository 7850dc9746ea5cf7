// What the host calls back into the node space for: filling the graph of a new node
// material, and choosing the provider that renders a node preview.
#pragma once
#include "maxon/data.h"
#include "maxon/graph.h"

// Adds the end node "material" (from the built-in node "com.quandrel.ostrel.material") under
// the graph's root; the template's loading error or the instantiation error is returned
// unchanged, and nothing is added then.
maxon::Result<void> CreateMaterialGraph(const maxon::GraphModelRef& graph);
// Gradient intents get the gradient preview provider, every other intent (also none) the
// shader preview provider, written under "net.maxon.nodes.previewimagerequest.provider".
maxon::Result<void> ConfigurePreviewImageRequest(maxon::DataDictionary* request);
