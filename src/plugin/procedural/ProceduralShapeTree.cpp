/*
 * Renders a procedural in a private universe and turns the names of the resulting nodes into a
 * tree of path items. BuildShapeTree first gathers the nodes in a map by name, then
 * ShapeTreeBuilder makes one item per path and adds grouping items for prefixes that are not nodes
 * themselves. The items hold hashes and copied strings rather than node pointers, so the tree
 * outlives the universe it came from. Copying a tree and making missing parents both use loops
 * instead of recursion, because the depth depends on the names in the user's file.
 */
#include "plugin/procedural/ProceduralShapeTree.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "c4d_baseobject.h"
#include "ox/ox.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/procedural/ProceduralPreviewLoader.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Node kinds listed: cameras, lights, shapes and shaders.
constexpr int kListedNodeTypes = OX_NODE_CAMERA | OX_NODE_LIGHT | OX_NODE_SHAPE | OX_NODE_SHADER;

ShapeTreeItem* NewItem() { return TreeItem::Alloc<ShapeTreeItem>(); }

// Items by path; parents from the path's prefixes.
class ShapeTreeBuilder {
public:
  ShapeTreeBuilder(ShapeTreeItem* root, const std::map<std::string, const OtNode*>& nodes)
      : _root(root), _nodes(nodes) {}

  // The item of the path, made with the items of its prefixes that do not exist yet. A name
  // comes from the user's scene file and may hold any number of separators: the missing
  // prefixes are found by their lengths alone, then made from the outermost in.
  ShapeTreeItem* GetShapeItem(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto found = _items.find(path); found != _items.end()) return found->second;
    // For "/a/b|c" with no items yet, the lengths become 6, 4 and 2, and the search stops at the
    // separator at index 0, since the prefix before it would be empty. Walking them backwards
    // makes "/a", "/a/b" and "/a/b|c", each appended to the one before. If "/a" already exists,
    // the search stops there and it becomes the parent of "/a/b".
    std::vector<size_t> missing{path.size()};  // lengths of the prefixes to make, innermost first
    TreeItem* parent = _root;
    for (size_t end = path.size(); end > 0;) {
      const size_t separator = path.find_last_of("/|", end - 1);
      if (separator == std::string::npos || separator == 0) break;
      // The map's transparent comparison lets a string_view be looked up, so no string is
      // allocated for each prefix of a long path.
      if (auto found = _items.find(std::string_view(path).substr(0, separator)); found != _items.end()) {
        parent = found->second;
        break;
      }
      missing.push_back(separator);
      end = separator;
    }
    ShapeTreeItem* item = nullptr;
    for (auto length = missing.rbegin(); length != missing.rend(); ++length) {
      item = MakeItem(path.substr(0, *length));
      if (!item) return nullptr;
      TreeItem::AppendChild(parent, item);
      parent = item;
    }
    return item;
  }

private:
  ShapeTreeItem* MakeItem(const std::string& path) {
    ShapeTreeItem* item = NewItem();
    if (!item) return nullptr;
    item->object = reinterpret_cast<void*>(static_cast<std::uintptr_t>(HashName(path.c_str())));
    item->name = String(path.c_str());
    item->open = true;
    // A path without a node keeps isNode false and an empty type name, which marks it as a mere
    // grouping item.
    if (auto node = _nodes.find(path); node != _nodes.end()) {
      item->isNode = true;
      const OtNodeEntry* entry = OxNodeGetNodeEntry(node->second);
      item->typeName = String(entry ? OxNodeEntryGetName(entry).c_str() : "");
    }
    _items.emplace(path, item);
    return item;
  }

  ShapeTreeItem* _root;
  // Held by reference: the map must outlive the builder, and its node pointers must still be valid
  // while items are made.
  const std::map<std::string, const OtNode*>& _nodes;
  std::map<std::string, ShapeTreeItem*, std::less<>> _items;
};

// True just for the three file-based types when their filename parameter is empty. Other types
// leave fileId at 0 and count as having what they need, so BuildShapeTree goes on to render them.
bool HasNoFile(const BaseObject* object) {
  const BaseContainer* bc = object->GetDataInstance();
  const Int32 type = bc->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
  Int32 fileId = 0;
  if (type == kProceduralTypeFile) fileId = PROCEDURAL_FILENAME;
  else if (type == EntryIds::kAlembic) fileId = ParamIds::kAlembicFilename;
  else if (type == EntryIds::kUsd) fileId = ParamIds::kUsdFilename;
  return fileId != 0 && FilenameToStdString(bc->GetFilename(fileId)).empty();
}

