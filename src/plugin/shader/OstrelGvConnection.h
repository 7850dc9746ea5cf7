// One connection of a graph-view shader network, with both ends resolved through their
// references (ResolveGvReference). The empty connection is {null, -1, null, -1, null, null}.
#pragma once
#include "c4d.h"

class GvNode;

struct OstrelGvConnection {
  GvNode* source = nullptr;
  Int32 sourcePortId = -1;
  GvNode* destination = nullptr;
  Int32 destinationPortId = -1;  // the root port id for a connection into the root
  BaseList2D* resolvedSource = nullptr;
  BaseList2D* resolvedDestination = nullptr;

  bool IsEmpty() const { return !source && !destination; }
  friend bool operator==(const OstrelGvConnection&, const OstrelGvConnection&) = default;
};
