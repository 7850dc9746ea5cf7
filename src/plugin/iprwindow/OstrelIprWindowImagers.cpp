// The IPR window's Post page: the list of the render settings' imagers and the imager
// operations of the toolbar's imager button, its menu and the page's add button. Imagers are
// named by their node unique ids; the list is rebuilt whole, never edited.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_baseshader.h"
#include "c4d_general.h"
#include "c4d_renderdata.h"
#include "c4d_treeview.h"
#include "c4d_videopost.h"
#include "plugin/translators/scene/ImagerTranslatorUtil.h"
#include "plugin/imagers/ImagerPresets.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/imagers/TonemapLut.h"
#include "plugin/iprwindow/ImagerTreeView.h"
#include "plugin/iprwindow/IprImagerChain.h"
#include "plugin/util/host/NodeUniqueId.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Keeps a tree of rows in step with the imager chain of the render settings and turns menu choices
// into changes of that chain. CheckImagerList compares rows with chain and rebuilds on a
// difference; AddImager inserts a post and rebuilds at once. A rebuild carries the selection over
// by id and then updates the attributes shown for it. ShowImagerMenu gives imagers and LUT choices
// separate id ranges, so the one id that the popup returns tells both the kind of entry and its
// index.
constexpr Int32 kFirstImagerEntry = 100000;
constexpr Int32 kLastImagerEntry = 109999;
constexpr Int32 kAddMenu = 99000;
constexpr Int32 kSettingsEntry = 99001;
constexpr Int32 kLutMenu = 99002;
constexpr Int32 kOpenLutEntry = 99003;
constexpr Int32 kPresetsMenu = 99004;
constexpr Int32 kFirstLutEntry = 110000;
constexpr Int32 kLastLutEntry = 119999;

Int32 ImagerType(BaseVideoPost* imager) {
  const BaseContainer* settings = GetImagerSettings(imager);
  return settings ? settings->GetInt32(IMAGER_TYPE) : 0;
}

String ImagerLabel(BaseVideoPost* imager) {
  const std::string name = imager->GetName().GetUtf8();
  const std::string type = C4DOxImagers::GetInstance(true)->GetEntryName(ImagerType(imager)).GetUtf8();
  return String(name + " (" + type + ")");
}

// The ids of the selected rows, in pre-order.
std::vector<UInt32> SelectedImagerIds(TreeItem* root) {
  std::vector<TreeItem*> selected;
  if (root) TreeItem::CollectSelected(root, selected);
  std::vector<UInt32> ids;
  for (TreeItem* item : selected) ids.push_back(static_cast<ImagerTreeItem*>(item)->GetImagerId());
  return ids;
}

// The id of the row after the last selected one, 0 when there is none.
UInt32 IdAfterSelection(TreeItem* root) {
  std::vector<TreeItem*> selected;
  if (root) TreeItem::CollectSelected(root, selected);
  if (selected.empty() || !selected.back()->next) return 0;
  return static_cast<ImagerTreeItem*>(selected.back()->next)->GetImagerId();
}

}  // namespace

void OstrelIprWindow::RebuildImagerList() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  const std::vector<BaseVideoPost*> chain = IprImagerChain(doc);
  BaseObject* driver = FindDisplayDriverObject(doc);
  const ImageLayer* layer = nullptr;
  std::string aovName;
  GetCurrentAov(layer, aovName);
  std::vector<BaseVideoPost*> applied;
  // Without a display driver object the list stays empty and no row is marked as applying.
  if (driver) C4DOxImagers::CollectAovImagers(doc, driver, String(aovName), applied);

  // Taken before imagerRoot is replaced, because the selection lives in the old rows. An id whose
  // imager has left the chain finds no match and drops out.
  const std::vector<UInt32> selectedIds = SelectedImagerIds(imagerRoot.get());
  const std::set<UInt32> wasSelected(selectedIds.begin(), selectedIds.end());
  std::shared_ptr<ImagerTreeItem> root = MakeImagerTreeRoot();
  for (BaseVideoPost* imager : chain) {
    const BaseContainer* settings = GetImagerSettings(imager);
    // A scope above 1 rules the imager out even when it is in the applied list.
    const bool applies = settings && settings->GetInt32(IMAGER_SCOPE) > 1
                             ? false
                             : std::find(applied.begin(), applied.end(), imager) != applied.end();
    const UInt32 id = GetNodeUniqueId(imager);
    ImagerTreeItem* item =
        AppendImagerTreeItem(root.get(), id, imager->GetName(), ImagerLabel(imager), IsVideoPostEnabled(imager), applies);
    if (item) {
      item->selected = wasSelected.count(id) != 0;
      item->open = false;
    }
  }
  imagerRoot = root;
  if (imagerTreeGadget) {
    // The gadget works on a raw pointer, so imagerRoot must own the tree for as long as the gadget
    // shows it.
    imagerTreeGadget->SetRoot(imagerRoot.get(), &ImagerTreeViewFunctions::Get(), this);
    imagerTreeGadget->Refresh();
  }
  // Reads the selection from imagerRoot, so it has to follow the replacement.
  ShowSelectedImagerAttributes();
  RefreshAovSelector(0);
}

