// The user of an answers file (hostapp/answers_player.h): finds each step's dialog and gadget
// and acts through the same user actions the host's dialog tests use.
#include "hostapp/answers_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "c4d_customgui_filename.h"
#include "c4d_description.h"
#include "c4d_customgui_inexclude.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_gedialog.h"
#include "c4d_gui_interaction.h"
#include "c4d_listview.h"
#include "c4d_general.h"
#include "c4d_subdialog.h"
#include "c4d_treeview.h"
#include "c4d_userarea_drag.h"
#include "host_testing_customguis.h"
#include "host_testing_dialogs.h"
#include "host_testing_subdialogs.h"
#include "hostapp/document_json.h"
#include "hostapp/host.h"
#include "hostapp/material_manager.h"
#include "c4d_graphview.h"
#include "c4d_nodematerial.h"
#include "documents/document_names_internal.h"
#include "elements/element_internal.h"
#include "maxon/graphmodel_helper.h"
#include "answers_steps_internal.h"
#include "gui/dialogs/attribute_rows_internal.h"
#include "gui/dialogs/dialog_internal.h"
#include "preferences_window_internal.h"
#include "nodegraphs/node_attributes_internal.h"
#include "gui/userareas/user_input_internal.h"

namespace {

// A set is played as a user's edit arrives: the gadget's action, then the end of the
// interaction, on which windows store or refresh what depends on the value (the scene export
// window enables "replace" then).
void EndInteraction(GeDialog& dialog) {
  const BaseContainer end(BFM_INTERACTEND);
  BaseContainer result;
  dialog.Message(end, result);
}

using hostapp::AnswerStep;
using hostapp::AnswerValue;
using host_gui::FindGadget;
using host_gui::FoundGadget;
using host_gui::NamedElements;
using host_gui::NoElementNamed;

}  // namespace

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string DialogLabel(GeDialog& dialog) {
  const std::string title = hosttest::DialogTitle(dialog);
  const Int32 id = hosttest::DialogLastOpen(dialog).pluginId;
  if (title.empty()) return std::to_string(id);
  return id ? Quoted(title) + " (" + std::to_string(id) + ")" : Quoted(title);
}

}  // namespace

namespace {

using host_gui::GadgetText;

// What a waited-for gadget looks like when the wait gives up.
std::string ShownState(const hosttest::GadgetRecord& gadget) {
  return gadget.visible ? "shows " + Quoted(GadgetText(gadget)) : std::string("is still hidden");
}

// A file name as the user means it: relative to the current folder.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// The buttons a message box of that type shows.
std::vector<Int32> BoxButtons(Int32 type) {
  switch (type & GEMB_BUTTONMASK) {
    case GEMB_OKCANCEL: return {GEMB_R_OK, GEMB_R_CANCEL};
    case GEMB_ABORTRETRYIGNORE: return {GEMB_R_ABORT, GEMB_R_RETRY, GEMB_R_IGNORE};
    case GEMB_YESNOCANCEL: return {GEMB_R_YES, GEMB_R_NO, GEMB_R_CANCEL};
    case GEMB_YESNO: return {GEMB_R_YES, GEMB_R_NO};
    case GEMB_RETRYCANCEL: return {GEMB_R_RETRY, GEMB_R_CANCEL};
    default: return {GEMB_R_OK};
  }
}

// The value a gadget of that kind takes from the answer, or the reason it cannot.
struct GadgetValue {
  GeData data;
  std::string problem;
};

GadgetValue NumberFor(const hosttest::GadgetRecord& gadget, const AnswerValue& value) {
  if (value.kind != AnswerValue::Kind::Number) return {GeData(), "takes a number"};
  // As a typed value: kept within what the user may type (the typed limits), which may lie
  // beyond the slider's range.
  double number = value.number;
  if (gadget.typedMin < gadget.typedMax) number = std::clamp(number, gadget.typedMin, gadget.typedMax);
  if (gadget.value.GetType() != DA_LONG) return {GeData(static_cast<Float>(number)), ""};
  if (number != std::floor(number) || std::abs(number) > std::numeric_limits<Int32>::max())
    return {GeData(), "takes a whole number"};
  return {GeData(static_cast<Int32>(number)), ""};
}

GadgetValue EntryFor(const hosttest::GadgetRecord& gadget, const AnswerValue& value) {
  for (const auto& [id, text] : gadget.entries) {
    const bool byId = value.kind == AnswerValue::Kind::Number && value.number == id;
    const bool byText = value.kind == AnswerValue::Kind::Text && value.text == text;
    if (byId || byText) return {GeData(id), ""};
  }
  std::string entries;
  for (const auto& [id, text] : gadget.entries)
    entries += (entries.empty() ? "" : ", ") + std::to_string(id) + " " + Quoted(text);
  return {GeData(), "has no such entry (" + (entries.empty() ? std::string("none") : entries) + ")"};
}

// The entries of a popup menu and its sub-menus (containers whose entry 1 is their title): id
// and text, the text without the trailing "&c&" / "&d&" style markers (checked, disabled).
void CollectPopupEntries(const BaseContainer& menu, std::vector<std::pair<Int32, std::string>>& entries, int depth = 0) {
  for (Int index = 0;; ++index) {
    const GeData* data = menu.GetIndexData(index);
    if (!data) break;
    const Int32 id = menu.GetIndexId(index);
    if (data->GetType() == DA_CONTAINER) {
      if (depth < 16 && data->GetContainer()) CollectPopupEntries(*data->GetContainer(), entries, depth + 1);
    } else if (data->GetType() == DA_STRING && id > 0 && !(depth > 0 && id == POPUP_SUBMENU_TITLE)) {
      std::string text = data->GetString().GetUtf8();
      while (text.size() >= 3 && text.back() == '&') {
        const std::size_t open = text.rfind('&', text.size() - 2);
        if (open == std::string::npos) break;
        text.erase(open);
      }
      entries.emplace_back(id, text);
    }
  }
}

// The entries of a menu as messages name them: "3 "Copy", 4 "Paste"", or "none".
std::string EntriesText(const std::vector<std::pair<Int32, std::string>>& entries) {
  std::string shown;
  for (const auto& [id, text] : entries) shown += (shown.empty() ? "" : ", ") + std::to_string(id) + " " + Quoted(text);
  return shown.empty() ? std::string("none") : shown;
}

// As the attribute manager edits an element: one undo step of its document (the active one
// for an element of none), then EventAdd.
template <typename Change>
auto ChangeAsUndoStep(BaseList2D* element, Change change) {
  BaseDocument* doc = element->GetDocument();
  if (!doc) doc = GetActiveDocument();
  doc->StartUndo();
  doc->AddUndo(UNDOTYPE_CHANGE_SMALL, element);
  const auto changed = change();
  doc->EndUndo();
  EventAdd();
  return changed;
}

}  // namespace

