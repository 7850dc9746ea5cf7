/*
 * Builds, searches, selects and frees trees whose records are linked by parent, child, prev and
 * next. Inserting calls set these links, and the walks rely on them being consistent. Searches and
 * selection calls share one pre-order visitor, while row lookups count positions with a counter
 * passed through the recursion. Most walks given an item also cover its following siblings, so
 * passing a first child covers the whole list.
 */
#include "plugin/util/host/TreeItem.h"

#include <cstring>

#include "plugin/util/text/StringUtils.h"

namespace {

// Calls visit on the item, its descendants and its following siblings with theirs, in
// pre-order, until visit answers true; returns the item it stopped at.
template <typename Visit>
TreeItem* VisitPreOrder(TreeItem* item, Visit&& visit) {
  // Siblings are handled by the loop and only children by recursion, so the call depth follows the
  // depth of the tree, not the length of a list.
  for (TreeItem* it = item; it; it = it->next) {
    if (visit(it)) return it;
    if (TreeItem* found = VisitPreOrder(it->child, visit)) return found;
  }
  return nullptr;
}

// The sort key: the name in the host's 8-bit form (at most 255 bytes), A-Z folded.
struct NameKey {
  // 255 bytes and the terminator; names that differ only beyond that compare as equal.
  char text[256];
  explicit NameKey(const TreeItem* item) {
    item->name.GetCString(text, sizeof text, STRINGENCODING_XBIT);
    ToLowerCString(text);
  }
  int Compare(const NameKey& other) const {
    return std::strcmp(text, other.text);  // bytes compared as unsigned char
  }
};

}  // namespace

void TreeItem::Free(TreeItem*& item) { DeleteObj(item); }

// Drops the links without freeing what they point to, so it is meant for a record that is not yet
// part of a tree.
void TreeItem::Init(TreeItem* item) {
  if (!item) return;
  item->object = nullptr;
  item->name = String();
  item->open = false;
  item->selected = false;
  item->enabled = true;
  item->parent = item->child = item->prev = item->next = nullptr;
}

// Finds the end by walking the sibling list, so each append costs time in proportion to the
// children already there.
void TreeItem::AppendChild(TreeItem* parent, TreeItem* item) {
  if (!parent || !item) return;
  if (TreeItem* last = GetLastChild(parent)) {
    last->next = item;
    item->prev = last;
  } else {
    parent->child = item;
  }
  item->parent = parent;
}

// Joins just these two records; the parent and any former neighbours keep their links.
void TreeItem::SetNext(TreeItem* item, TreeItem* other) {
  if (!item) return;
  item->next = other;
  if (other) other->prev = item;
}

// Expects the existing children to be in key order already, since it stops at the first greater
// one.
void TreeItem::InsertChildSorted(TreeItem* parent, TreeItem* item) {
  if (!parent || !item) return;
  item->parent = parent;
  if (!parent->child) {
    parent->child = item;
    return;
  }
  const NameKey key(item);
  TreeItem* last = nullptr;
  for (TreeItem* sibling = parent->child; sibling; sibling = sibling->next) {
    // Strictly greater, so an equal name is passed over: "BETA" goes after an existing "Beta" and
    // before "gamma".
    if (NameKey(sibling).Compare(key) > 0) {
      item->prev = sibling->prev;
      item->next = sibling;
      // The old prev must be used before it is overwritten below; without one, the item becomes
      // the first child.
      if (sibling->prev) sibling->prev->next = item;
      else parent->child = item;
      sibling->prev = item;
      return;
    }
    last = sibling;
  }
  // The list was not empty, so last is set here.
  last->next = item;
  item->prev = last;
}

void TreeItem::FreeChildren(TreeItem* item) {
  if (!item) return;
  // An explicit stack: long sibling lists must not exhaust the call stack.
  std::vector<TreeItem*> pending;
  if (item->child) pending.push_back(item->child);
  if (item->next) pending.push_back(item->next);
  // The links are cut once their targets are on the stack, so the surviving item does not point to
  // freed records.
  item->child = item->next = nullptr;
  while (!pending.empty()) {
    TreeItem* current = pending.back();
    pending.pop_back();
    // Both links are saved before the record is freed. Each record is reached through a single
    // child or next link, so it is pushed once.
    if (current->child) pending.push_back(current->child);
    if (current->next) pending.push_back(current->next);
    Free(current);
  }
}

TreeItem* TreeItem::GetRoot(TreeItem* item) {
  while (item && item->parent) item = item->parent;
  return item;
}