// Walks rows and chain side by side. A different id, enabled state or name ends the walk, and a
// changed order shows up as a different id.
void OstrelIprWindow::CheckImagerList() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  const std::vector<BaseVideoPost*> chain = IprImagerChain(doc);
  bool matches = true;
  const TreeItem* item = imagerRoot ? imagerRoot->child : nullptr;
  for (BaseVideoPost* imager : chain) {
    const auto* row = static_cast<const ImagerTreeItem*>(item);
    if (!row || row->GetImagerId() != GetNodeUniqueId(imager) || row->enabled != IsVideoPostEnabled(imager) ||
        row->name.GetUtf8() != imager->GetName().GetUtf8()) {
      matches = false;
      break;
    }
    item = item->next;
  }
  // A row left over means the chain has become shorter: with three rows and two imagers, item
  // still points to the third row here.
  if (item) matches = false;
  if (!imagerRoot && !chain.empty()) matches = false;
  if (matches) return;
  RebuildImagerList();
  UpdateToolbar();
}

// insertionId names the imager to insert in front of, 0 the end of the list. It is only a
// fallback: a light mixer goes ahead of the first imager, and for other types the row after the
// selection takes precedence.
void OstrelIprWindow::AddImager(Int32 type, UInt32 insertionId) {
  BaseDocument* doc = GetActiveDocument();
  if (!doc || !C4DOxImagers::GetInstance(true)->Find(type)) return;
  RenderData* renderData = doc->GetActiveRenderData();
  if (!renderData) return;
  doc->StartUndo();
  BaseVideoPost* post = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
  if (!post) {
    // The undo step is already open and has to be closed on this way out too.
    doc->EndUndo();
    return;
  }
  // Set as the attribute manager sets it: the imager's automatic name and scope follow the kind.
  if (BaseShader* shader = GetImagerShader(post))
    shader->SetParameter(DescID(IMAGER_TYPE), GeData(type), DESCFLAGS_SET_NONE);

  const std::vector<BaseVideoPost*> chain = IprImagerChain(doc);
  if (type == EntryIds::kImagerLightMixer) {
    if (!chain.empty()) insertionId = GetNodeUniqueId(chain.front());
  } else if (const UInt32 next = IdAfterSelection(imagerRoot.get()); next != 0) {
    insertionId = next;
  }
  if (insertionId != 0) {
    // InsertVideoPost takes the predecessor. For a chain with ids 11, 12, 13 and insertionId 12
    // the new post goes after 11; for 11 the predecessor is null, which puts it at the head. An id
    // that is not in the chain puts it after the last imager.
    auto found = std::find_if(chain.begin(), chain.end(),
                              [&](BaseVideoPost* imager) { return GetNodeUniqueId(imager) == insertionId; });
    if (found == chain.end())
      renderData->InsertVideoPost(post, chain.empty() ? nullptr : chain.back());
    else
      renderData->InsertVideoPost(post, found == chain.begin() ? nullptr : *(found - 1));
  } else {
    renderData->InsertVideoPostLast(post);
  }
  // A new object is recorded after its insertion, since undoing it means taking it out of the list
  // again.
  doc->AddUndo(UNDOTYPE_NEWOBJ, post);
  doc->EndUndo();

  // The first rebuild creates the row that can then be selected.
  RebuildImagerList();
  if (imagerRoot) {
    TreeItem::DeselectAll(imagerRoot.get());
    const UInt32 id = GetNodeUniqueId(post);
    // TreeItem takes object pointers, so the id travels cast to one; ShowSelectedImagerAttributes
    // makes the same cast to compare.
    TreeItem::SelectObjects(imagerRoot.get(), {reinterpret_cast<void*>(static_cast<uintptr_t>(id))}, true);
  }
  // The second rebuild keeps that selection by id and brings up the new imager's attributes.
  RebuildImagerList();
  UpdateToolbar();
}

void OstrelIprWindow::ShowAddImagerMenu(UInt32 insertionId) {
  BaseContainer menu;
  C4DOxImagers::GetInstance(true)->FillChoiceList(&menu);
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  if (chosen > 0) AddImager(chosen, insertionId);
  EventAdd();
}

void OstrelIprWindow::OnImagerButton() {
  BaseDocument* doc = GetActiveDocument();
  if (IprImagerChain(doc).empty()) {
    ShowAddImagerMenu(0);
  } else if (AnyImagerEnabled()) {
    // One enabled imager is enough for the button to suspend; it restores only when none is
    // enabled.
    SuspendImagers();
  } else {
    RestoreImagers();
  }
  EventAdd();
}