namespace {

// Whether the element's description shows, at its top level, a parameter the test takes (as
// the attribute manager draws it).
template <typename Shows>
bool DescriptionShows(BaseList2D* element, Shows shows) {
  Description* description = Description::Alloc();
  if (!description) return false;
  bool shown = false;
  if (element->GetDescription(description, DESCFLAGS_DESC_NONE)) {
    void* handle = description->BrowseInit();
    const BaseContainer* settings = nullptr;
    DescID described, group;
    while (!shown && description->GetNext(handle, &settings, described, group))
      shown = described.GetDepth() == 1 && shows(described[0]);
    description->BrowseFree(handle);
  }
  Description::Free(description);
  return shown;
}

bool ShowsParameter(BaseList2D* element, Int32 id) {
  return DescriptionShows(element, [id](const DescLevel& level) {
    return level.id == id && level.dtype != DTYPE_BUTTON && level.dtype != DTYPE_GROUP && level.dtype != DTYPE_SEPARATOR;
  });
}

bool ShowsButton(BaseList2D* element, Int32 id) {
  return DescriptionShows(element, [id](const DescLevel& level) { return level.id == id && level.dtype == DTYPE_BUTTON; });
}

// Whether the in/exclude list holds the element already (a second drop adds nothing).
bool Lists(InExcludeCustomGui& list, const BaseList2D* element) {
  const GeData value = list.GetData();
  const auto* data = value.GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
  if (!data) return false;
  for (Int32 i = 0; i < data->GetObjectCount(); ++i)
    if (data->ObjectFromIndex(nullptr, i) == element) return true;
  return false;
}

}  // namespace

namespace {

// The steps on a gadget found: each acts as the user would and returns why it cannot, or
// nothing. `name` says the gadget in messages ("gadget 3 of "Export" (1000)").

std::string TakeTreeStep(const AnswerStep& step, const FoundGadget& found, const std::string& name) {
  GeDialog& owner = *found.owner;
  auto* tree = found.record.customGuiId == CUSTOMGUI_TREEVIEW
                   ? static_cast<TreeViewCustomGui*>(owner.FindCustomGui(step.gadget, CUSTOMGUI_TREEVIEW))
                   : nullptr;
  if (!tree) return "the " + name + " is no tree view";
  // A row is told by its name, or by what it shows in a column (a list whose rows share a name).
  std::vector<std::string> shown;
  if (step.rowColumn >= 0) {
    shown = hosttest::DrawTreeCells(*tree, step.rowColumn);
  } else {
    for (const hosttest::TreeRow& r : hosttest::TreeViewRows(*tree)) shown.push_back(r.name);
  }
  const auto row = std::find(shown.begin(), shown.end(), step.row);
  if (row == shown.end()) {
    std::string names;
    for (const std::string& text : shown) names += (names.empty() ? "" : ", ") + Quoted(text);
    const std::string where = step.rowColumn >= 0 ? " in column " + std::to_string(step.rowColumn) : std::string();
    return "the tree view " + name + " shows no row " + Quoted(step.row) + where + " (rows: " + (names.empty() ? "none" : names) + ")";
  }
  const Int32 line = static_cast<Int32>(row - shown.begin());
  if (step.action == AnswerStep::Action::TreeClick) {
    hosttest::ClickTreeRow(*tree, line, SELECTION_NEW);
    return "";
  }
  if (step.action == AnswerStep::Action::TreeMenu) {
    // A right click on the row shows its context menu; the entry is then chosen from it
    // (closing the menu chooses nothing).
    const BaseContainer menu = hosttest::OpenTreeContextMenu(*tree, line, 0, 0);
    std::vector<std::pair<Int32, std::string>> entries;
    CollectPopupEntries(menu, entries);
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const std::pair<Int32, std::string>& e) {
      return step.entryId ? e.first == step.entryId : e.second == step.entryText;
    });
    const std::string named = step.entryId ? std::to_string(step.entryId) : Quoted(step.entryText);
    if (entry == entries.end())
      return "the context menu of the row " + Quoted(step.row) + " has no entry " + named + " (entries: " +
             EntriesText(entries) + ")";
    const GeData* text = menu.GetDataPointer(entry->first);
    if (text && text->GetType() == DA_STRING &&
        text->GetString().GetUtf8().find(POPUP_MARK_DISABLED) != std::string::npos)
      return "the entry " + named + " of the context menu of the row " + Quoted(step.row) + " is disabled";
    hosttest::OpenTreeContextMenu(*tree, line, 0, entry->first);
    return "";
  }
  hosttest::DoubleClickTreeRow(*tree, line);
  if (!hosttest::TreeNameEditorRow(*tree)) return "the row " + Quoted(step.row) + " cannot be renamed";
  hosttest::ConfirmTreeName(*tree, String(step.name));
  return "";
}

