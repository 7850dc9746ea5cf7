// The node record behind the plug-in's tree views and the operations that build, walk,
// select and free such trees.
//
// Records live in host memory: allocate them with TreeItem::Alloc (a view may allocate a
// record type derived from TreeItem) and free them with FreeChildren and Free. Siblings
// are doubly linked through prev and next.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "c4d.h"

struct TreeItem {
  virtual ~TreeItem() = default;

  void* object = nullptr;  // the element the row stands for; an identity key
  String name;
  bool open = false;
  bool selected = false;
  bool enabled = true;
  TreeItem* parent = nullptr;
  TreeItem* child = nullptr;
  TreeItem* prev = nullptr;
  TreeItem* next = nullptr;

  // A new record of type T (TreeItem or derived), initialised; null when out of memory.
  template <typename T = TreeItem>
  static T* Alloc() {
    T* item = NewObjClear<T>();
    if (item) Init(item);
    return item;
  }
  // Frees one record (not its children or siblings) and clears the pointer.
  static void Free(TreeItem*& item);

  // ---- Building and freeing ----
  static void Init(TreeItem* item);
  // The item becomes the parent's last child; its own next is left as it is.
  static void AppendChild(TreeItem* parent, TreeItem* item);
  static void SetNext(TreeItem* item, TreeItem* other);
  // Inserts the item among the parent's children by its lower-case name (the first 255
  // bytes count); equal names keep their order of insertion.
  static void InsertChildSorted(TreeItem* parent, TreeItem* item);
  // Frees every descendant and every following sibling with its descendants; the item
  // itself stays, with child and next cleared.
  static void FreeChildren(TreeItem* item);

  // ---- Walking ----
  static TreeItem* GetRoot(TreeItem* item);
  static TreeItem* GetLastChild(const TreeItem* item);
  // The rows shown above and below the item.
  static TreeItem* GetPrevVisible(TreeItem* item);
  static TreeItem* GetNextVisible(TreeItem* item);
  // The row at index below root (root itself is no row; its first child is row 0), in
  // pre-order; with visibleOnly the children of closed items are skipped.
  static TreeItem* FindByIndex(const TreeItem* root, int32_t index, bool visibleOnly);
  // Pre-order over the item, its descendants and its following siblings with theirs.
  static TreeItem* FindByObject(TreeItem* item, const void* object);
  // The first direct child with exactly this name.
  static TreeItem* FindChildByName(const TreeItem* item, const char* name);
  // Position search with a running counter (the position of the item counted last).
  static TreeItem* FindByPositionFrom(TreeItem* item, int32_t wanted, bool visibleOnly, int32_t& counter);
  static TreeItem* FindByPositionInChildren(const TreeItem* item, int32_t wanted, bool visibleOnly,
                                            int32_t& counter);

  // ---- Selection: over the item, its descendants and its following siblings ----
  static TreeItem* FindFirstSelected(TreeItem* item);
  static void CollectSelected(TreeItem* item, std::vector<TreeItem*>& selected);
  static void CollectSelectedObjects(TreeItem* item, std::set<void*>& objects);
  // Without add every selection is cleared first.
  static void SelectObjects(TreeItem* item, const std::set<void*>& objects, bool add);
  static void SelectAll(TreeItem* item);
  static void DeselectAll(TreeItem* item);
};
