// One item of a node tree: a creatable node type (node type id and GV operator id > 0), a
// category (node type id -1) or a tree's root. Allocated with TreeItem::Alloc.
#pragma once
#include <string>

#include "plugin/util/host/TreeItem.h"

struct NodeTreeEntry : TreeItem {
  Int32 nodeTypeId = 0;
  Int32 gvOperatorId = 0;
  String secondText;
  bool deprecated = false;
  Int32 colorId = -1;
  Float64 color[3] = {0.0, 0.0, 0.0};
  std::string categoryPath;
  bool preset = false;
  void* extra = nullptr;  // the subclass's (a preset entry keeps its preset name here)
};