std::string TrimmedSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A click on the row that shows the text in one of its columns (as the user reads it, without
// the spaces around it): it becomes the only selected row and the view reports the change; a
// double click then reports itself as well.
std::string TakeListStep(const AnswerStep& step, const FoundGadget& found, const std::string& name) {
  GeDialog& owner = *found.owner;
  SimpleListView* list = found.record.kind == "customgui" && found.record.customGuiId == CUSTOMGUI_LISTVIEW
                             ? host_gui::AttachedListView(owner, step.gadget)
                             : nullptr;
  if (!list) return "the " + name + " is no list view with rows";
  std::optional<Int32> chosen;
  std::string rows;
  for (Int32 line = 0; line < list->GetItemCount(); ++line) {
    Int32 id = 0;
    BaseContainer data;
    if (!list->GetItemLine(line, &id, &data)) continue;
    std::string texts;
    for (Int32 column = 1; column <= list->GetColumnCount(); ++column) {
      const std::string text = TrimmedSpaces(data.GetString(column).GetUtf8());
      if (text.empty()) continue;
      if (text == step.row && !chosen) chosen = id;
      texts += (texts.empty() ? "" : " ") + Quoted(text);
    }
    rows += (rows.empty() ? "" : ", ") + texts;
  }
  if (!chosen) return "the list view " + name + " shows no row " + Quoted(step.row) + " (rows: " + (rows.empty() ? "none" : rows) + ")";
  BaseSelect selection;
  selection.Select(*chosen);
  list->SetSelection(selection);
  for (const Int32 report : {LV_SIMPLE_SELECTIONCHANGED, LV_SIMPLE_DOUBLECLICK}) {
    if (report == LV_SIMPLE_DOUBLECLICK && !step.input.doubleClick) break;
    if (!owner.IsOpen()) break;
    BaseContainer action(BFM_ACTION);
    action.SetInt32(BFM_ACTION_ID, step.gadget);
    action.SetInt32(BFM_ACTION_VALUE, report);
    BaseContainer result;
    owner.Message(action, result);
  }
  return "";
}

std::string TakeSetStep(const AnswerStep& step, const FoundGadget& found, const std::string& name) {
  GeDialog& owner = *found.owner;
  const hosttest::GadgetRecord& gadget = found.record;
  GadgetValue value;
  if (gadget.kind == "checkbox") {
    value = step.value.kind == AnswerValue::Kind::Bool ? GadgetValue{GeData(Bool(step.value.flag)), ""}
                                                       : GadgetValue{GeData(), "takes true or false"};
  } else if (gadget.kind == "number" || gadget.kind == "slider") {
    value = NumberFor(gadget, step.value);
  } else if (gadget.kind == "colorfield" || gadget.kind == "colorchooser") {
    const std::array<double, 3>& c = step.value.color;
    value = step.value.kind == AnswerValue::Kind::Color ? GadgetValue{GeData(Vector(c[0], c[1], c[2])), ""}
                                                        : GadgetValue{GeData(), "takes a colour [red, green, blue]"};
  } else if (gadget.kind == "combo" || gadget.kind == "popupbutton") {
    // A popup button offers the entries of its popup menu as well.
    hosttest::GadgetRecord offered = gadget;
    CollectPopupEntries(gadget.popup, offered.entries);
    value = EntryFor(offered, step.value);
  } else if (gadget.kind == "edit" || gadget.kind == "multiline") {
    if (step.value.kind != AnswerValue::Kind::Text) return "the " + name + " takes a text";
    hosttest::EditText(owner, step.gadget, String(step.value.text));
    // Typing leaves the text cursor after the last character.
    hosttest::SetCursorPosition(owner, step.gadget, host_gui::CharacterCount(step.value.text));
    EndInteraction(owner);
    return "";
  } else if (gadget.kind == "customgui" && gadget.customGuiId == CUSTOMGUI_FILENAME) {
    if (step.value.kind != AnswerValue::Kind::Text || step.value.text.empty()) return "the " + name + " takes a file name";
    auto* field = static_cast<FilenameCustomGui*>(owner.FindCustomGui(step.gadget, CUSTOMGUI_FILENAME));
    if (!field) return "the " + name + " has no file-name field";
    hosttest::TypeFilename(*field, Filename(String(AbsolutePath(step.value.text))));
    EndInteraction(owner);
    return "";
  } else {
    return "the " + name + " is a " + gadget.kind + ", which takes no value";
  }
  if (!value.problem.empty()) return "the " + name + " " + value.problem;
  hosttest::PickValue(owner, step.gadget, value.data);
  EndInteraction(owner);
  return "";
}

// A row of one tree view of the dialog dragged onto another and let go over its empty space:
// the target's callbacks take it or refuse it, as the view's drag loop asks them.
std::string TakeTreeRowDrop(const AnswerStep& step, const FoundGadget& found, const std::string& name) {
  auto* onto = found.record.kind == "customgui" && found.record.customGuiId == CUSTOMGUI_TREEVIEW
                   ? static_cast<TreeViewCustomGui*>(found.owner->FindCustomGui(step.gadget, CUSTOMGUI_TREEVIEW))
                   : nullptr;
  if (!onto) return "the " + name + " is no tree view, which takes no dragged row";
  auto* from = static_cast<TreeViewCustomGui*>(found.owner->FindCustomGui(step.input.fromTree, CUSTOMGUI_TREEVIEW));
  if (!from) return "the gadget " + std::to_string(step.input.fromTree) + " is no tree view";
  const std::vector<hosttest::TreeRow> rows = hosttest::TreeViewRows(*from);
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const hosttest::TreeRow& r) { return r.name == step.row; });
  if (row == rows.end()) {
    std::string names;
    for (const hosttest::TreeRow& r : rows) names += (names.empty() ? "" : ", ") + Quoted(r.name);
    return "the tree view " + std::to_string(step.input.fromTree) + " shows no row " + Quoted(step.row) + " (rows: " +
           (names.empty() ? "none" : names) + ")";
  }
  // Pressing an unselected row selects it alone before the drag starts; a selected one drags
  // the whole selection.
  const Int32 line = static_cast<Int32>(row - rows.begin());
  if (!row->selected) hosttest::ClickTreeRow(*from, line, SELECTION_NEW);
  if (hosttest::DragTreeRowsOnto(*from, line, *onto, -1) == 0)
    return "the " + name + " does not take the row " + Quoted(step.row);
  EndInteraction(*found.owner);
  return "";
}

// The drag messages of a drag over a custom GUI that lays itself out reach the GUI, which
// answers whether it takes the drop: moving over it, then let go. Whether it was taken.
bool DeliverDropToGui(GeDialog& gui, Int32 type, void* object) {
  BaseContainer result;
  gui.Message(hosttest::DragMessage(0, 0, type, object, false, false), result);
  return gui.Message(hosttest::DragMessage(0, 0, type, object, true, false), result) != 0;
}

struct AtomArrayFree {
  void operator()(AtomArray* array) const { AtomArray::Free(array); }
};

// The shader that the parameter of the first element of that name whose attributes link one
// there shows in its link field; null when none does.
BaseShader* LinkedShader(const std::string& name, Int32 parameter) {
  for (BaseList2D* element : NamedElements(name)) {
    GeData data;
    if (!element->GetParameter(DescID(parameter), data)) continue;
    auto* shader = dynamic_cast<BaseShader*>(data.GetLink(element->GetDocument()));
    if (shader) return shader;
  }
  return nullptr;
}