ShapeTreeItem* CopyFields(const TreeItem* source) {
  ShapeTreeItem* copy = NewItem();
  if (!copy) return nullptr;
  copy->object = source->object;
  copy->name = source->name;
  copy->open = source->open;
  copy->selected = source->selected;
  // A source that is a plain TreeItem has no such fields, and its copy keeps the defaults.
  if (const auto* shape = dynamic_cast<const ShapeTreeItem*>(source)) {
    copy->isNode = shape->isNode;
    copy->typeName = shape->typeName;
  }
  return copy;
}

// Copies the item and its descendants with an explicit stack: a tree is as deep as the
// longest path of the file has separators. An item that cannot be made is left out with
// its descendants.
TreeItem* CopyItem(const TreeItem* source) {
  TreeItem* root = CopyFields(source);
  if (!root) return nullptr;
  std::vector<std::pair<const TreeItem*, TreeItem*>> pending{{source, root}};
  while (!pending.empty()) {
    // Taking the last pair first changes the order in which parents are visited, not the order of
    // siblings: all children of one item are appended in a single pass along its list.
    const auto [from, to] = pending.back();
    pending.pop_back();
    for (const TreeItem* child = from->child; child; child = child->next)
      if (TreeItem* childCopy = CopyFields(child)) {
        TreeItem::AppendChild(to, childCopy);
        pending.emplace_back(child, childCopy);
      }
  }
  return root;
}

}  // namespace

ShapeTreeItem* BuildShapeTree(BaseObject* object) {
  if (!object) return nullptr;
  if (HasNoFile(object)) {
    ShapeTreeItem* root = NewItem();
    if (root) root->open = true;
    return root;
  }
  RendererLogSettings log;
  log.consoleCallback = true;
  log.logMask = 4;
  log.maxWarnings = 5;
  BeginRendererSession(1, true, true, &log);
  BaseDocument* doc = GetActiveDocument();
  OtUniverse* universe = OxUniverse();
  OtNode* options = OxUniverseGetOptions(universe);
  SetProceduralSearchPath(options, doc);
  SetPluginSearchPath(options, doc);
  OtNode* node = nullptr;
  if (object->GetDataInstance()->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile) == kProceduralTypeFile) {
    node = OxNode(universe, EntryNames::kProcedural, "myproc");
    std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(doc);
    const std::string path = resolver ? ResolveProceduralPath(object, *resolver, -1, true) : std::string();
    // With no resolver or an empty path, the node's filename is left unset and the render's result
    // decides what happens.
    if (!path.empty()) OxNodeSetStr(node, ParamNames::kFilename, path.c_str());
  } else {
    node = CreateProceduralPreviewNode(doc, object, universe);
  }
  // Shared by the failure exits and the normal end. Where a render session exists, it is destroyed
  // before this runs, because it works on the universe destroyed here.
  const auto finish = [&] {
    OxUniverseDestroy(universe);
    EndRendererSession();
  };
  if (!node) {
    finish();
    ShowWarningBox("Failed to open the procedural\n");
    return nullptr;
  }
  OxNodeSetMatrix(node, ParamNames::kMatrix, OxM4Identity());
  OtRenderSession* session = OxRenderSession(universe, 0);
  const int result = RenderAndWait(session, OX_RENDER_MODE_FREE);
  if (result != OX_SUCCESS) {
    OxRenderSessionDestroy(session);
    finish();
    ShowWarningBox("Failed to open the procedural (error code: %d)\n", result);
    return nullptr;
  }
  // Keyed by name, so nodes sharing a name give one row, with the last one listed supplying the
  // type. The sorted order also puts a path before its longer forms: "/a" comes before "/a/b".
  std::map<std::string, const OtNode*> nodes;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, kListedNodeTypes);
  while (!OxNodeIteratorFinished(it)) {
    const OtNode* listed = OxNodeIteratorGetNext(it);
    // Leaves out the procedural itself, so that what it expanded to is listed and not the node
    // that did the expanding.
    if (!listed || listed == node || OxNodeIs(listed, EntryNames::kListAggregate)) continue;
    const std::string name = OxNodeGetName(listed).c_str();
    if (name == "ox_bad_shader" || name == "ox_default_reflection_shader") continue;
    nodes[name] = listed;
  }
  OxNodeIteratorDestroy(it);
  ShapeTreeItem* root = NewItem();
  if (root) {
    root->open = true;
    ShapeTreeBuilder builder(root, nodes);
    // An unnamed node has an empty path, for which GetShapeItem makes no item. This loop has to
    // finish before the universe is destroyed, since MakeItem reads the node entries.
    for (const auto& entry : nodes) builder.GetShapeItem(entry.first);
  }
  OxRenderSessionDestroy(session);
  finish();
  return root;
}

void FreeShapeTree(TreeItem*& root) {
  if (!root) return;
  TreeItem::FreeChildren(root);
  TreeItem::Free(root);
}

ShapeTreeItem* CopyShapeTree(const TreeItem* root) { return root ? static_cast<ShapeTreeItem*>(CopyItem(root)) : nullptr; }
