/*
 * Reads, edits and searches host data containers, and converts strings, paths and parameter types
 * around them. Graph node helpers share one nested layout container, which is created with
 * defaults when a writer first needs it. Menu helpers walk entries by index until the id -1 marks
 * the end, and return pointers into the menu itself rather than copies. Failed lookups yield null,
 * an empty value, zero or false, so callers have to test results before use.
 */
#include "plugin/util/ContainerUtils.h"

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_graphview.h"
#include "c4d_string.h"
#include "plugin/util/StringUtils.h"
#include "c4d_description.h"
#include "c4d_filerequest.h"
#include "c4d_pathservices.h"
#include "plugin/util/HostConversions.h"

namespace {

// The layout sits two levels deep in a node's data: container 1001 holds container 1000, which
// holds the position and size fields from 100 upwards.
constexpr Int32 kGraphLayoutGroup = 1001;
constexpr Int32 kGraphLayout = 1000;
constexpr Int32 kMenuTitle = 4;

// Read-only lookup: a node without a stored layout gives null and nothing is created.
// EnsureGraphNodeLayout is the creating counterpart.
const BaseContainer* GraphLayoutOf(const BaseList2D* node) {
  if (!node) return nullptr;
  const BaseContainer* group = node->GetDataInstance()->GetContainerInstance(kGraphLayoutGroup);
  return group ? group->GetContainerInstance(kGraphLayout) : nullptr;
}

bool IsSubMenuTitled(const GeData* entry, const String& title) {
  if (!entry || entry->GetType() != DA_CONTAINER || !entry->GetContainer()) return false;
  const BaseContainer* menu = entry->GetContainer();
  // Checking the type first keeps a submenu without a title from matching an empty search title.
  return menu->GetType(kMenuTitle) == DA_STRING && menu->GetString(kMenuTitle).Compare(title) == 0;
}

BaseContainer* SubMenuOf(const GeData* entry) {
  return entry && entry->GetType() == DA_CONTAINER ? entry->GetContainer() : nullptr;
}

// Returns an index rather than the entry so that FindEntryBeforeString can step back by one. The
// result is -1 when no string entry equals the text.
Int FindStringIndex(const BaseContainer& menu, const String& text) {
  for (Int index = 0; menu.GetIndexId(index) != -1; ++index) {
    const GeData* entry = menu.GetIndexData(index);
    if (entry && entry->GetType() == DA_STRING && entry->GetString().Compare(text) == 0) return index;
  }
  return -1;
}

// The first non-empty result of the search in the sub-containers, depth first.
String SearchStrings(const BaseContainer& data, Int32 searched) {
  for (Int index = 0;; ++index) {
    const Int32 id = data.GetIndexId(index);
    if (id == -1) break;
    // Entries with id 1 are passed over, so a container stored under that id is not searched.
    if (id == 1) continue;
    const GeData* entry = data.GetIndexData(index);
    if (entry && entry->GetType() == DA_CONTAINER && entry->GetContainer()) {
      // Mutual recursion: FindStringInContainer checks the sub-container's own entries, then calls
      // back here for its children. An empty string found there does not end the search; the next
      // sibling is tried.
      const String found = FindStringInContainer(*entry->GetContainer(), searched);
      if (found.IsPopulated()) return found;
    }
  }
  return String();
}

template <typename T, typename Parse>
bool ParseWith(const std::string& text, T& value, Parse parse) {
  // Gives the output a defined value even when the text is empty. After a parse error it holds
  // whatever the parser returned, so callers must go by the return value.
  value = 0;
  if (text.empty()) return false;
  Bool error = false;
  const T parsed = parse(String(text), &error);
  value = parsed;
  return !error;
}

}  // namespace

// Graph nodes are redirected to their operator's container; other nodes, and a graph node whose
// cast fails, use their ordinary data container.
BaseContainer* GetNodeDataContainer(BaseList2D* node) {
  if (!node) return nullptr;
  if (node->IsInstanceOf(ID_GV_NODE)) {
    if (auto* gvNode = dynamic_cast<GvNode*>(node)) return gvNode->GetOpContainerInstance();
  }
  return node->GetDataInstance();
}

// Folds related type ids onto one representative: 3 and 1035785 become 23, and 12 and 131 become
// 130. A short list passes through unchanged, and the rest map to 400006000.
Int32 MapParameterDataType(Int32 descriptionType) {
  switch (descriptionType) {
    case 3:
    case 23:
    case 1035785: return 23;
    case 12:
    case 130:
    case 131: return 130;
    case 15:
    case 19:
    case 22:
    case 25:
    case 1038804:
    case 400006001: return descriptionType;
    default: return 400006000;
  }
}