// A file from the system's file browser, the open asset browser's assets (their URLs, as it
// drags them), or the first element of that name the GUI takes (as the managers drag it, an
// element array), dropped onto a custom GUI of its own layout.
std::string DropOnOwnGui(const AnswerStep& step, GeDialog& owner, GeDialog& gui, const std::string& name) {
  bool dropped = false;
  std::string dragged;
  if (!step.assets.empty()) {
    const host_gui::AssetDragStart start = host_gui::GetAssetDragStart();
    if (!start) return "the host has no asset browser to drag assets from";
    maxon::BaseArray<maxon::Url> urls;
    std::string problem;
    if (!start(step.assets, urls, problem)) return problem;
    dropped = DeliverDropToGui(gui, DRAGTYPE_FILE_REFERENCES, &urls);
    for (const std::string& asset : step.assets) dragged += (dragged.empty() ? "the asset " : " and ") + Quoted(asset);
  } else if (step.shaderParameter) {
    // The attribute manager drags the shader a link field shows as an element array.
    BaseShader* shader = LinkedShader(step.element, step.shaderParameter);
    if (!shader)
      return "the attributes of " + Quoted(step.element) + " show no shader linked in the parameter " +
             std::to_string(step.shaderParameter);
    const std::unique_ptr<AtomArray, AtomArrayFree> array(AtomArray::Alloc());
    array->Append(shader);
    dropped = DeliverDropToGui(gui, DRAGTYPE_ATOMARRAY, array.get());
    dragged = "the shader of " + Quoted(step.element) + "'s parameter " + std::to_string(step.shaderParameter);
  } else if (step.file) {
    Filename file(String(step.file->c_str()));
    dropped = DeliverDropToGui(gui, host_gui::FileDragType(*step.file), &file);
    dragged = "the file " + Quoted(*step.file);
  } else {
    const std::vector<BaseList2D*> elements = NamedElements(step.element);
    if (elements.empty()) return NoElementNamed(step.element);
    for (BaseList2D* element : elements) {
      const std::unique_ptr<AtomArray, AtomArrayFree> array(AtomArray::Alloc());
      array->Append(element);
      if ((dropped = DeliverDropToGui(gui, DRAGTYPE_ATOMARRAY, array.get()))) break;
    }
    dragged = Quoted(step.element);
  }
  if (!dropped) return "the " + name + " does not take " + dragged;
  EndInteraction(owner);
  return "";
}

std::string TakeDropStep(const AnswerStep& step, const FoundGadget& found, const std::string& name) {
  if (step.input.fromTree) return TakeTreeRowDrop(step, found, name);
  GeDialog& owner = *found.owner;
  const hosttest::GadgetRecord& gadget = found.record;
  if (gadget.kind == "customgui")
    if (auto* gui = dynamic_cast<GeDialog*>(owner.FindCustomGui(step.gadget, gadget.customGuiId)))
      return DropOnOwnGui(step, owner, *gui, name);
  if (step.file || !step.assets.empty() || step.shaderParameter)
    return "the " + name + " takes no dropped " + (step.file ? "file" : step.shaderParameter ? "shader" : "asset") +
           " (a custom GUI of its own layout" + (step.shaderParameter ? "" : " or a user area") + " does)";
  const std::vector<BaseList2D*> elements = NamedElements(step.element);
  if (elements.empty()) return NoElementNamed(step.element);
  // The first element of that name the gadget takes is the one dragged, as a user picks it.
  bool dropped = false;
  if (gadget.kind == "customgui" && gadget.customGuiId == CUSTOMGUI_LINKBOX) {
    auto* box = static_cast<LinkBoxGui*>(owner.FindCustomGui(step.gadget, CUSTOMGUI_LINKBOX));
    if (!box) return "the " + name + " has no link box";
    dropped = std::any_of(elements.begin(), elements.end(), [&](BaseList2D* e) { return hosttest::DropOnLinkBox(*box, e); });
  } else if (gadget.kind == "customgui" && gadget.customGuiId == CUSTOMGUI_INEXCLUDE_LIST) {
    auto* list = static_cast<InExcludeCustomGui*>(owner.FindCustomGui(step.gadget, CUSTOMGUI_INEXCLUDE_LIST));
    if (!list) return "the " + name + " has no in/exclude list";
    for (BaseList2D* element : elements)
      if (Lists(*list, element)) return "the " + name + " lists " + Quoted(step.element) + " already";
    dropped = std::any_of(elements.begin(), elements.end(), [&](BaseList2D* e) { return list->UserDrop(e); });
  } else {
    return "the " + name + " is a " + gadget.kind + ", which takes no drop (a link box or an in/exclude list does)";
  }
  if (!dropped) return "the " + name + " does not take " + Quoted(step.element) + " (an element of another kind)";
  EndInteraction(owner);
  return "";
}

// The small arrow of a bitmap button: the button's popup callback runs, and the popup menu it
// shows takes the next step's answer (a popupMenu step).
std::string TakePopupStep(const FoundGadget& found, Int32 id, const std::string& name) {
  auto* button = found.record.kind == "customgui" && found.record.customGuiId == CUSTOMGUI_BITMAPBUTTON
                     ? static_cast<BitmapButtonCustomGui*>(found.owner->FindCustomGui(id, CUSTOMGUI_BITMAPBUTTON))
                     : nullptr;
  if (!button) return "the " + name + " is no bitmap button, which has no popup";
  if (!button->OpenPopup()) return "the " + name + " has no popup";
  return "";
}

// The entries of the dialog's menu as a user reads them: the titles of the sub-menus, then
// the entry's text, " > " between.
std::string MenuEntryPath(const hosttest::MenuEntryRecord& entry) {
  std::string path;
  for (const std::string& title : entry.path) path += title + " > ";
  return path + entry.text;
}

