/*
 * Runs a modal dialog around up to three thumbnail grids and keeps the chosen name and identifier
 * for the caller to read once it has closed. Opening fills the preset lists first, then SetMode
 * hands their pointers to the grids and fixes the mode, and then the window is built, because the
 * layout depends on the mode. The grids handle no clicks: Message turns mouse positions into
 * preset keys through them, while Command serves the buttons and the typed name. The lists own the
 * presets the grids point to, so no preset may be deleted while a grid can still draw it.
 */
#include "plugin/presets/OstrelPresetDialog.h"

#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/registry/C4DOxShaders.h"

using namespace PresetDialogIds;

namespace {
constexpr Int32 kCursorInfoX = 3;
constexpr Int32 kCursorInfoY = 4;
constexpr Int32 kScrollFlags = SCROLLGROUP_VERT | SCROLLGROUP_AUTOVERT;  // 516: down the grid, the bar when needed
constexpr Int32 kStringAllPresets = 100085;
constexpr Int32 kStringBuiltInPresets = 100086;
constexpr Int32 kStringUserPresets = 100087;
}  // namespace

void OstrelPresetDialog::OpenForShader(OstrelAssetBrowserPresetManager* manager, Int32 shaderType, Int32 dialogMode) {
  const NodeEntryInfo* entry = C4DOxShaders::GetInstance(true)->Find(shaderType);
  // Returns before the category, lists or mode are touched, so a failed lookup leaves the results
  // as they were.
  if (!manager || !entry) return;
  // The entry name becomes the first part of GetPresetPath. OpenForMaterials sets no category, so
  // there the path is the name alone.
  category = String(entry->name.c_str());
  manager->GetShaderPresets(shaderType, presets, true);
  SetMode(dialogMode);
  Open();
}

void OstrelPresetDialog::OpenForMaterials(OstrelAssetBrowserPresetManager* manager, Int32 dialogMode) {
  if (!manager) return;
  manager->GetMaterialPresets(std::string(), presets, true);
  SetMode(dialogMode);
  Open();
}

void OstrelPresetDialog::Open() { GeDialog::Open(DLG_TYPE::MODAL_RESIZEABLE, kPresetDialogPluginId, -1, -1, 800, 700); }

void OstrelPresetDialog::SetMode(Int32 dialogMode) {
  mode = dialogMode;
  // The merged list repeats the pointers of the two source lists without owning them. It mixes
  // both sources, which is why this grid is the one that marks user presets.
  allArea.SetPresets(MergePresetLists(presets));
  allArea.SetThumbnailSize(100);
  allArea.SetUserMark(true);
  builtInArea.SetPresets(presets.builtIn);
  builtInArea.SetThumbnailSize(100);
  userArea.SetPresets(presets.user);
  userArea.SetThumbnailSize(100);
  switch (mode) {
    case kPresetDialogLoad: title = String("Load preset"); break;
    case kPresetDialogSave: title = String("Save preset"); break;
    case kPresetDialogDelete: title = String("Delete preset"); break;
    default: break;
  }
}

String OstrelPresetDialog::GetPresetPath() const {
  if (name.IsEmpty()) return String();
  if (category.IsEmpty()) return name;
  return category + String("/") + name;
}