// Keeps the three components equal while the lock is on. An edit to the vector spreads the edited
// component, and switching the lock on spreads x. With the lock off nothing is written.
void SyncLockedVector(BaseContainer& data, Int32 changedId, Int32 vectorId, Int32 lockId) {
  if (changedId == vectorId) {
    if (!data.GetBool(lockId, false)) return;
    const Vector v = data.GetVector(vectorId);
    // The components were equal before the edit, so the odd one out is the new value. (2,2,5)
    // takes z, (5,2,2) takes x and (2,5,2) takes y, giving 5 each time. If all three differ, x
    // wins.
    Float value;
    if (v.x == v.y) value = v.z;
    else if (v.x != v.z) value = v.x;
    else value = v.y;
    data.SetVector(vectorId, Vector(value));
  } else if (changedId == lockId && data.GetBool(lockId, false)) {
    data.SetVector(vectorId, Vector(data.GetVector(vectorId).x));
  }
}

// The value just edited overwrites its partner. When the lock itself is switched on, A is the
// source and B is overwritten.
void SyncLockedFloatPair(BaseContainer& data, Int32 changedId, Int32 idA, Int32 idB, Int32 lockId) {
  if ((changedId == idA || changedId == idB) && data.GetBool(lockId, false)) {
    if (changedId == idB) data.SetFloat(idA, data.GetFloat(idB, 0.0));
    else data.SetFloat(idB, data.GetFloat(idA, 0.0));
  } else if (changedId == lockId && data.GetBool(lockId, false)) {
    data.SetFloat(idB, data.GetFloat(idA, 0.0));
  }
}

const CustomDataType* GetConstCustomData(const GeData& value, Int32 type) { return value.GetCustomDataType(type); }

CustomDataType* GetCustomData(GeData& value, Int32 type) { return value.GetCustomDataType(type); }

const CustomDataType* GetContainerCustomData(const BaseContainer& data, Int32 id, Int32 type) {
  return data.GetCustomDataType(id, type);
}

// Looks the entry up without creating it; the result points into the container's stored value, so
// edits through it change the container directly.
CustomDataType* GetContainerCustomDataWritable(BaseContainer& data, Int32 id, Int32 type) {
  GeData* value = data.GetDataPointer(id);
  return value ? value->GetCustomDataType(type) : nullptr;
}

CustomDataType* GetOrCreateContainerCustomData(BaseContainer& data, Int32 id, Int32 type) {
  if (CustomDataType* existing = GetContainerCustomDataWritable(data, id, type)) return existing;
  // Reached also when the id holds data of another type, which is then replaced by a default value
  // of the requested type. The pointer comes from the stored entry, not from the temporary.
  GeData* stored = data.SetData(id, GeData(type, DEFAULTVALUE));
  return stored ? stored->GetCustomDataType(type) : nullptr;
}

void GetGraphNodePosition(const BaseList2D* node, Int32& x, Int32& y) {
  x = y = 0;
  if (const BaseContainer* layout = GraphLayoutOf(node)) {
    x = layout->GetInt32(100);
    y = layout->GetInt32(101);
  }
}

// Fields 108 and 109 hold a size, so the far corner is computed: x 100 with width 80 gives right
// 180. SetGraphNodeBounds does the reverse. Without a layout all four outputs are 0.
void GetGraphNodeBounds(const BaseList2D* node, Int32& x, Int32& y, Int32& right, Int32& bottom) {
  x = y = right = bottom = 0;
  if (const BaseContainer* layout = GraphLayoutOf(node)) {
    x = layout->GetInt32(100);
    y = layout->GetInt32(101);
    right = x + layout->GetInt32(108);
    bottom = y + layout->GetInt32(109);
  }
}