// The menu entry the text names: its own text, after as many titles of its sub-menus as the
// text gives ("User > Red"); one entry, or nothing with the reason.
std::optional<hosttest::MenuEntryRecord> MenuEntryByText(const GeDialog& dialog, const std::string& text,
                                                         std::string& problem) {
  std::vector<hosttest::MenuEntryRecord> matches;
  const std::vector<hosttest::MenuEntryRecord> menu = hosttest::DialogMenu(dialog);
  for (const hosttest::MenuEntryRecord& entry : menu) {
    const std::string path = MenuEntryPath(entry);
    const std::string tail = " > " + text;
    const bool named = path == text || (path.size() > tail.size() &&
                                        path.compare(path.size() - tail.size(), tail.size(), tail) == 0);
    if (named && entry.id != 0) matches.push_back(entry);
  }
  if (matches.size() == 1) return matches.front();
  std::string listed;
  for (const hosttest::MenuEntryRecord& entry : matches.empty() ? menu : matches)
    if (entry.id != 0) listed += (listed.empty() ? "" : ", ") + Quoted(MenuEntryPath(entry));
  problem = matches.empty() ? "has no menu entry " + Quoted(text) + " (entries: " + (listed.empty() ? "none" : listed) + ")"
                            : "has " + std::to_string(matches.size()) + " menu entries " + Quoted(text) + " (" + listed +
                                  "): name the sub-menus too";
  return std::nullopt;
}

// How long a wait sleeps at most before it looks again when no event arrives.
constexpr long long kEventWaitMilliseconds = 100;

// "2.5" for 2500 ms, as a timeout is named in messages.
std::string Seconds(Int32 milliseconds) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", milliseconds / 1000.0);
  return seconds;
}

}  // namespace

namespace hostapp {

AnswersPlayer::AnswersPlayer(DialogAnswers answers)
    : answers_(std::move(answers)), rows_(std::make_unique<host_gui::AttributeRows>()) {
  previousUser_ = CurrentHostUser();
  SetHostUser(this);
}

AnswersPlayer::~AnswersPlayer() { SetHostUser(previousUser_); }

bool AnswersPlayer::Play() {
  const std::vector<AnswerStep>& steps = answers_.Steps();
  while (error_.empty() && next_ < steps.size()) {
    Take(steps[next_++]);
    // The main loop runs before the user's next action: an EventAdd of this step reaches the
    // windows as the document-changed event first.
    RunMainLoopStep();
  }
  return error_.empty();
}

void AnswersPlayer::RunModalSession(GeDialog& dialog) {
  RememberOpenDialogs();
  modal_.push_back(&dialog);
  const std::vector<AnswerStep>& steps = answers_.Steps();
  while (error_.empty() && dialog.IsOpen() && next_ < steps.size()) {
    Take(steps[next_++]);
    DeliverSpecialEvents();
  }
  modal_.pop_back();
}

const AnswerStep* AnswersPlayer::NextAnswer(AnswerStep::Action action) {
  const std::vector<AnswerStep>& steps = answers_.Steps();
  if (!error_.empty() || next_ >= steps.size() || steps[next_].action != action) return nullptr;
  return &steps[next_++];
}

std::optional<Int32> AnswersPlayer::AnswerMessageBox(const std::string& text, Int32 type) {
  const AnswerStep* step = NextAnswer(AnswerStep::Action::MessageBox);
  if (!step) return std::nullopt;
  const std::vector<Int32> buttons = BoxButtons(type);
  if (std::find(buttons.begin(), buttons.end(), step->button) == buttons.end()) {
    Fail(*step, "the message box " + Quoted(text) + " has no such button");
    return std::nullopt;
  }
  return step->button;
}

std::optional<Int32> AnswersPlayer::ChoosePopupEntry(const BaseContainer& menu) {
  const AnswerStep* step = NextAnswer(AnswerStep::Action::PopupMenu);
  if (!step) return std::nullopt;
  std::vector<std::pair<Int32, std::string>> entries;
  CollectPopupEntries(menu, entries);
  for (const auto& [id, text] : entries)
    if (step->entryText.empty() ? id == step->entryId : text == step->entryText) return id;
  Fail(*step, "the popup menu has no such entry (" + EntriesText(entries) + ")");
  return std::nullopt;
}

std::optional<std::string> AnswersPlayer::SelectFile(const std::string&, Int32, Int32) {
  const AnswerStep* step = NextAnswer(AnswerStep::Action::FileRequest);
  if (!step || !step->file) return std::nullopt;
  return AbsolutePath(*step->file);
}

void AnswersPlayer::Fail(const AnswerStep& step, const std::string& what) {
  if (error_.empty()) error_ = step.where + ": " + what;
}

void AnswersPlayer::RememberOpenDialogs() {
  for (GeDialog* dialog : hosttest::OpenDialogs()) {
    SeenDialog seen{hosttest::DialogTitle(*dialog), hosttest::DialogLastOpen(*dialog).pluginId};
    const bool known = std::any_of(seen_.begin(), seen_.end(),
                                   [&](const SeenDialog& s) { return s.title == seen.title && s.id == seen.id; });
    if (!known) seen_.push_back(std::move(seen));
  }
}

bool AnswersPlayer::WasSeen(const AnswerStep& step) const {
  return std::any_of(seen_.begin(), seen_.end(), [&](const SeenDialog& s) {
    return step.dialogTitle.empty() ? s.id == step.dialogId : s.title == step.dialogTitle;
  });
}

GeDialog* AnswersPlayer::FindDialog(const AnswerStep& step) {
  RememberOpenDialogs();
  const std::vector<GeDialog*> open = hosttest::OpenDialogs();
  // The one opened last, when several match.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    const bool matches = step.dialogTitle.empty() ? hosttest::DialogLastOpen(**it).pluginId == step.dialogId
                                                  : hosttest::DialogTitle(**it) == step.dialogTitle;
    if (!matches) continue;
    // A panel's gadgets are its own: the sub-dialog the dialog shows there takes the step.
    return step.panel ? hosttest::DialogSubDialog(**it, step.panel) : *it;
  }
  return nullptr;
}

