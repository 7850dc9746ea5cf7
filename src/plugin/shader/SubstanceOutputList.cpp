/*
 * Reads the outputs of a Substance asset through the host's library into a list, and turns such a
 * list into a single choice text.
 */
#include "plugin/shader/SubstanceOutputList.h"

#include <algorithm>

#include "c4d_substance_graphs.h"
#include "plugin/util/host/HostConversions.h"

void ListSubstanceOutputs(const BaseList2D* asset, std::vector<SubstanceOutput>& outputs) {
  if (!asset || asset->GetType() != ID_SUBSTANCE_ASSET) return;
  const Int32 graphs = GetSubstanceGraphCount(asset);
  for (Int32 graph = 0; graph < graphs; ++graph) {
    String graphName;
    // A graph or output that cannot be read is skipped and the rest are still listed.
    if (!GetSubstanceGraph(asset, graph, graphName)) continue;
    const Int32 count = GetSubstanceOutputCount(asset, graph);
    for (Int32 output = 0; output < count; ++output) {
      Int32 uid = 0;
      String name;
      if (!GetSubstanceOutput(asset, graph, output, uid, name)) continue;
      outputs.push_back({StringToStdString(name) + " (" + StringToStdString(graphName) + ")", uid});
    }
  }
}

String FormatChoiceList(const std::vector<SubstanceOutput>& outputs) {
  std::string text;
  for (const SubstanceOutput& output : outputs) {
    std::string name = output.name;
    // The list is ";"-separated: a ";" kept in a name would shift every later name and id.
    std::replace(name.begin(), name.end(), ';', ',');
    // The separator precedes every entry but the first, so there is no trailing ";" and an empty
    // list gives an empty text.
    if (!text.empty()) text += ";";
    text += name + ";" + std::to_string(output.id);
  }
  return StdStringToString(text);
}
