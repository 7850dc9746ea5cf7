/*
 * Chooses the translator for a shader node of a node material. The node's path and each table name
 * are turned into ids by the same function and compared; the first match makes the translator, and
 * a node that matches no row gets the general OstrelShaderTranslator. The result is allocated with
 * new and no pointer to it is kept here.
 */
#include "plugin/translators/GraphShaderTranslatorFactory.h"

#include "maxon/graph.h"
#include "plugin/shader/node/NodeGraphUtils.h"
#include "plugin/translators/DisplacementShaderTranslator.h"
#include "plugin/translators/NoiseShaderTranslator.h"
#include "plugin/translators/SubstanceShaderTranslator.h"
#include "plugin/translators/ObjectShaderTranslator.h"
#include "plugin/translators/OstrelLightBlockerTranslator.h"
#include "plugin/translators/OstrelOslTranslator.h"
#include "plugin/translators/OstrelRampFloatShaderTranslator.h"
#include "plugin/translators/OstrelRampRgbShaderTranslator.h"
#include "plugin/translators/OstrelShaderTranslator.h"
#include "plugin/translators/ReferenceShaderTranslator.h"
#include "plugin/translators/ValueShaderTranslator.h"
#include "plugin/translators/VertexMapShaderTranslator.h"
#include "plugin/translators/XparticlesShaderTranslator.h"
#include "plugin/util/Logging.h"

namespace {

using GraphMaker = AbstractShaderTranslator* (*)(const maxon::GraphNode&, BaseMaterial*, RenderContext*);

// C++ gives no address for a constructor, so this wraps one in a plain function that the table can
// hold.
template <class T>
AbstractShaderTranslator* MakeGraph(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context) {
  return new T(node, material, context);
}

struct GraphRow {
  const char* name;
  GraphMaker make;  // null: the shader's translator has no graph form
};

// A shader needs a row here only if the general translator does not suit it.
const GraphRow kGraphShaderRows[] = {
    {"osl", MakeGraph<OstrelOslTranslator>},
    {"xparticles", MakeGraph<XparticlesShaderTranslator>},
    {"value", MakeGraph<ValueShaderTranslator>},
    {"object", MakeGraph<ObjectShaderTranslator>},
    {"ramp_rgb", MakeGraph<OstrelRampRgbShaderTranslator>},
    {"ramp_float", MakeGraph<OstrelRampFloatShaderTranslator>},
    {"light_blocker", MakeGraph<OstrelLightBlockerTranslator>},
    {"displacement", MakeGraph<DisplacementShaderTranslator>},
    {"reference", MakeGraph<ReferenceShaderTranslator>},
    {"c4d_noise", MakeGraph<NoiseShaderTranslator>},
    {"c4d_substance_shader", MakeGraph<SubstanceShaderTranslator>},
    {"c4d_vertex_map", MakeGraph<VertexMapShaderTranslator>},
};

}  // namespace

AbstractShaderTranslator* CreateGraphShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                      RenderContext* context) {
  if (node.IsEmpty() || !node.IsValid()) return nullptr;
  // Comparing ids rather than text lets the port-id function settle how a path and a bare name
  // correspond.
  const Int32 nameId = ParamIdOfPortId(node.GetPath().ToString());
  for (const GraphRow& row : kGraphShaderRows) {
    if (ParamIdOfPortId(maxon::String(row.name)) != nameId) continue;
    if (row.make) return row.make(node, material, context);
    LogWarning("Shader node %s is not exported: its translator takes no node-material nodes",
               node.GetPath().ToString().GetUtf8().c_str());
    return nullptr;
  }
  // Reached only when no row matched; a matching row without a maker has already returned null.
  return new OstrelShaderTranslator(node, material, context);
}
