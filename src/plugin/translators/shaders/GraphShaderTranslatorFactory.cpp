/*
 * Picks the translator class for a graph node by comparing ids, not strings: the node's path and
 * each row's name go through ParamIdOfPortId, and the first equal pair decides. The row's function
 * pointer then constructs the translator. A name found in no row falls through to the generic
 * class at the end.
 */
#include "plugin/translators/shaders/GraphShaderTranslatorFactory.h"

#include "maxon/graph.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/translators/shaders/DisplacementShaderTranslator.h"
#include "plugin/translators/shaders/NoiseShaderTranslator.h"
#include "plugin/translators/shaders/SubstanceShaderTranslator.h"
#include "plugin/translators/shaders/ObjectShaderTranslator.h"
#include "plugin/translators/shaders/OstrelLightBlockerTranslator.h"
#include "plugin/translators/shaders/OstrelOslTranslator.h"
#include "plugin/translators/shaders/OstrelRampFloatShaderTranslator.h"
#include "plugin/translators/shaders/OstrelRampRgbShaderTranslator.h"
#include "plugin/translators/shaders/OstrelShaderTranslator.h"
#include "plugin/translators/shaders/ReferenceShaderTranslator.h"
#include "plugin/translators/shaders/ValueShaderTranslator.h"
#include "plugin/translators/shaders/VertexMapShaderTranslator.h"
#include "plugin/translators/shaders/XparticlesShaderTranslator.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"

namespace {

using GraphMaker = AbstractShaderTranslator* (*)(const maxon::GraphNode&, BaseMaterial*, RenderContext*);

// Gives the constructors a common function signature, as C++ has no pointers to constructors. T
// must derive from AbstractShaderTranslator and accept these three arguments.
template <class T>
AbstractShaderTranslator* MakeGraph(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context) {
  return new T(node, material, context);
}

struct GraphRow {
  const char* name;
  GraphMaker make;  // null: the shader's translator has no graph form
};

// A shader that needs its own translator gets a row here; without one it silently becomes an
// OstrelShaderTranslator. Names must give distinct ids, since a later row with an equal id is
// never reached.
const GraphRow kGraphShaderRows[] = {
    {EntryNames::kOsl, MakeGraph<OstrelOslTranslator>},
    {EntryNames::kXparticles, MakeGraph<XparticlesShaderTranslator>},
    {EntryNames::kValue, MakeGraph<ValueShaderTranslator>},
    {EntryNames::kObject, MakeGraph<ObjectShaderTranslator>},
    {EntryNames::kRampRgb, MakeGraph<OstrelRampRgbShaderTranslator>},
    {EntryNames::kRampFloat, MakeGraph<OstrelRampFloatShaderTranslator>},
    {EntryNames::kLightBlocker, MakeGraph<OstrelLightBlockerTranslator>},
    {EntryNames::kDisplacement, MakeGraph<DisplacementShaderTranslator>},
    {EntryNames::kReference, MakeGraph<ReferenceShaderTranslator>},
    {EntryNames::kC4dNoise, MakeGraph<NoiseShaderTranslator>},
    {EntryNames::kSubstanceShader, MakeGraph<SubstanceShaderTranslator>},
    {EntryNames::kC4dVertexMap, MakeGraph<VertexMapShaderTranslator>},
};

}  // namespace

AbstractShaderTranslator* CreateGraphShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                      RenderContext* context) {
  // Has to come before the path is read from the node below.
  if (node.IsEmpty() || !node.IsValid()) return nullptr;
  const Int32 nameId = ParamIdOfPortId(node.GetPath().ToString());
  for (const GraphRow& row : kGraphShaderRows) {
    if (ParamIdOfPortId(maxon::String(row.name)) != nameId) continue;
    // The result is a raw pointer from new, and nothing here keeps a copy of it.
    if (row.make) return row.make(node, material, context);
    RendererLogWarning("Shader node %s is not exported: its translator takes no node-material nodes",
                       node.GetPath().ToString().GetUtf8().c_str());
    // Ends the search with null, so that a listed shader without a maker does not reach the
    // generic translator.
    return nullptr;
  }
  return new OstrelShaderTranslator(node, material, context);
}
