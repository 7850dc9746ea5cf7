// The outputs of a Substance asset for the node-material Substance node: listed as the
// host's Substance library gives them ("output (graph)" and the output's unique id) and
// written as its choice text "name;id;name;id...".
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

struct SubstanceOutput {
  std::string name;
  Int32 id = 0;
};

// Appends the asset's outputs, graph by graph; nothing for anything but a Substance asset.
void ListSubstanceOutputs(const BaseList2D* asset, std::vector<SubstanceOutput>& outputs);
// The choice text, each output's name then its id ("basecolor (Graph);5;normal (Graph);9"): the
// Substance node's channel port reads its entries in that order. A ";" inside a name becomes
// "," so that every name keeps its id.
String FormatChoiceList(const std::vector<SubstanceOutput>& outputs);