void OstrelIprWindow::ShowImagerMenu() {
  BaseDocument* doc = GetActiveDocument();
  std::vector<BaseVideoPost*> shown;
  if (doc) C4DOxImagers::CollectDisplayImagers(doc, shown, IMAGER_SCOPE_INTERACTIVE, false);
  BaseContainer menu;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    std::string text = ImagerLabel(shown[i]).GetUtf8();
    if (IsVideoPostEnabled(shown[i])) text += POPUP_MARK_CHECKED;
    // The entry id carries the index: the third imager gets 100002, and the dispatch subtracts
    // 100000 to reach shown[2].
    menu.InsData(kFirstImagerEntry + static_cast<Int32>(i), GeData(String(text)));
  }
  menu.InsData(0, GeData(String()));
  BaseContainer add;
  add.SetString(POPUP_SUBMENU_TITLE, String("Add"));
  C4DOxImagers::GetInstance(true)->FillChoiceList(&add);
  // Set again so that the title holds whatever FillChoiceList did to the container.
  add.SetString(POPUP_SUBMENU_TITLE, String("Add"));
  menu.InsData(kAddMenu, GeData(add));
  BaseContainer lut;
  lut.SetString(POPUP_SUBMENU_TITLE, String("LUT"));
  lut.InsData(kOpenLutEntry, GeData(String("Open...")));
  // The LUT choices of the first tone-map imager in LUT mode; entry i maps back to its id.
  std::vector<Int32> lutIds;
  if (BaseVideoPost* tonemap = FindTonemapLutImager(shown)) {
    BaseContainer choices;
    RequestLutChoiceList(tonemap, choices);
    const Int32 current = GetImagerSettings(tonemap)->GetInt32(ParamIds::kImagerTonemapLutFile);
    lut.InsData(0, GeData(String()));
    // The bound keeps ids inside the LUT range, so index 9999 is the last one offered.
    for (Int i = 0; i < choices.GetCount() && kFirstLutEntry + static_cast<Int32>(i) <= kLastLutEntry; ++i) {
      const Int32 id = choices.GetIndexId(i);
      std::string text = choices.GetIndexData(i)->GetString().GetUtf8();
      if (id == current) text += POPUP_MARK_CHECKED;
      lut.InsData(kFirstLutEntry + static_cast<Int32>(i), GeData(String(text)));
      lutIds.push_back(id);
    }
  }
  menu.InsData(kLutMenu, GeData(lut));
  // Has to outlive the popup, because the same object that built the entries handles the chosen
  // one.
  ImagerPresetMenu catalogue;
  BaseContainer presets = BuildImagerPresetMenu(catalogue);
  presets.SetString(POPUP_SUBMENU_TITLE, String("Presets"));
  menu.InsData(kPresetsMenu, GeData(presets));
  menu.InsData(0, GeData(String()));
  const bool postShown = sidebarShown && IsPostTabShown();
  menu.InsData(kSettingsEntry, GeData(String("Settings") + String(postShown ? POPUP_MARK_DISABLED : "")));

  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  if (chosen <= 0) return;
  // The menu's own ids and ranges come before registry types and preset commands, whose numbers
  // are set elsewhere.
  if (chosen == kSettingsEntry) {
    ShowSidebarPage(kPostPage);
  } else if (chosen == kOpenLutEntry) {
    OpenLutFile();
  } else if (chosen >= kFirstLutEntry && chosen <= kLastLutEntry) {
    const std::size_t index = static_cast<std::size_t>(chosen - kFirstLutEntry);
    const Int32 id = index < lutIds.size() ? lutIds[index] : 0;
    if (id != 0) {
      BaseVideoPost* tonemap = FindTonemapLutImager(shown);
      if (!tonemap) tonemap = CreateTonemapLutImager(doc);
      SetImagerLutFileId(tonemap, id);
    }
  } else if (chosen >= kFirstImagerEntry && chosen <= kLastImagerEntry) {
    const std::size_t index = static_cast<std::size_t>(chosen - kFirstImagerEntry);
    if (index < shown.size()) SetVideoPostEnabled(shown[index], !IsVideoPostEnabled(shown[index]));
  } else if (C4DOxImagers::GetInstance(true)->Find(chosen)) {
    AddImager(chosen, 0);
  } else if (IsImagerPresetCommand(chosen)) {
    catalogue.HandleCommand(chosen);
  }
  EventAdd();
}

void OstrelIprWindow::OpenLutFile() {
  Filename file;
  if (!FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String("Open LUT File")) || file.IsEmpty()) return;
  BaseDocument* doc = GetActiveDocument();
  std::vector<BaseVideoPost*> shown;
  if (doc) C4DOxImagers::CollectDisplayImagers(doc, shown, IMAGER_SCOPE_INTERACTIVE, false);
  BaseVideoPost* tonemap = FindTonemapLutImager(shown);
  // An existing tone-map imager is reused; a new one is made only when none is found, and that can
  // fail.
  if (!tonemap) tonemap = CreateTonemapLutImager(doc);
  if (!tonemap) {
    LogError("Faild to find or create tonemap imager for LUT file: %s", file.GetString().GetUtf8().c_str());
    return;
  }
  SetImagerLutFilename(tonemap, file);
}