// A step is taken in phases: steps that need no dialog, waits on a dialog, then the dialog it
// names (open and reachable past a modal one), then the dialog's own menu and close box, then
// the gadget.
void AnswersPlayer::Take(const AnswerStep& step) {
  using Action = AnswerStep::Action;
  switch (step.action) {
    case Action::MessageBox: return Fail(step, "no message box is waiting for an answer");
    case Action::FileRequest: return Fail(step, "no file selector is waiting for an answer");
    case Action::PopupMenu: return Fail(step, "no popup menu is waiting for an answer");
    case Action::PressElementButton: return PressElementButton(step);
    case Action::SetElementValue: return SetElementValue(step);
    case Action::Select: return SelectElement(step);
    case Action::Command:
      // As the host's menu runs it: the windows it opens take the steps that follow.
      if (!modal_.empty())
        return Fail(step, "the host's menus cannot be reached while the modal dialog " + DialogLabel(*modal_.back()) +
                              " is open");
      if (!FindPlugin(step.gadget, PLUGINTYPE_COMMAND))
        return Fail(step, "the host has no command " + std::to_string(step.gadget));
      CallCommand(step.gadget);
      return;
    case Action::WaitClosed:
    case Action::WaitShown: return Wait(step);
    case Action::WaitColour: return WaitColour(step);
    case Action::PluginMessage:
    case Action::SceneHookMessage: {
      const std::string problem = step.action == Action::PluginMessage ? host_gui::SendPluginMessageStep(step)
                                                                       : host_gui::SendSceneHookMessageStep(step);
      if (!problem.empty()) Fail(step, problem);
      return;
    }
    default: break;
  }
  if (step.inView) {
    if (!modal_.empty())
      return Fail(step, "the view cannot be reached while the modal dialog " + DialogLabel(*modal_.back()) + " is open");
    if (const std::string problem = host_gui::TakeViewInputStep(step); !problem.empty()) Fail(step, problem);
    return;
  }
  if (step.InPreferences()) {
    if (!modal_.empty())
      return Fail(step, "the preferences cannot be reached while the modal dialog " + DialogLabel(*modal_.back()) +
                            " is open");
    if (!preferences_) preferences_ = std::make_unique<host_gui::PreferencesWindow>();
    if (const std::string problem = preferences_->Take(step); !problem.empty()) Fail(step, problem);
    return;
  }
  GeDialog* dialog = step.InAttributes() ? ReachAttributes(step) : ReachDialog(step);
  if (!dialog) return;
  const std::string dialogName = step.InAttributes() ? step.DialogName() : DialogLabel(*dialog);
  if (step.action == Action::Close) {
    hosttest::ClickCloseBox(*dialog);
    return;
  }
  if (step.action == Action::Layout) {
    const std::string problem = rows_->SwitchLayout(*dialog, step.layoutMode);
    if (!problem.empty()) Fail(step, "the attributes of " + Quoted(step.attributes.element) + " " + problem);
    return;
  }
  if (step.action == Action::Menu) {
    std::string problem;
    const std::optional<hosttest::MenuEntryRecord> entry = step.entryText.empty()
                                                                ? hosttest::DialogMenuEntry(*dialog, step.gadget)
                                                                : MenuEntryByText(*dialog, step.entryText, problem);
    if (!entry) {
      if (problem.empty()) problem = "has no menu entry " + std::to_string(step.gadget);
      return Fail(step, "the dialog " + dialogName + " " + problem);
    }
    if (!entry->enabled) return Fail(step, "the menu entry " + Quoted(entry->text) + " of " + dialogName + " is disabled");
    hosttest::PressButton(*dialog, entry->id);
    return;
  }
  if (step.action == Action::Mouse && step.input.ontoParameter != 0) return DragOntoAttributes(step, *dialog, dialogName);
  if (step.action == Action::Mouse && step.input.OntoWindow()) return DragOntoWindow(step, *dialog, dialogName);
  if (step.action == Action::Mouse || step.action == Action::Hover || step.action == Action::Key ||
      step.action == Action::AreaDrop || step.action == Action::Read) {
    const std::string problem = step.action == Action::Read ? host_gui::ReadGadget(step, *dialog, dialogName)
                                                            : host_gui::TakeInputStep(step, *dialog, dialogName);
    if (!problem.empty()) Fail(step, problem);
    return;
  }
  TakeGadgetStep(step, *dialog, dialogName);
  if (step.InAttributes())
    if (const std::string refusal = rows_->TakeRefusal(); !refusal.empty()) Fail(step, dialogName + " " + refusal);
}

// As the user watches a picture that work on a thread fills in: events are delivered as they
// arrive, and the user area drawn again, until it shows the colour at the point.
void AnswersPlayer::WaitColour(const AnswerStep& step) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.timeoutMilliseconds);
  for (;;) {
    DeliverSpecialEvents();
    GeDialog* dialog = step.InAttributes() ? ReachAttributes(step) : FindDialog(step);
    if (!dialog) {
      if (!step.InAttributes()) Fail(step, "no open dialog " + step.DialogName());
      return;
    }
    const std::string dialogName = step.InAttributes() ? step.DialogName() : DialogLabel(*dialog);
    Int32 shown[3] = {0, 0, 0};
    const std::string problem = host_gui::AreaColour(step, *dialog, dialogName, shown);
    if (!problem.empty()) return Fail(step, problem);
    bool matches = true;
    for (int i = 0; i < 3; ++i) matches = matches && std::abs(shown[i] - step.colour[i]) <= AnswerStep::kColourTolerance;
    if (matches) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return Fail(step, "the gadget " + std::to_string(step.gadget) + " of " + dialogName + " shows " +
                            host_gui::ColourText(shown) + " at " + host_gui::ColourPointText(step) + " after " +
                            Seconds(step.timeoutMilliseconds) + " s, not " + host_gui::ColourText(step.colour));
    WaitForSpecialEvent(static_cast<Int32>(std::min<long long>(left.count(), kEventWaitMilliseconds)));
  }
}

