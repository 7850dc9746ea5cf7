/*
 * Shows the available node types in a tree view with a search field, either as one sorted list or
 * grouped in category folders. Every change of the search text goes through Rebuild, which gets
 * fresh entries from FillEntries, filters them, hangs them under a new root and swaps that root
 * for the old one. The GUI owns the tree under _root, while the view merely points into it, so the
 * order of that swap matters. Choose passes an entry on to the callback.
 */
#include "plugin/dialog/OstrelNodeTreeGui.h"
#include "c4d_gedialog.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "plugin/dialog/NodeTreeViewFunctions.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/IconIds.h"

namespace {
constexpr Int32 kFillBoth = BFH_SCALEFIT | BFV_SCALEFIT;  // 63
// Tree-view settings: border, flags, header line, row lines, highlight (the flat list).
constexpr Int32 kTreeBorder = 0x62726472;     // 'brdr'
constexpr Int32 kTreeFlags = 0x7476666c;      // 'tvfl'
constexpr Int32 kTreeHeader = 0x74766868;     // 'tvhh'
constexpr Int32 kTreeRowLines = 0x74767268;   // 'tvrh'
constexpr Int32 kTreeHighlight = 0x7476686c;  // 'tvhl'
constexpr Int32 kUserColumn = 0x75736572;     // 'user'

std::string Lower(std::string text) {
  // The unsigned char parameter is needed because tolower is undefined for negative values, which
  // bytes of UTF-8 text can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Whether the search keeps the name: an empty search or name keeps it.
bool Matches(const std::string& search, const String& name) {
  // Only the name is lower-cased here; the search text must arrive in lower case, as Rebuild
  // passes it.
  const std::string& text = name.GetUtf8();
  return search.empty() || text.empty() || Lower(text).find(search) != std::string::npos;
}

// '_' turned into spaces, the first character upper-cased.
std::string DisplayName(const std::string& piece) {
  std::vector<char> buffer(piece.begin(), piece.end());
  // CapitalizeWordsCString works in place on a C string, so the copy needs a terminator; the
  // replace stops before it. The piece "my_maps" becomes "My maps".
  buffer.push_back('\0');
  std::replace(buffer.begin(), buffer.end() - 1, '_', ' ');
  CapitalizeWordsCString(buffer.data(), false);
  return std::string(buffer.data());
}

}  // namespace

OstrelNodeTreeGui::~OstrelNodeTreeGui() { FreeTree(_root); }

Bool OstrelNodeTreeGui::CreateLayout() {
  GroupBegin(1000, kFillBoth, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  GroupBegin(1001, BFH_SCALEFIT, 2, 1, String(), 0);
  GroupBorderSpace(4, 0, 0, 0);
  BaseContainer button;
  if (auto* filter = dynamic_cast<BitmapButtonCustomGui*>(
          AddCustomGui(FILTER_BUTTON, CUSTOMGUI_BITMAPBUTTON, String("filter_icon"), 0, 16, 16, button)))
    filter->SetImage(kIconRemove);
  AddEditText(SEARCH_FIELD, kFillBoth);
  GroupEnd();
  BaseContainer settings;
  settings.SetBool(kTreeBorder, true);
  settings.SetBool(kTreeFlags, true);
  settings.SetBool(kTreeHeader, true);
  settings.SetBool(kTreeRowLines, true);
  // flatList is read here once for the highlight, so it has to be set before the layout is
  // created.
  settings.SetBool(kTreeHighlight, flatList);
  _tree = static_cast<TreeViewCustomGui*>(
      AddCustomGui(TREE, CUSTOMGUI_TREEVIEW, String("Ostrel Node Tree"), kFillBoth, 0, 0, settings));
  if (_tree) {
    BaseContainer layout;
    layout.SetInt32(0, LV_TREE);
    layout.SetInt32(1, kUserColumn);
    _tree->SetLayout(2, layout);
    _tree->SetHeaderText(0, GetColumnHeader(0));
    _tree->SetHeaderText(1, GetColumnHeader(1));
  }
  GroupEnd();
  return true;
}

Bool OstrelNodeTreeGui::InitValues() {
  Rebuild();
  return true;
}

Bool OstrelNodeTreeGui::Command(Int32 id, const BaseContainer&) {
  // The field is emptied first, because Rebuild reads its text back from the gadget.
  if (id == FILTER_BUTTON) SetString(SEARCH_FIELD, String());
  if (id == SEARCH_FIELD || id == FILTER_BUTTON) Rebuild();
  return true;
}

String OstrelNodeTreeGui::GetColumnHeader(Int32 column) const { return column == 0 ? String("Node") : String(); }
Bool OstrelNodeTreeGui::IsCategoryOpen(const std::string&) const { return false; }
const BaseContainer* OstrelNodeTreeGui::GetCategoryColors() const { return nullptr; }

void OstrelNodeTreeGui::Choose(const NodeTreeEntry& entry) {
  if (_callback) _callback(entry, _userData);
}

// Frees the children before the root and sets the caller's pointer to null. A null root is
// accepted, as on the first Rebuild.
void OstrelNodeTreeGui::FreeTree(NodeTreeEntry*& root) {
  if (!root) return;
  if (root->child) TreeItem::FreeChildren(root);
  TreeItem* item = root;
  TreeItem::Free(item);
  root = nullptr;
}

// The caller owns the returned root and the entries under it. An entry that fails the search
// belongs to no tree yet, so it is freed on the spot.
NodeTreeEntry* OstrelNodeTreeGui::BuildFlatList(const std::string& search) {
  NodeTreeEntry* root = TreeItem::Alloc<NodeTreeEntry>();
  std::vector<NodeTreeEntry*> entries;
  FillEntries(entries);
  for (NodeTreeEntry* entry : entries) {
    // The additions come before the filter, so typing "deprecated" or "presets" finds such
    // entries. A deprecated preset Noise reads "Presets > Noise (deprecated)".
    if (entry->deprecated) entry->name = entry->name + String(" (deprecated)");
    if (entry->preset) entry->name = String("Presets > ") + entry->name;
    if (!Matches(search, entry->name)) {
      TreeItem* doomed = entry;
      TreeItem::Free(doomed);
      continue;
    }
    TreeItem::InsertChildSorted(root, entry);
  }
  return root;
}

// Folders are created on the way to an entry that passed the filter, so a search leaves no empty
// ones. An entry without a category path goes directly under the root.
NodeTreeEntry* OstrelNodeTreeGui::BuildCategoryTree(const std::string& search) {
  NodeTreeEntry* root = TreeItem::Alloc<NodeTreeEntry>();
  const BaseContainer* colors = GetCategoryColors();
  std::vector<NodeTreeEntry*> entries;
  FillEntries(entries);
  for (NodeTreeEntry* entry : entries) {
    if (!Matches(search, entry->name)) {
      TreeItem* doomed = entry;
      TreeItem::Free(doomed);
      continue;
    }
    TreeItem* parent = root;
    if (!entry->categoryPath.empty()) {
      std::vector<std::string> pieces;
      SplitByChar(entry->categoryPath.c_str(), '/', pieces);
      std::string path;
      for (size_t i = 0; i < pieces.size(); ++i) {
        // The id hashes the whole path read so far, whatever its length.
        path += (i ? "/" : "") + pieces[i];
        const std::string name = DisplayName(pieces[i]);
        TreeItem* found = nullptr;
        for (TreeItem* child = parent->child; child && !found; child = child->next)
          if (child->name.GetUtf8() == name) found = child;
        if (!found) {
          NodeTreeEntry* category = TreeItem::Alloc<NodeTreeEntry>();
          // Holds a number rather than an address and must not be dereferenced. It stays the same
          // across rebuilds, which lets RebuildKeepOpen recognise the folder.
          category->object = reinterpret_cast<void*>(static_cast<uintptr_t>(HashName(path.c_str())));
          category->name = String(name.c_str());
          // Marks the row as a folder; the graph editor refuses drags of entries with a type id
          // below 1.
          category->nodeTypeId = -1;
          const Int32 id = static_cast<Int32>(HashName(path.c_str()));
          if (colors && colors->GetDataPointer(id)) {
            category->colorId = id;
            const Vector color = colors->GetVector(id);
            category->color[0] = color.x;
            category->color[1] = color.y;
            category->color[2] = color.z;
          }
          // An active search opens the folders it creates, so that the matches are visible.
          category->open = !search.empty() || IsCategoryOpen(path);
          TreeItem::InsertChildSorted(parent, category);
          found = category;
        }
        parent = found;
      }
    }
    TreeItem::InsertChildSorted(parent, entry);
  }
  return root;
}

void OstrelNodeTreeGui::Rebuild() {
  String text;
  GetString(SEARCH_FIELD, text);
  const std::string search = Lower(text.GetUtf8());
  NodeTreeEntry* root = flatList ? BuildFlatList(search) : BuildCategoryTree(search);
  if (_tree) {
    // The view gets the new root before the old tree is freed; the other way round it would still
    // point at freed items.
    _tree->SetRoot(root, NodeTreeViewFunctions::Get(), this);
    _tree->Refresh();
  }
  FreeTree(_root);
  _root = root;
  if (selectFirst && _tree) SelectFirst();
}

// The items are replaced by Rebuild, so the open state is carried over by their object values,
// gathered before and applied after.
void OstrelNodeTreeGui::RebuildKeepOpen() {
  std::set<void*> open;
  // A lambda cannot name itself, so it receives itself as an argument to recurse into the
  // children.
  const auto collect = [&open](const auto& self, TreeItem* item) -> void {
    for (; item; item = item->next) {
      if (item->open) open.insert(item->object);
      self(self, item->child);
    }
  };
  if (_root) collect(collect, _root->child);
  Rebuild();
  // With nothing open before, the state chosen by Rebuild stands.
  if (!_tree || open.empty()) return;
  const auto restore = [&open](const auto& self, TreeItem* item) -> void {
    for (; item; item = item->next) {
      // Assigned both ways: a folder that Rebuild opened is closed again if it was not open
      // before.
      item->open = open.count(item->object) > 0;
      self(self, item->child);
    }
  };
  restore(restore, _root ? _root->child : nullptr);
  _tree->Refresh();
}

void OstrelNodeTreeGui::SelectFirst() {
  if (!_root) return;
  if (_root->child) TreeItem::DeselectAll(_root->child);
  TreeItem* first = _root->child;
  if (!first) {
    // With no rows left, the focus must not stay on an item of the former tree.
    if (_tree) _tree->SetFocusItem(nullptr);
    return;
  }
  first->selected = true;
  if (_tree) {
    _tree->SetFocusItem(first);
    _tree->MakeVisible(first);
  }
}

void OstrelNodeTreeGui::Refresh() {
  if (_tree) _tree->Refresh();
}
