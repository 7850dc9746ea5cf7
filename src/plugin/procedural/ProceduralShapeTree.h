// The shape tree of a procedural: every node of its expanded scene file (cameras, lights,
// shapes, shaders) by name, with the path prefixes before '/' or '|' as parent items. Built
// on the main thread by rendering the object's node in a private universe.
#pragma once
#include "c4d.h"
#include "plugin/util/host/TreeItem.h"

class BaseObject;

// One row: the item's object value is the absolute djb2 hash of its path, its name the path.
struct ShapeTreeItem : TreeItem {
  bool isNode = false;  // a renderer node has this path (else it only groups others)
  String typeName;      // the node's entry ("polymesh", ...); empty for grouping items
};

// The root (opened, no name) of a new tree, or null after a warning box when the file
// cannot be opened. An object without a file gives an empty root. Free it with
// FreeShapeTree.
ShapeTreeItem* BuildShapeTree(BaseObject* object);
void FreeShapeTree(TreeItem*& root);
// A deep copy of a tree (items and links); null for null.
ShapeTreeItem* CopyShapeTree(const TreeItem* root);
