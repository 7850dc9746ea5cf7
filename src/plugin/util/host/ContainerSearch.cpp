/*
 * Searches host containers by walking their entries by index until GetIndexId gives -1. The menu
 * functions compare string entries or sub-menu titles and return pointers to the stored values, so
 * a result is usable only while the container keeps that entry. The pointer variants add a null
 * check and then use the reference versions. The nested string search alternates between
 * FindStringInContainer, which looks at one level, and SearchStrings, which goes down into the
 * sub-containers.
 */
#include "plugin/util/host/ContainerSearch.h"

#include "c4d_basecontainer.h"
#include "c4d_gedata.h"
#include "c4d_string.h"

namespace {

constexpr Int32 kMenuTitle = 4;

// The title must be stored as a string and match exactly; the type test keeps a container without
// a title from matching an empty one.
bool IsSubMenuTitled(const GeData* entry, const String& title) {
  if (!entry || entry->GetType() != DA_CONTAINER || !entry->GetContainer()) return false;
  const BaseContainer* menu = entry->GetContainer();
  return menu->GetType(kMenuTitle) == DA_STRING && menu->GetString(kMenuTitle).Compare(title) == 0;
}

BaseContainer* SubMenuOf(const GeData* entry) {
  return entry && entry->GetType() == DA_CONTAINER ? entry->GetContainer() : nullptr;
}

Int FindStringIndex(const BaseContainer& menu, const String& text) {
  for (Int index = 0; menu.GetIndexId(index) != -1; ++index) {
    const GeData* entry = menu.GetIndexData(index);
    if (entry && entry->GetType() == DA_STRING && entry->GetString().Compare(text) == 0) return index;
  }
  return -1;
}

// The first non-empty result of the search in the sub-containers, depth first.
String SearchStrings(const BaseContainer& data, Int32 searched) {
  // Passing each sub-container back to FindStringInContainer makes the search recursive. An empty
  // result counts as not found, so the next sibling is tried.
  for (Int index = 0;; ++index) {
    const Int32 id = data.GetIndexId(index);
    if (id == -1) break;
    // Only the descent leaves out id 1; a caller asking for the string under id 1 still gets it
    // from the direct lookup.
    if (id == 1) continue;
    const GeData* entry = data.GetIndexData(index);
    if (entry && entry->GetType() == DA_CONTAINER && entry->GetContainer()) {
      const String found = FindStringInContainer(*entry->GetContainer(), searched);
      if (found.IsPopulated()) return found;
    }
  }
  return String();
}

}  // namespace

const GeData* FindStringEntry(const BaseContainer& menu, const String& text) {
  const Int index = FindStringIndex(menu, text);
  return index >= 0 ? menu.GetIndexData(index) : nullptr;
}

// Null means either that the text is missing or that it is the first entry, which has nothing
// before it.
const GeData* FindEntryBeforeString(const BaseContainer& menu, const String& text) {
  const Int index = FindStringIndex(menu, text);
  return index > 0 ? menu.GetIndexData(index - 1) : nullptr;
}

const GeData* SearchSubMenuEntry(const BaseContainer& menu, const String& title) {
  for (Int index = 0; menu.GetIndexId(index) != -1; ++index) {
    const GeData* entry = menu.GetIndexData(index);
    if (IsSubMenuTitled(entry, title)) return entry;
  }
  return nullptr;
}

// Each sub-menu is tested before its own content, and its content before the next sibling. A match
// nested in the first sub-menu therefore wins over a top-level match that comes later.
const GeData* SearchSubMenuEntryDeep(const BaseContainer& menu, const String& title) {
  for (Int index = 0; menu.GetIndexId(index) != -1; ++index) {
    const GeData* entry = menu.GetIndexData(index);
    const BaseContainer* sub = SubMenuOf(entry);
    if (!sub) continue;
    if (IsSubMenuTitled(entry, title)) return entry;
    if (const GeData* found = SearchSubMenuEntryDeep(*sub, title)) return found;
  }
  return nullptr;
}

const GeData* FindSubMenuEntry(const BaseContainer* menu, const String& title) {
  return menu ? SearchSubMenuEntry(*menu, title) : nullptr;
}

BaseContainer* FindSubMenu(const BaseContainer* menu, const String& title) {
  return SubMenuOf(FindSubMenuEntry(menu, title));
}

const GeData* FindSubMenuEntryDeep(const BaseContainer* menu, const String& title) {
  return menu ? SearchSubMenuEntryDeep(*menu, title) : nullptr;
}

BaseContainer* FindSubMenuDeep(const BaseContainer* menu, const String& title) {
  return SubMenuOf(FindSubMenuEntryDeep(menu, title));
}

// Gives the entry after which a sub-menu with this title keeps the alphabetical order, which
// presumes sub-menus already sorted. With "A" and "C" stored, "B" stops at "C" (index 1) and
// yields "A"; "D" runs to the end and yields "C". Null means the front, or a null or empty menu.
const GeData* FindSubMenuInsertPosition(const BaseContainer* menu, const String& title) {
  if (!menu || menu->GetIndexId(0) == -1) return nullptr;
  Int index = 0;
  for (; menu->GetIndexId(index) != -1; ++index) {
    const BaseContainer* sub = SubMenuOf(menu->GetIndexData(index));
    // Only a strictly greater title stops the walk, so a new sub-menu goes behind one of the same
    // title. Entries that are not containers are passed over, yet can be the one returned.
    if (sub && sub->GetString(kMenuTitle).Compare(title) > 0) {
      return index > 0 ? menu->GetIndexData(index - 1) : nullptr;
    }
  }
  // The early return for an empty menu guarantees that index is at least 1 here.
  return menu->GetIndexData(index - 1);
}

const GeData* FindStringEntry(const BaseContainer& menu, const char* text) { return FindStringEntry(menu, String(text)); }
const GeData* FindEntryBeforeString(const BaseContainer& menu, const char* text) {
  return FindEntryBeforeString(menu, String(text));
}
const GeData* FindSubMenuEntry(const BaseContainer* menu, const char* title) { return FindSubMenuEntry(menu, String(title)); }
BaseContainer* FindSubMenu(const BaseContainer* menu, const char* title) { return FindSubMenu(menu, String(title)); }
const GeData* FindSubMenuEntryDeep(const BaseContainer* menu, const char* title) {
  return FindSubMenuEntryDeep(menu, String(title));
}
BaseContainer* FindSubMenuDeep(const BaseContainer* menu, const char* title) { return FindSubMenuDeep(menu, String(title)); }

// An entry with this id ends the search at this level even when its string is empty;
// sub-containers are searched only when the id is absent.
String FindStringInContainer(const BaseContainer& data, Int32 id) {
  if (data.FindIndex(id) >= 0) return data.GetString(id);
  return SearchStrings(data, id);
}