// As the program's event loop: events are delivered as they arrive until the dialog closes, or
// until its gadget shows.
void AnswersPlayer::Wait(const AnswerStep& step) {
  const bool untilClosed = step.action == AnswerStep::Action::WaitClosed;
  if (!FindDialog(step) && (!untilClosed || !WasSeen(step)))
    return Fail(step, (untilClosed ? "no dialog " : "no open dialog ") + step.DialogName() +
                          (untilClosed ? " was opened" : ""));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.timeoutMilliseconds);
  for (;;) {
    DeliverSpecialEvents();
    GeDialog* open = FindDialog(step);
    if (untilClosed && !open) return;
    if (!untilClosed) {
      if (!open)
        return Fail(step, "the dialog " + step.DialogName() + " closed before its gadget " + std::to_string(step.gadget) +
                              " showed");
      const std::optional<FoundGadget> found = FindGadget(*open, step.gadget);
      if (!found) return Fail(step, "the dialog " + DialogLabel(*open) + " has no gadget " + std::to_string(step.gadget));
      if (found->record.visible && (!step.shownText || GadgetText(found->record) == *step.shownText)) return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      const std::string seconds = Seconds(step.timeoutMilliseconds);
      if (untilClosed) return Fail(step, "the dialog " + step.DialogName() + " is still open after " + seconds + " s");
      return Fail(step, "the gadget " + std::to_string(step.gadget) + " of " + step.DialogName() + " " +
                            ShownState(FindGadget(*open, step.gadget)->record) + " after " + seconds + " s" +
                            (step.shownText ? ", not " + Quoted(*step.shownText) : std::string()));
    }
    WaitForSpecialEvent(static_cast<Int32>(std::min<long long>(left.count(), kEventWaitMilliseconds)));
  }
}

GeDialog* AnswersPlayer::ReachDialog(const AnswerStep& step) {
  GeDialog* dialog = FindDialog(step);
  if (!dialog) {
    std::string open;
    for (GeDialog* candidate : hosttest::OpenDialogs()) open += (open.empty() ? "" : ", ") + DialogLabel(*candidate);
    Fail(step, "no open dialog " + step.DialogName() + " (open: " + (open.empty() ? "none" : open) + ")");
    return nullptr;
  }
  if (!modal_.empty() && dialog != modal_.back()) {
    Fail(step, "the dialog " + step.DialogName() + " cannot be reached while the modal dialog " +
                   DialogLabel(*modal_.back()) + " is open");
    return nullptr;
  }
  return dialog;
}

void AnswersPlayer::TakeGadgetStep(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName) {
  using Action = AnswerStep::Action;
  const std::optional<FoundGadget> found = FindGadget(dialog, step.gadget);
  if (!found) return Fail(step, "the dialog " + dialogName + " has no gadget " + std::to_string(step.gadget));
  const hosttest::GadgetRecord& gadget = found->record;
  const std::string gadgetName = "gadget " + std::to_string(step.gadget) + " of " + dialogName;
  if (std::string unusable = host_gui::UnusableGadget(*found, gadgetName); !unusable.empty()) return Fail(step, unusable);
  std::string problem;
  switch (step.action) {
    case Action::Press: {
      // Keys held while clicking (a Ctrl-click) are what GetInputState reports meanwhile.
      const host_gui::HeldInput pointer = host_gui::CurrentHeldInput();
      if (step.input.qualifier) host_gui::HoldInput({step.input.qualifier, pointer.x, pointer.y});
      // A custom GUI takes the click itself (and reports to the dialog as it sees fit).
      if (!(gadget.kind == "customgui" && hosttest::ClickCustomGui(*found->owner, step.gadget)))
        hosttest::PressButton(*found->owner, step.gadget);
      if (step.input.qualifier) host_gui::HoldInput({0, pointer.x, pointer.y});
      return;
    }
    case Action::ListClick: problem = TakeListStep(step, *found, gadgetName); break;
    case Action::TreeClick:
    case Action::TreeRename:
    case Action::TreeMenu: problem = TakeTreeStep(step, *found, gadgetName); break;
    case Action::Set: problem = TakeSetStep(step, *found, gadgetName); break;
    case Action::Drop: problem = TakeDropStep(step, *found, gadgetName); break;
    case Action::OpenPopup: problem = TakePopupStep(*found, step.gadget, gadgetName); break;
    default: return;
  }
  if (!problem.empty()) Fail(step, problem);
}

// The elements of that name whose attributes a step reaches; none (the step failed) while a
// modal dialog is open or the document has none.
std::vector<BaseList2D*> AnswersPlayer::ReachElements(const std::string& name, const AnswerStep& step) {
  if (!modal_.empty()) {
    Fail(step, "the attributes of " + Quoted(name) + " cannot be reached while the modal dialog " +
                   DialogLabel(*modal_.back()) + " is open");
    return {};
  }
  std::vector<BaseList2D*> elements = NamedElements(name);
  if (elements.empty()) Fail(step, NoElementNamed(name));
  return elements;
}

// The first element of that name whose attributes show the parameter (or the node port)
// through a custom GUI of a plug-in.
GeDialog* AnswersPlayer::ReachAttributes(const AnswerStep& step) {
  const AnswerStep::Attributes& named = step.attributes;
  const std::vector<BaseList2D*> elements = ReachElements(named.element, step);
  if (elements.empty()) return nullptr;
  std::string problem;
  for (BaseList2D* element : elements) {
    const std::optional<DescID> id =
        named.port.empty() ? std::optional<DescID>(DescID(named.parameter))
                           : host_nodegraphs::NodePortParameter(*element, maxon::Id(maxon::String(named.port.c_str())));
    if (!id) continue;
    if (GeDialog* row = rows_->Reach(*element, *id, problem)) return row;
    if (problem != host_gui::kNoSuchParameter) break;
  }
  if (problem.empty() || problem == host_gui::kNoSuchParameter)
    problem = named.port.empty() ? "show no parameter " + std::to_string(named.parameter)
                                 : "show no port \"" + named.port + "\" of a selected node through a UI conversion";
  Fail(step, "the attributes of " + Quoted(named.element) + " " + problem);
  return nullptr;
}

// The click reaches the first element of that name whose description shows the button, as
// the element's message for a pressed description button.
void AnswersPlayer::PressElementButton(const AnswerStep& step) {
  const std::vector<BaseList2D*> elements = ReachElements(step.element, step);
  if (elements.empty()) return;
  for (BaseList2D* element : elements) {
    if (!ShowsButton(element, step.gadget)) continue;
    DescriptionCommand command;
    command._descId = DescID(step.gadget);
    element->Message(MSG_DESCRIPTION_COMMAND, &command);
    return;
  }
  Fail(step, "the attributes of " + Quoted(step.element) + " show no button " + std::to_string(step.gadget));
}