// Creates the layout only if it is absent; an existing one is left untouched, whatever width and
// height are passed.
void EnsureGraphNodeLayout(BaseContainer& data, Float32 width, Float32 height) {
  if (!data.GetContainerInstance(kGraphLayoutGroup)) data.SetContainer(kGraphLayoutGroup, BaseContainer());
  BaseContainer* group = data.GetContainerInstance(kGraphLayoutGroup);
  if (!group || group->GetContainerInstance(kGraphLayout)) return;
  BaseContainer layout;
  // Pairs of field id and default value. The width goes to 106, 108 and 110 and the height to 109
  // and 111; the ids are cast back to integers in the loop.
  const Float floats[][2] = {{100, 0.0},   {101, 0.0},    {102, 0.0},   {103, 0.0},   {104, 1.0},
                             {106, width}, {107, 16.0},   {108, width}, {109, height}, {110, width},
                             {111, height}, {112, 16.0},  {113, 12.0},  {114, 28.0},  {115, 30.0},
                             {116, 28.0},  {117, 30.0}};
  for (const auto& entry : floats) layout.SetFloat(static_cast<Int32>(entry[0]), entry[1]);
  // These three are stored as integers, so they are kept out of the float table.
  layout.SetInt32(105, 1);
  layout.SetInt32(118, 0);
  layout.SetInt32(119, 1);
  // The layout is filled completely before it is stored in the group, so it has to be fetched
  // again to be edited.
  group->SetContainer(kGraphLayout, layout);
}

// Width and height matter only when the layout is created by this call. The returned container
// belongs to the data passed in.
BaseContainer* GetGraphNodePositionContainer(BaseContainer& data, Float32 width, Float32 height) {
  EnsureGraphNodeLayout(data, width, height);
  BaseContainer* group = data.GetContainerInstance(kGraphLayoutGroup);
  return group ? group->GetContainerInstance(kGraphLayout) : nullptr;
}

void SetGraphNodeBounds(BaseList2D* node, Int32 x, Int32 y, Int32 right, Int32 bottom) {
  if (!node) return;
  // Widening to 64 bits before subtracting avoids integer overflow when the corners lie far apart.
  const Float width = static_cast<Float>(static_cast<Int64>(right) - x);
  const Float height = static_cast<Float>(static_cast<Int64>(bottom) - y);
  BaseContainer* data = node->GetDataInstance();
  // Must run before the chained lookup below, which dereferences the group without a test. The
  // height of 40 is only a creation default and is overwritten at once; field 106 keeps the width
  // from creation.
  EnsureGraphNodeLayout(*data, static_cast<Float32>(width), 40.0f);
  BaseContainer* layout = data->GetContainerInstance(kGraphLayoutGroup)->GetContainerInstance(kGraphLayout);
  layout->SetFloat(100, x);
  layout->SetFloat(101, y);
  layout->SetFloat(108, width);
  layout->SetFloat(109, height);
  layout->SetFloat(110, width);
  layout->SetFloat(111, height);
}

const GeData* FindStringEntry(const BaseContainer& menu, const String& text) {
  const Int index = FindStringIndex(menu, text);
  return index >= 0 ? menu.GetIndexData(index) : nullptr;
}

// Null has two meanings here: the text was not found, or it is the first entry and has nothing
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

// Depth-first search in menu order. A submenu is tested before its children, but its children come
// before its later siblings, so a nested match in an earlier submenu beats a top-level match
// further down.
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

