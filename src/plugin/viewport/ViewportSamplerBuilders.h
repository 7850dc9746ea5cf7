// The builders of the sampler records: one per renderer node type, reading the node's
// parameters once (connected inputs keep their source node, the others their value).
#pragma once
#include <memory>

#include "c4d.h"
#include "plugin/viewport/ViewportSamplers.h"

class GvNode;
class OstrelViewportShader;

// The record of a node of that type; null for a type without record.
std::unique_ptr<ViewportSampler> BuildSamplerRecord(const OstrelViewportShader& shader, GvNode* node, Int32 nodeType,
                                                    const InitRenderStruct* irs);

// The colour of complex_ior's built-in metal presets (material 1 to 11); white for other
// numbers. Material 0 reads the node's reflectivity instead.
Vector ComplexIorPresetColor(Int32 material);