TreeItem* TreeItem::GetLastChild(const TreeItem* item) {
  if (!item) return nullptr;
  TreeItem* last = item->child;
  while (last && last->next) last = last->next;
  return last;
}

TreeItem* TreeItem::GetPrevVisible(TreeItem* item) {
  if (!item) return nullptr;
  // A first child has its parent as the row above; for a top-level row that is the root, which is
  // no row itself.
  if (!item->prev) return item->parent;
  // Goes down to the last open descendant of the previous sibling: if that is open with children X
  // and Y, and Y is closed, the answer is Y.
  TreeItem* candidate = item->prev;
  while (candidate->open && candidate->child) candidate = GetLastChild(candidate);
  return candidate;
}

TreeItem* TreeItem::GetNextVisible(TreeItem* item) {
  if (!item) return nullptr;
  if (item->open && item->child) return item->child;
  // Climbs until some ancestor, or the item itself, has a following sibling; null means the item
  // was the last row.
  for (TreeItem* it = item; it; it = it->parent)
    if (it->next) return it->next;
  return nullptr;
}

TreeItem* TreeItem::FindByIndex(const TreeItem* root, int32_t index, bool visibleOnly) {
  // The root stands for no row: numbering starts with its first child.
  int32_t counter = -1;
  return FindByPositionInChildren(root, index, visibleOnly, counter);
}

TreeItem* TreeItem::FindByObject(TreeItem* item, const void* object) {
  return VisitPreOrder(item, [object](const TreeItem* it) { return it->object == object; });
}

TreeItem* TreeItem::FindChildByName(const TreeItem* item, const char* name) {
  if (!item) return nullptr;
  const String wanted(name);
  for (TreeItem* child = item->child; child; child = child->next)
    if (child->name == wanted) return child;
  return nullptr;
}

// Counts the item itself first, unlike FindByPositionInChildren, which starts with its children.
TreeItem* TreeItem::FindByPositionFrom(TreeItem* item, int32_t wanted, bool visibleOnly, int32_t& counter) {
  if (!item) return nullptr;
  if (++counter == wanted) return item;
  if (visibleOnly && !item->open) return nullptr;
  return FindByPositionInChildren(item, wanted, visibleOnly, counter);
}

TreeItem* TreeItem::FindByPositionInChildren(const TreeItem* item, int32_t wanted, bool visibleOnly,
                                             int32_t& counter) {
  if (!item) return nullptr;
  // The counter is shared by all levels. For A with child A1, followed by B, the rows are 0, 1 and
  // 2; with visibleOnly and A closed, B is row 1.
  for (TreeItem* child = item->child; child; child = child->next) {
    if (++counter == wanted) return child;
    if (visibleOnly && !child->open) continue;
    if (TreeItem* found = FindByPositionInChildren(child, wanted, visibleOnly, counter)) return found;
  }
  return nullptr;
}

TreeItem* TreeItem::FindFirstSelected(TreeItem* item) {
  return VisitPreOrder(item, [](const TreeItem* it) { return it->selected; });
}

void TreeItem::CollectSelected(TreeItem* item, std::vector<TreeItem*>& selected) {
  VisitPreOrder(item, [&selected](TreeItem* it) {
    if (it->selected) selected.push_back(it);
    // Answering false keeps the visitor going through the whole range, so the items are collected
    // in pre-order.
    return false;
  });
}

void TreeItem::CollectSelectedObjects(TreeItem* item, std::set<void*>& objects) {
  VisitPreOrder(item, [&objects](const TreeItem* it) {
    if (it->selected) objects.insert(it->object);
    return false;
  });
}

void TreeItem::SelectObjects(TreeItem* item, const std::set<void*>& objects, bool add) {
  // Clearing comes before the empty check, so an empty set without add deselects everything in
  // range.
  if (!add) DeselectAll(item);
  if (objects.empty()) return;
  VisitPreOrder(item, [&objects](TreeItem* it) {
    // Matches by pointer, so several rows that share one object are all selected.
    if (objects.count(it->object)) it->selected = true;
    return false;
  });
}

void TreeItem::SelectAll(TreeItem* item) {
  VisitPreOrder(item, [](TreeItem* it) {
    it->selected = true;
    return false;
  });
}

void TreeItem::DeselectAll(TreeItem* item) {
  VisitPreOrder(item, [](TreeItem* it) {
    it->selected = false;
    return false;
  });
}
