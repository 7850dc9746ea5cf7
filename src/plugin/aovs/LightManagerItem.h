// A row of the light manager's tree: the root (never shown), a light group or a light.
// The key (TreeItem::object) of a light row is its object, of a group row its group id;
// a light row follows its object through a link that stays empty for other rows.
#pragma once
#include <cstdint>

#include "plugin/util/host/TreeItem.h"

struct LightManagerItem : TreeItem {
  enum Kind : Int32 { kRoot = 0, kGroup = 1, kLight = 2 };

  ~LightManagerItem() override { BaseLink::Free(link); }

  static void* GroupKey(Int32 groupId) { return reinterpret_cast<void*>(static_cast<intptr_t>(groupId)); }
  Int32 GroupId() const { return static_cast<Int32>(reinterpret_cast<intptr_t>(object)); }
  // The light of a light row while it is in a document; null otherwise (deleted, or
  // removed and held by an undo step).
  BaseObject* GetLight() const {
    if (kind != kLight || !link) return nullptr;
    BaseList2D* light = link->ForceGetLink();
    return light && light->GetDocument() ? static_cast<BaseObject*>(light) : nullptr;
  }
  bool IsGroup() const { return kind == kGroup; }
  bool IsLight() const { return kind == kLight; }

  Int32 kind = kRoot;
  bool solo = false;
  bool mute = false;
  BaseLink* link = nullptr;
};
