// Renderer node values copied into a shader node of a material, the reverse of the shader
// translators' parameter export: a shader graph read from a renderer file becomes a legacy
// shader network (graph-view node) or a node material (graph node). Graph nodes take the
// colour manager's host-OCIO flag as conversion mode, graph-view nodes its profile mode.
#pragma once
#include "c4d.h"
#include "ox/ox.h"

class C4DOxParam;
class OstrelColorManager;
class OstrelShaderNode;
class TranslatorUtil;

// Every shown parameter of the node's entry into the shader node; nothing without a shader
// node, for a plain host object, or (graph nodes) without a renderer node.
void ImportShaderNodeParameters(const OtNode* node, OstrelShaderNode* shaderNode, TranslatorUtil* util,
                                OstrelColorManager* colorManager, Float unitScale);
// One parameter into a graph node's port of the same name. Arrays, shader and object links
// and object lists are skipped with one warning each.
void ImportGraphNodeParameter(const OtNode* node, OstrelShaderNode* shaderNode, const C4DOxParam* param,
                              OstrelColorManager* colorManager, Float unitScale);