// The edit reaches the first element of that name whose attributes show the parameter, as
// one undo step of its document followed by EventAdd, as the attribute manager edits it.
void AnswersPlayer::SetElementValue(const AnswerStep& step) {
  const std::vector<BaseList2D*> elements = ReachElements(step.element, step);
  if (elements.empty()) return;
  for (BaseList2D* element : elements) {
    if (!ShowsParameter(element, step.gadget)) continue;
    std::string error;
    const bool set = ChangeAsUndoStep(element, [&] {
      BaseDocument* doc = element->GetDocument();
      return SetParametersJson(doc ? doc : GetActiveDocument(), element, step.parameters, step.where + ".value", &error);
    });
    if (!set) Fail(step, error);
    return;
  }
  Fail(step, "the attributes of " + Quoted(step.element) + " show no parameter " + std::to_string(step.gadget));
}

// As a click on the element in its manager: the object, tag or material manager makes it the
// only selected one of its kind, for the commands that work on the selection.
void AnswersPlayer::SelectElement(const AnswerStep& step) {
  const std::vector<BaseList2D*> elements = ReachElements(step.element, step);
  if (elements.empty()) return;
  BaseDocument* doc = GetActiveDocument();
  for (BaseList2D* element : elements) {
    if (auto* material = dynamic_cast<BaseMaterial*>(element)) {
      doc->SetActiveMaterial(material, SELECTION_NEW);
      // The material manager tells the windows that its selection changed.
      SpecialEventAdd(EVMSG_MATERIALSELECTION);
    } else if (auto* tag = dynamic_cast<BaseTag*>(element))
      doc->SetActiveTag(tag, SELECTION_NEW);
    else if (auto* object = dynamic_cast<BaseObject*>(element))
      doc->SetActiveObject(object, SELECTION_NEW);
    else
      continue;
    EventAdd();
    return;
  }
  Fail(step, Quoted(step.element) + " is no object, tag or material: no manager selects it");
}

namespace {

// The attribute manager's link field of the parameter takes the first dragged element its
// description accepts (DESC_ACCEPT: element types; none listed: any element), as one undo step
// of its document followed by EventAdd. Why not, when it takes none.
std::string DropOnLinkField(BaseList2D* element, Int32 id, Int32 type, void* data, const std::string& elementName) {
  const std::string field = "the link field " + std::to_string(id) + " of the attributes of " + Quoted(elementName);
  if (type != DRAGTYPE_ATOMARRAY || !data) return field + " takes elements, not a drag of type " + std::to_string(type);
  const auto& dragged = *static_cast<const AtomArray*>(data);
  Description* description = Description::Alloc();
  BaseContainer settings;
  if (description && element->GetDescription(description, DESCFLAGS_DESC_NONE))
    if (const BaseContainer* found = description->GetParameterI(DescID(id))) settings = *found;
  Description::Free(description);
  const BaseContainer* accept = settings.GetContainerInstance(DESC_ACCEPT);
  std::string names;
  for (Int32 i = 0; i < dragged.GetCount(); ++i) {
    auto* candidate = static_cast<BaseList2D*>(dragged.GetIndex(i));
    if (!candidate) continue;
    bool taken = !accept || accept->GetCount() == 0;
    for (Int32 j = 0; accept && !taken && j < accept->GetCount(); ++j) taken = candidate->IsInstanceOf(accept->GetIndexId(j));
    if (!taken) {
      names += (names.empty() ? "" : ", ") + Quoted(candidate->GetName().GetUtf8());
      continue;
    }
    ChangeAsUndoStep(element, [&] { return element->SetParameter(DescID(id), GeData(candidate), DESCFLAGS_SET_USERINTERACTION); });
    return "";
  }
  return field + " does not take " + (names.empty() ? std::string("an empty drag") : names);
}

// The step's button goes down on the gadget, which starts a drag of its own; the pointer lets
// go where `letGo` takes the drag and answers why it refuses it. Why the step failed, or "".
template <typename LetGo>
std::string DragAndLetGo(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName, LetGo letGo) {
  bool started = false;
  std::string refusal;
  host_gui::SetMouseDragTarget([&](Int32 type, void* data) {
    started = true;
    refusal = letGo(type, data);
  });
  const std::string problem = host_gui::TakeInputStep(step, dialog, dialogName);
  host_gui::SetMouseDragTarget(nullptr);
  if (!problem.empty()) return problem;
  if (!started) return "the gadget " + std::to_string(step.gadget) + " of " + dialogName + " starts no drag";
  return refusal;
}

}  // namespace

// The button goes down on the gadget, which starts a drag of its own (HandleMouseDrag); the
// pointer leaves the window and lets go over the attribute manager that shows the element (the
// first of that name whose attributes show the parameter as a link field).
void AnswersPlayer::DragOntoAttributes(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName) {
  const std::vector<BaseList2D*> elements = ReachElements(step.element, step);
  if (elements.empty()) return;
  const Int32 id = step.input.ontoParameter;
  BaseList2D* shown = nullptr;
  for (BaseList2D* element : elements)
    if (!shown && DescriptionShows(element, [id](const DescLevel& level) { return level.id == id && level.dtype == DTYPE_BASELISTLINK; }))
      shown = element;
  if (!shown) return Fail(step, "the attributes of " + Quoted(step.element) + " show no link field " + std::to_string(id));
  const std::string problem = DragAndLetGo(step, dialog, dialogName, [&](Int32 type, void* data) {
    return DropOnLinkField(shown, id, type, data, step.element);
  });
  if (!problem.empty()) Fail(step, problem);
}

// The button goes down on the gadget, which starts a drag of its own; the pointer leaves the
// window and lets go over a user area of another open window (the one opened last of that
// title or id), which gets the drag messages of that point.
void AnswersPlayer::DragOntoWindow(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName) {
  AnswerStep named;
  named.dialogTitle = step.input.ontoDialogTitle;
  named.dialogId = step.input.ontoDialogId;
  GeDialog* target = FindDialog(named);
  if (!target) return Fail(step, "no open dialog " + named.DialogName() + " to let the drag go over");
  if (target == &dialog) return Fail(step, "the drag is let go over another window, not " + dialogName);
  const std::string problem = DragAndLetGo(step, dialog, dialogName, [&](Int32 type, void* data) {
    return host_gui::DropOnArea(*target, DialogLabel(*target), step.input.ontoGadget, step.input.ontoX, step.input.ontoY,
                                type, data, "the drag of gadget " + std::to_string(step.gadget));
  });
  if (!problem.empty()) Fail(step, problem);
}

}  // namespace hostapp