// Gives the entry after which a submenu with this title belongs, assuming the submenus are sorted
// by title. With "Alpha" and "Gamma" present, "Beta" yields the "Alpha" entry. Null stands for the
// front of the menu, and also for a null or empty menu.
const GeData* FindSubMenuInsertPosition(const BaseContainer* menu, const String& title) {
  if (!menu || menu->GetIndexId(0) == -1) return nullptr;
  Int index = 0;
  for (; menu->GetIndexId(index) != -1; ++index) {
    const BaseContainer* sub = SubMenuOf(menu->GetIndexData(index));
    // Entries that are not submenus are not compared, though one may still be returned as the
    // position. An equal title does not stop the loop, so a duplicate goes after the existing one.
    if (sub && sub->GetString(kMenuTitle).Compare(title) > 0) {
      return index > 0 ? menu->GetIndexData(index - 1) : nullptr;
    }
  }
  // No submenu sorts after the title, so the last entry is the position; the check at the top
  // guarantees that there is one.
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

String FindStringInContainer(const BaseContainer& data, Int32 id) {
  // An id present at this level settles the result, even if its string is empty; sub-containers
  // are searched only when the id is absent.
  if (data.FindIndex(id) >= 0) return data.GetString(id);
  return SearchStrings(data, id);
}

String ReplaceTokensInString(const String& text, const std::map<std::string, std::string>& tokens) {
  if (text.IsEmpty()) return String();
  std::string result = text.GetUtf8();
  // Tokens are applied one after another in the map's sorted key order, so inserted text can be
  // replaced again: with a→b and b→c, "a" ends up as "c".
  for (const auto& [token, value] : tokens) {
    if (!token.empty()) result = ReplaceAll(result, token, value);
  }
  return String(result);
}

Filename FilenameFromCString(const char* text) { return text ? Filename(String(text)) : Filename(); }

bool IsSameOrInsideFolder(const Filename& folder, const Filename& path) {
  // Without this test, a climb that ends in an empty path would compare equal to an empty folder.
  if (folder.IsEmpty()) return false;
  if (path == folder) return true;
  Filename current = path;
  while (current.IsPopulated()) {
    const Filename parent = current.GetDirectory();
    // A root may be its own parent; stopping here prevents an endless loop. Comparing whole parent
    // paths also means that /a/bc does not count as inside /a/b, as a plain prefix test would.
    if (parent == current) return false;
    current = parent;
    if (current == folder) return true;
  }
  return false;
}

bool ParseStdStringInt(const std::string& text, Int32& value) {
  return ParseWith(text, value, [](const String& s, Bool* error) { return s.ParseToInt32(error); });
}

bool ParseStdStringInt64(const std::string& text, Int64& value) {
  return ParseWith(text, value, [](const String& s, Bool* error) { return s.ParseToInt64(error); });
}

bool ParseStdStringUInt64(const std::string& text, UInt64& value) {
  return ParseWith(text, value, [](const String& s, Bool* error) { return s.ParseToUInt64(error); });
}

bool ParseStdStringFloat(const std::string& text, Float& value) {
  return ParseWith(text, value, [](const String& s, Bool* error) { return s.ParseToFloat(error); });
}

bool ParseStdStringFloat32(const std::string& text, Float32& value) {
  Float wide = 0.0;
  const bool ok = ParseStdStringFloat(text, wide);
  // Parsed at full width and then narrowed, so digits beyond single precision are rounded away. On
  // failure the output is still assigned.
  value = static_cast<Float32>(wide);
  return ok;
}

// ---- Node descriptions, file requests and asset paths

namespace {

// Bit of a file request's flags: the files are collected without their parameters.
constexpr Int32 kRequestWithoutOwners = 4;

// Releases a description browse when the search ends.
class DescriptionBrowse {
public:
  // Ties the browse handle to scope, so an early return from a search still frees it. Only a
  // reference to the description is kept, so the description must outlive this object; copying is
  // disabled because two owners would free the same handle.
  explicit DescriptionBrowse(Description& description) : description_(description), handle_(description.BrowseInit()) {}
  ~DescriptionBrowse() { description_.BrowseFree(handle_); }
  DescriptionBrowse(const DescriptionBrowse&) = delete;
  DescriptionBrowse& operator=(const DescriptionBrowse&) = delete;
  bool Next(const BaseContainer*& settings, DescID& id) {
    DescID group;
    return description_.GetNext(handle_, &settings, id, group);
  }

private:
  Description& description_;
  void* handle_;
};

}  // namespace

Int32 GetParameterDataType(const BaseList2D* node, Int32 id) {
  if (!node) return 0;
  Description description;
  if (!node->GetDescription(&description, DESCFLAGS_DESC_NONE)) return 0;
  DescriptionBrowse browse(description);
  const BaseContainer* settings = nullptr;
  DescID descId;
  while (browse.Next(settings, descId)) {
    // Only the first level of the id is compared, and the first match in browse order decides the
    // type.
    if (descId.GetDepth() < 1 || descId[0].id != id) continue;
    const Int32 type = descId[0].dtype;
    // Vectors measured in metres get a type id of their own, so callers can tell them from plain
    // vectors.
    if (type == DTYPE_VECTOR && settings && settings->GetInt32(DESC_UNIT) == DESC_UNIT_METER) return kMetreVectorDataType;
    return type;
  }
  return 0;
}

void SetFilenameParameter(const BaseContainer* data, Int32 id, const Filename& file, FileListRequest* request,
                          bool flag) {
  if (!request) return;
  // With this flag set, the file is added with a null container and id -1, so the request carries
  // no link back to the parameter that named it.
  if (request->flags & kRequestWithoutOwners)
    AddFilenameParameter(request, file, nullptr, -1, flag, -1);
  else
    AddFilenameParameter(request, file, data, id, flag, -1);
}

Filename AssetPathToFilename(const String& path) {
  if (path.IsEmpty()) return Filename();
  // Ordinary paths are wrapped as they are; only asset URLs go through the resolver. A URL that
  // cannot be resolved to a local file gives an empty name, the same result as an empty input.
  if (!IsAssetUrl(StringToStdString(path))) return Filename(path);
  const maxon::Result<maxon::String> resolved = ResolveUrl(maxon::Url(maxon::String(path)), URLRESOLVE_LOCALFILE);
  if (!resolved) return Filename();
  return Filename(String(resolved.GetValue()));
}