Bool OstrelPresetDialog::CreateLayout() {
  if (!GeDialog::CreateLayout()) return false;
  GroupBegin(kOuterGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  if (mode == kPresetDialogSave) {
    GroupBegin(kSaveRow, BFH_SCALEFIT | BFV_TOP, 3, 0, String(), 0);
    GroupBorderSpace(4, 4, 4, 4);
    AddEditText(kNameField, BFH_SCALEFIT, 150, 16);
    AddButton(kSaveButton, 0, 80, 10, String("Save"));
    GroupEnd();
  }
  TabGroupBegin(kTabs, BFH_SCALEFIT | BFV_SCALEFIT);
  // Builds one tab page: the first GroupEnd closes the scroll group, the second the page. The
  // gadget has to exist before the area can be attached to it.
  const auto addPage = [this](Int32 page, Int32 scroll, Int32 gadget, Int32 titleId, OstrelPresetGui& area) {
    GroupBegin(page, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, GeLoadString(titleId), 0);
    ScrollGroupBegin(scroll, BFH_SCALEFIT | BFV_SCALEFIT, kScrollFlags);
    GroupBorderSpace(4, 0, 4, 0);
    AddUserArea(gadget, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10);
    AttachUserArea(area, gadget, USERAREA_COREMESSAGE);
    GroupEnd();
    GroupEnd();
  };
  // In save and delete mode the user page is the sole tab, so a built-in preset cannot be clicked
  // there.
  if (mode == kPresetDialogLoad) {
    addPage(kAllPage, kAllScroll, kAllArea, kStringAllPresets, allArea);
    addPage(kBuiltInPage, kBuiltInScroll, kBuiltInArea, kStringBuiltInPresets, builtInArea);
  }
  addPage(kUserPage, kUserScroll, kUserArea, kStringUserPresets, userArea);
  GroupEnd();
  GroupEnd();
  GroupBegin(kBottomRow, BFH_SCALEFIT | BFV_TOP, 2, 0, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  AddStaticText(kSpacer, BFH_SCALEFIT, 10, 10, String(), 0);
  AddButton(kCloseButton, BFH_RIGHT, 70, 10, String("Close"));
  GroupEnd();
  return true;
}

Bool OstrelPresetDialog::InitValues() {
  if (!GeDialog::InitValues()) return false;
  SetTitle(title);
  selectedIdentifier = String();
  return true;
}

Bool OstrelPresetDialog::Command(Int32 id, const BaseContainer&) {
  switch (id) {
    case kSaveButton:
      if (ConfirmName()) Close();
      break;
    case kCloseButton:
      // Cancelling clears both results, so the caller reads an empty identifier and an empty name.
      selectedIdentifier = String();
      name = String();
      Close();
      break;
    case kNameField: {
      BaseContainer state;
      // The field reports edits as well, so the state of the Enter key decides whether this one
      // confirms the name. If ConfirmName refuses, the dialog stays open.
      if (GetInputState(BFM_INPUT_KEYBOARD, KEY_ENTER, state) && state.GetInt32(BFM_INPUT_VALUE) != 0 && ConfirmName()) Close();
      break;
    }
    default: break;
  }
  return true;
}

// A name equal to a user preset's is a replacement: the old preset stays until the caller's
// save of the new one succeeded, so a failed save loses nothing.
Bool OstrelPresetDialog::ConfirmName() {
  String text;
  GetString(kNameField, text);
  if (text.IsEmpty()) {
    MessageDialog(String("Please set the name of the preset or select an existing preset to overwrite"));
    return false;
  }
  String replaced;
  // Just the user list is searched, so a name shared with a built-in preset raises no question.
  // Answering no returns before either result is written.
  if (const OstrelPreset* existing = presets.FindUserPresetByName(text)) {
    if (!QuestionDialog(String("The preset '") + text + String("' already exists.\n\nDo you want to overwrite it?"))) return false;
    replaced = existing->GetIdentifier();
  }
  name = text;
  selectedIdentifier = replaced;
  return true;
}

OstrelPresetGui* OstrelPresetDialog::ShownArea() {
  Int32 page = 0;
  GetInt32(kTabs, page);
  switch (page) {
    case kBuiltInPage: return &builtInArea;
    case kUserPage: return &userArea;
    case kAllPage: return &allArea;
    // Callers may pass this null on to HitTestPreset, which matches it to no scroll group and
    // answers 0.
    default: return nullptr;
  }
}

Int32 OstrelPresetDialog::HitTestPreset(OstrelPresetGui* area, Int32 x, Int32 y) {
  Int32 scroll = 0;
  if (area == &allArea) scroll = kAllScroll;
  else if (area == &builtInArea) scroll = kBuiltInScroll;
  else if (area == &userArea) scroll = kUserScroll;
  if (scroll == 0) return 0;
  // The visible part of the scroll group, in the area's coordinates: the scrolled-away part
  // of a grid is never hit.
  Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!GetVisibleArea(scroll, &x1, &y1, &x2, &y2)) return 0;
  Int32 localX = x, localY = y;
  area->Global2Local(&localX, &localY);
  if (localX < x1 || localX > x2 || localY < y1 || localY > y2) return 0;
  // HitTest converts the point itself, so it gets the original x and y. With an area starting at x
  // = 20, a click at 130 is local 110; passing 110 on would shift it again to 90 and could hit the
  // wrong cell.
  return area->HitTest(x, y);
}

Int32 OstrelPresetDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  switch (msg.GetId()) {
    case BFM_INPUT: {
      if (msg.GetInt32(BFM_INPUT_DEVICE) != BFM_INPUT_MOUSE || msg.GetInt32(BFM_INPUT_CHANNEL) != 1) break;
      const Int32 key = HitTestPreset(ShownArea(), msg.GetInt32(BFM_INPUT_X), msg.GetInt32(BFM_INPUT_Y));
      // Key 0 is the hit test's answer for no preset, so it is not looked up.
      const OstrelPreset* preset = key != 0 ? presets.FindByKey(key) : nullptr;
      selectedIdentifier = preset ? preset->GetIdentifier() : String();
      name = preset ? preset->GetName() : String();
      // A hit ends the dialog at once with the preset's identifier and name. A click beside the
      // presets clears both results and leaves the dialog open.
      if (preset) Close();
      return true;
    }
    case BFM_GETCURSORINFO:
      if (OstrelPresetGui* area = ShownArea()) {
        // A key of 0 removes the highlight when the cursor is over no preset; the redraw makes the
        // change visible.
        area->SetHoveredKey(HitTestPreset(area, msg.GetInt32(kCursorInfoX), msg.GetInt32(kCursorInfoY)));
        area->Redraw();
      }
      return GeDialog::Message(msg, result);
    case kPresetGuiResizedMessage:
      if (msg.GetInt32(kPresetGuiResizedEntry) != kPresetGuiResizedValue) break;
      // A new width can change the number of columns and with it the height a grid needs, so the
      // layout is recalculated and the scroll range follows.
      LayoutChanged(kOuterGroup);
      return GeDialog::Message(msg, result);
    default: break;
  }
  return AbstractDialog::Message(msg, result);
}
