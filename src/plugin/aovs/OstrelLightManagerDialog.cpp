/*
 * Lays out the light manager window: a tree of groups and lights on the left and a grid of
 * attribute gadgets on the right, inside one scroll group so that their rows move together. The
 * model holds the rows; the grid is built by walking its visible rows and giving each gadget an id
 * made of row and column. Command takes such an id apart again and passes the edit to the model. A
 * bit mask decides which columns exist; it is loaded when the window opens and saved when it
 * closes or the mask is changed.
 */
#include "plugin/aovs/OstrelLightManagerDialog.h"

#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_description.h"
#include "c4d_hosttypes.h"
#include "c4d_treeview.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_customgui_filename.h"
#include "plugin/aovs/LightAttributes.h"
#include "plugin/aovs/LightGroupTreeViewFunctions.h"
#include "plugin/aovs/OstrelLightManagerAttrVisibilityDialog.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/IconIds.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Layout flags as the window passes them.
constexpr Int32 kFitBoth = BFH_SCALEFIT | BFV_SCALEFIT;      // 63
constexpr Int32 kFitWideTop = BFH_SCALEFIT | BFV_TOP;        // 57
constexpr Int32 kSliderFlags = BFH_SCALEFIT | BFV_FIT;       // 59
constexpr Int32 kEmptyCellFlags = BFH_LEFT | BFV_FIT;        // 11
// Both ways, in a sunken border, each bar shown only when needed.
constexpr Int32 kScrollFlags =
    SCROLLGROUP_VERT | SCROLLGROUP_HORIZ | SCROLLGROUP_BORDERIN | SCROLLGROUP_AUTOHORIZ | SCROLLGROUP_AUTOVERT;  // 844
constexpr Int32 kEqualColumnsFlag = 0x10000;
constexpr Int32 kBorderStyle = 2;

constexpr Int32 kMainGroup = 100;
constexpr Int32 kButtonGroup = 101;
constexpr Int32 kTreeGroup = 105;
constexpr Int32 kNameHeader = 205;

// Persistent settings of the window (plug-in settings of 1039255).
constexpr Int32 kSavedMark = 1;
constexpr Int32 kSavedFlags = 400;

constexpr Int32 kVisibilityDialogId = 1040705;
constexpr Int32 kMaterialBase = 5702;
constexpr Int32 kKeyG = 71;

struct ColumnTitle {
  const char* title;
  Int32 width;
};
// Header titles and widths by visibility bit.
const ColumnTitle kHeaders[OstrelLightManagerDialog::kColumnBits] = {
    {"", 16},           {"Type", 80},          {"Color", 50},        {"Intensity", 80},     {"Exposure", 80},
    {"Samples", 80},    {"Cast shadows", 80},  {"Shadow density", 80}, {"Shadow color", 80}, {"Diffuse", 80},
    {"Specular", 80},   {"SSS", 80},           {"Indirect", 80},     {"Volume", 80},        {"Render", 70},
};
// The first grid column of each visibility bit.
constexpr Int32 kBitColumn[OstrelLightManagerDialog::kColumnBits] = {
    kColumnCamera,  kColumnType,     kColumnColorGroup, kColumnIntensity, kColumnExposure,
    kColumnSamples, kColumnCastShadows, kColumnShadowDensity, kColumnShadowColor, kColumnDiffuse,
    kColumnSpecular, kColumnSss,     kColumnIndirect,   kColumnVolume,    kColumnMuteSoloGroup,
};

// Without the button flag the gadget would only display its bitmap and not react to clicks.
BaseContainer ButtonSettings(Int32 icon) {
  BaseContainer settings;
  settings.SetBool(DESC_BITMAPBUTTON_BUTTON, true);
  settings.SetInt32(DESC_BITMAPBUTTON_ICONID1, icon);
  settings.SetInt32(DESC_BITMAPBUTTON_FORCE_SIZE, 16);
  return settings;
}

// The colour-source choices of a light: full, sky, or constant and temperature.
BaseContainer ColorSourceChoices(BaseObject* light) {
  // The ids are the colour-source values raised by 900000, the start of the range Cinema 4D keeps
  // for a popup's own entries, so they can't be taken for command ids. Code that reads the choice
  // has to take the offset off again.
  BaseContainer choices;
  const LightKind kind = GetLightKind(light);
  const bool sources = IsColorSourceLight(light);
  choices.SetString(900000 + kColorConstant, String("constant"));
  if (sources) {
    choices.SetString(900000 + kColorTexture, String("texture"));
    choices.SetString(900000 + kColorNetwork, String("shader network"));
  }
  if (kind != LightKind::Sky) choices.SetString(900000 + kColorTemperature, String("temperature"));
  return choices;
}

// The view whose camera is shown and changed: the active one, or else the render view. Null
// without a document, and possibly with one, so callers test the result.
BaseDraw* ActiveView(BaseDocument* doc) {
  if (!doc) return nullptr;
  BaseDraw* view = doc->GetActiveBaseDraw();
  return view ? view : doc->GetRenderBaseDraw();
}

// Holds the single window in a function-local static, created on first use. FreeInstance empties
// it, which makes pointers from GetInstance invalid; a later GetInstance would make a new window.
std::unique_ptr<OstrelLightManagerDialog>& Instance() {
  static std::unique_ptr<OstrelLightManagerDialog> dialog;
  return dialog;
}

}  // namespace

OstrelLightManagerDialog* OstrelLightManagerDialog::GetInstance() {
  std::unique_ptr<OstrelLightManagerDialog>& dialog = Instance();
  if (!dialog) dialog = std::make_unique<OstrelLightManagerDialog>();
  return dialog.get();
}

void OstrelLightManagerDialog::FreeInstance() { Instance().reset(); }

OstrelLightManagerDialog::OstrelLightManagerDialog() : model_(this) {}

// The link is allocated in SetAsCamera and owned by this window, so one still held is released
// here.
OstrelLightManagerDialog::~OstrelLightManagerDialog() { BaseLink::Free(restoreCamera_); }

// Maps a grid column to its visibility bit. The first two columns equal their bits, the colour
// cell's columns share bit 2, and the later ones lie three above their bit: column 6 gives bit 3,
// Intensity. Whatever follows the volume column belongs to mute and solo, bit 14.
Int32 OstrelLightManagerDialog::ColumnBit(Int32 column) {
  if (column <= kColumnType) return column;
  if (column <= kColumnColorSource) return 2;
  if (column <= kColumnVolume) return column - 3;
  return 14;
}

bool OstrelLightManagerDialog::IsColumnShown(Int32 column) const { return (columnFlags_ >> ColumnBit(column)) & 1; }

// Changes the mask and its count together, because BuildGrid uses the count as the table's width
// and the mask to add the cells. If they differed, cells would wrap into wrong columns. Flags
// 0b1011 give a count of 3; bits from kColumnBits upwards are not counted.
void OstrelLightManagerDialog::SetColumnFlags(Int32 flags) {
  columnFlags_ = flags;
  visibleColumns_ = 0;
  for (Int32 bit = 0; bit < kColumnBits; ++bit) visibleColumns_ += (flags >> bit) & 1;
}

void OstrelLightManagerDialog::SaveSettings() const {
  BaseContainer* settings = GetPluginSettingsContainer(kLightManagerId);
  if (!settings) return;
  // The mark tells InitValues that flags have been stored; while it reads as zero, the default
  // columns are used.
  settings->SetInt32(kSavedMark, kTamrikDataLevel);
  settings->SetInt32(kSavedFlags, columnFlags_);
}

Bool OstrelLightManagerDialog::CreateLayout() {
  GroupBegin(kMainGroup, kFitBoth, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  GroupBegin(kButtonGroup, kFitWideTop, 4, 1, String(), 0);
  GroupBorderSpace(0, 4, 0, 4);
  AddButton(kAddLightButton, BFH_LEFT, 120, 14, String("Add Light..."));
  AddButton(kAddLightGroupButton, BFH_LEFT, 140, 14, String("Add Light Group..."));
  AddButton(kCreateDefaultGroupsButton, BFH_LEFT, 180, 14, String("Create Default Groups"));
  AddButton(kRemoveEmptyGroupsButton, BFH_LEFT, 180, 14, String("Remove Empty Groups"));
  GroupEnd();

  // One scroll group encloses both the tree and the grid, so that scrolling can't move one against
  // the other.
  ScrollGroupBegin(kScrollGroup, kFitBoth, kScrollFlags);
  GroupBegin(kSplitGroup, kFitWideTop, 2, 1, String(), kEqualColumnsFlag);
  GroupBegin(kTreeGroup, kFitBoth, 1, 1, String(), 0);
  GroupSpace(0, 0);
  AddStaticText(kNameHeader, BFH_FIT, 80, 12, String("Name"), kBorderStyle);
  BaseContainer treeSettings;
  treeSettings.SetInt32(TREEVIEW_BORDER, 0);
  treeSettings.SetBool(TREEVIEW_HAS_HEADER, false);
  treeSettings.SetBool(TREEVIEW_FIXED_LAYOUT, true);
  treeSettings.SetBool(TREEVIEW_RESIZE_HEADER, true);
  // The tree leaves vertical scrolling to the enclosing group; a scroll bar of its own would let
  // its rows slide away from the grid rows beside them.
  treeSettings.SetBool(TREEVIEW_NO_VERTICAL_SCROLL, true);
  tree_ = static_cast<TreeViewCustomGui*>(
      AddCustomGui(kTreeGadget, CUSTOMGUI_TREEVIEW, String(), kFitBoth, 200, 100, treeSettings));
  if (tree_) {
    BaseContainer columns;
    columns.SetInt32(0, LV_TREE);
    columns.SetInt32(1, LV_USER);
    tree_->SetLayout(2, columns);
    tree_->SetHeaderText(0, String("Name"));
  }
  GroupEnd();
  GroupBegin(kGridGroup, kFitBoth, 1, 1, String(), 0);
  GroupSpace(8, 0);
  GroupEnd();
  GroupEnd();
  GroupEnd();
  GroupEnd();

  model_.LoadMuteSoloMode();
  // The 25 to 75 split is only the starting value. Message stores the user's changes in weights_,
  // so laying the window out again in the same instance brings back the last split.
  if (!weightsSet_) {
    weights_.SetInt32(GROUPWEIGHTS_COLUMN_COUNT, 2);
    weights_.SetFloat(GROUPWEIGHTS_COLUMNS, 25.0);
    weights_.SetFloat(GROUPWEIGHTS_COLUMNS + 1, 75.0);
    weights_.SetInt32(GROUPWEIGHTS_ROW_COUNT, 1);
    weights_.SetFloat(GROUPWEIGHTS_ROWS, 100.0);
    weightsSet_ = true;
  }
  GroupWeightsLoad(kSplitGroup, weights_);

  MenuFlushAll();
  MenuSubBegin(String("View"));
  MenuAddString(kShowAttributesMenu, String("Show attributes..."));
  MenuSubEnd();
  MenuFinished();
  return true;
}

Bool OstrelLightManagerDialog::InitValues() {
  SetTitle(String("Ostrel Light Manager"));
  Int32 flags = kDefaultColumns;
  if (const BaseContainer* settings = GetPluginSettingsContainer(kLightManagerId); settings && settings->GetInt32(kSavedMark))
    flags = settings->GetInt32(kSavedFlags, kDefaultColumns);
  // Set before the model builds its tree, so that a grid built from then on already has the stored
  // columns.
  SetColumnFlags(flags);
  model_.BuildTree(nullptr);
  return true;
}

// ---- the view of the model ----

void OstrelLightManagerDialog::ShowTree(TreeItem* root) {
  // The gadget exists only after CreateLayout, so calls before that do nothing. The window goes
  // along as user data, which the tree hands back to its functions.
  if (!tree_) return;
  tree_->SetRoot(root, &LightGroupTreeViewFunctions::Get(), this);
  tree_->Refresh();
}

// Leaves the view alone when at least one selected row is completely visible. Otherwise it scrolls
// just far enough to show the last selected row that the tree has a rectangle for.
void OstrelLightManagerDialog::ScrollToSelection() {
  if (!tree_) return;
  std::vector<TreeItem*> selected;
  TreeItem::CollectSelected(model_.GetRoot(), selected);
  Int32 treeY = 0;
  GetItemDim(kTreeGadget, nullptr, &treeY, nullptr, nullptr);
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  // A group that shows nothing yet (not laid out) has nothing to scroll to.
  if (!GetVisibleArea(kScrollGroup, &left, &top, &right, &bottom) || bottom <= top) return;
  // The rows in the scroll group's coordinates; the last shown selected row is the one to show.
  bool anyShown = false;
  Int32 lastTop = 0, lastBottom = 0;
  for (TreeItem* item : selected) {
    Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!tree_->GetRowRect(item, x1, y1, x2, y2)) continue;
    y1 += treeY;
    y2 += treeY;
    if (y1 >= top && y2 <= bottom) return;
    anyShown = true;
    lastTop = y1;
    lastBottom = y2;
  }
  if (!anyShown) return;
  // The height stays the same and the view moves as little as possible. With 100 to 300 visible, a
  // row at 340 to 360 gives 160 to 360, while a row at 40 to 60 gives 40 to 240.
  const Int32 height = bottom - top;
  if (lastTop < top)
    SetVisibleArea(kScrollGroup, 0, lastTop, 100, lastTop + height);
  else
    SetVisibleArea(kScrollGroup, 0, lastBottom - height, 100, lastBottom);
}

void OstrelLightManagerDialog::RefreshTree() {
  if (tree_) tree_->Refresh();
}

void OstrelLightManagerDialog::ShowItem(TreeItem* item) {
  if (!tree_) return;
  tree_->SetFocusItem(item);
  tree_->MakeVisible(item);
}

// ---- the grid ----

void OstrelLightManagerDialog::AddEmptyCell(Int32 id) { AddStaticText(id, kEmptyCellFlags, 10, 10, String(), 0); }

void OstrelLightManagerDialog::AddSlider(Int32 id, Float value, Float min, Float max, Float limitMin, Float limitMax,
                                         bool integer) {
  // The slider spans min..max; a typed value may reach the limits beyond it.
  AddEditSlider(id, kSliderFlags, 40, 10);
  // The integer form casts every bound to Int32, so its limits must fit that type; the 1e18 that
  // open-ended float columns pass would not.
  if (integer)
    SetInt32(id, static_cast<Int32>(value), static_cast<Int32>(min), static_cast<Int32>(max), 1, false,
             static_cast<Int32>(limitMin), static_cast<Int32>(limitMax));
  else
    SetFloat(id, value, min, max, 0.01, FORMAT_REAL, limitMin, limitMax);
}

// The two buttons sit in a group of their own and so fill a single table cell. Added loose, they
// would take two cells and push the following rows out of their columns.
void OstrelLightManagerDialog::AddMuteSolo(Int32 base, LightManagerItem* item) {
  const bool group = item->IsGroup();
  GroupBegin(base + kColumnMuteSoloGroup, BFH_LEFT, 2, 1, String(), 0);
  AddCustomGui(base + kColumnMute, CUSTOMGUI_BITMAPBUTTON, String(), BFH_LEFT, 10, 10,
               ButtonSettings(item->mute ? (group ? kIconGroupMuteOn : kIconLightMuteOn) : (group ? kIconGroupMuteOff : kIconLightMuteOff)));
  AddCustomGui(base + kColumnSolo, CUSTOMGUI_BITMAPBUTTON, String(), BFH_LEFT, 10, 10,
               ButtonSettings(item->solo ? (group ? kIconGroupSoloOn : kIconLightSoloOn) : (group ? kIconGroupSoloOff : kIconLightSoloOff)));
  GroupEnd();
}

// Adds exactly one cell for each shown bit, in bit order, which is also the order of the headers.
// A bit that has nothing to show still needs an empty cell, or the rest of the row would move
// left.
void OstrelLightManagerDialog::AddLightRow(Int32 base, LightManagerItem* item, BaseObject* light) {
  LightAttributes a;
  ReadLightAttributes(light, a);
  const LightKind kind = GetLightKind(light);
  // The type number is compared for renderer lights only, since host and sky lights number their
  // types differently.
  const bool portal = kind == LightKind::Renderer && a.type == EntryIds::kLightPortal;

  for (Int32 bit = 0; bit < kColumnBits; ++bit) {
    if (!((columnFlags_ >> bit) & 1)) continue;
    const Int32 id = base + kBitColumn[bit];
    if (bit == 14) {
      AddMuteSolo(base, item);
      continue;
    }
    // A portal shows just its type and the mute and solo buttons; the latter were already added
    // above.
    if (portal && bit != 1) {
      AddEmptyCell(id);
      continue;
    }
    switch (bit) {
      case 0:
        AddCustomGui(id, CUSTOMGUI_BITMAPBUTTON, String(), BFH_LEFT, 10, 10,
                     ButtonSettings(light == sceneCamera_ ? kIconCameraOn : kIconCameraOff));
        break;
      case 1:
        // A mesh light has no other type to switch to, so it gets plain text under the same id
        // instead of a combo box.
        if (kind == LightKind::Mesh) {
          AddStaticText(id, BFH_LEFT, 100, 10, String(EntryNames::kMeshLight), 0);
          break;
        }
        AddComboBox(id, BFH_LEFT, 80, 10, true);
        if (kind == LightKind::Host) {
          // The combo box ids are the host's own light types, so a.type selects the entry
          // directly. The pairs with -1 and no text are separators.
          const std::pair<Int32, const char*> types[] = {
              {LIGHT_TYPE_OMNI, "Omni"},
              {LIGHT_TYPE_SPOT, "Spot"},
              {LIGHT_TYPE_DISTANT, "Infinite"},
              {LIGHT_TYPE_AREA, "Area"},
              {-1, ""},
              {LIGHT_TYPE_SQUARE_SPOT, "Square Spot"},
              {LIGHT_TYPE_PARALLEL, "Parallel"},
              {LIGHT_TYPE_PARALLEL_SPOT, "Parallel Spot"},
              {LIGHT_TYPE_SQUARE_PARALLEL_SPOT, "Square Parallel Spot"},
              {-1, ""},
              {LIGHT_TYPE_PHOTOMETRIC, "IES"}};
          for (const auto& [value, text] : types) AddChild(id, value, String(text));
        } else if (kind == LightKind::Renderer) {
          BaseContainer lights;
          C4DOxLights::GetInstance(true)->FillChoiceList(&lights);
          for (Int32 i = 0; i < lights.GetCount(); ++i) {
            const Int32 entry = lights.GetIndexId(i);
            AddChild(id, entry, lights.GetString(entry));
          }
        } else {
          AddChild(id, 0, String(EntryNames::kSky));
          AddChild(id, 1, String(EntryNames::kPhysicalSky));
        }
        SetInt32(id, a.type);
        break;
      case 2: {
        // The group's column count matches the gadgets put in it: swatch, slider and popup button
        // for a temperature, otherwise one value gadget and the popup button. Only the constant
        // colour keeps its natural width, as a swatch gains nothing from stretching.
        GroupBegin(id, a.colorSource == kColorConstant ? BFH_LEFT : BFH_SCALEFIT, a.colorSource == kColorTemperature ? 3 : 2,
                   1, String(), 0);
        const Int32 valueId = base + kColumnColor;
        if (a.colorSource == kColorTexture) {
          if (C4DGadget* gui = AddCustomGui(valueId, CUSTOMGUI_FILENAME, String("Texture"), BFH_SCALEFIT, 80, 10, BaseContainer())) {
            // Stays empty when the light has no texture shader, so the field is handed no path.
            GeData path;
            if (a.texture) a.texture->GetParameter(DescID(BITMAPSHADER_FILENAME), path);
            static_cast<BaseCustomGui*>(gui)->SetData(path);
          }
        } else if (a.colorSource == kColorNetwork) {
          BaseContainer accept;
          accept.SetBool(kMaterialBase, true);
          BaseContainer linkSettings;
          linkSettings.SetContainer(DESC_ACCEPT, accept);
          if (C4DGadget* gui = AddCustomGui(valueId, CUSTOMGUI_LINKBOX, String("Material"), BFH_SCALEFIT, 80, 10, linkSettings))
            static_cast<BaseCustomGui*>(gui)->SetData(GeData(a.network));
        } else {
          AddColorField(valueId, BFH_LEFT, 36, 10);
          SetColorField(valueId, a.color, 1.0, 1.0, 0);
          if (a.colorSource == kColorTemperature) {
            AddEditSlider(base + kColumnTemperature, BFH_SCALEFIT, 40, 10);
            SetInt32(base + kColumnTemperature, a.temperature, 0, 15000, 1);
          }
        }
        // Added for every colour source, so that the user can always switch to another one.
        AddPopupButton(base + kColumnColorSource, BFH_LEFT, 10, 10);
        SetPopup(base + kColumnColorSource, ColorSourceChoices(light));
        GroupEnd();
        break;
      }
      case 3: AddSlider(id, a.intensity, 0, 10, 0, 1e18, false); break;
      case 4: AddSlider(id, a.exposure, -5, 5, -1e18, 1e18, false); break;
      case 5: AddSlider(id, a.samples, 0, 10, 0, 100, true); break;
      case 6:
        AddCheckbox(id, kSliderFlags, 10, 10, String());
        SetBool(id, a.castShadows);
        break;
      case 7: AddSlider(id, a.shadowDensity, 0, 1, 0, 1, false); break;
      case 8:
        AddColorField(id, BFH_LEFT, 36, 10);
        SetColorField(id, a.shadowColor, 1.0, 1.0, 0);
        break;
      case 9: AddSlider(id, a.diffuse, 0, 1, 0, 1, false); break;
      case 10: AddSlider(id, a.specular, 0, 1, 0, 1, false); break;
      case 11: AddSlider(id, a.sss, 0, 1, 0, 1, false); break;
      case 12: AddSlider(id, a.indirect, 0, 1, 0, 1, false); break;
      case 13: AddSlider(id, a.volume, 0, 1, 0, 1, false); break;
      default: break;
    }
  }
}

void OstrelLightManagerDialog::AddGridRow(Int32 row, LightManagerItem* item) {
  // Each row owns a block of kGridColumns ids, whether its columns are shown or not. Column 6 of
  // row 2 is kFirstGridId + 2 * kGridColumns + 6, and Command relies on this same formula.
  const Int32 base = kFirstGridId + kGridColumns * row;
  BaseObject* light = item->GetLight();
  if (item->IsLight() && light) {
    AddLightRow(base, item, light);
    return;
  }
  // Groups, and light rows without an object, are filled with empty cells to keep the table
  // aligned; only a group gets its mute and solo buttons.
  for (Int32 bit = 0; bit < kColumnBits; ++bit) {
    if (!((columnFlags_ >> bit) & 1)) continue;
    if (bit == 14 && item->IsGroup())
      AddMuteSolo(base, item);
    else
      AddEmptyCell(base + kBitColumn[bit]);
  }
}

void OstrelLightManagerDialog::BuildGrid() {
  // The old gadgets go first, as the new ones reuse their ids. If the group can't be flushed there
  // is nothing to fill, and LayoutChanged at the end makes the new content appear.
  if (!LayoutFlushGroup(kGridGroup)) return;
  GroupBegin(kGridTable, kFitBoth, visibleColumns_ > 0 ? visibleColumns_ : 1, 1, String(), 2);
  GroupBorderSpace(0, 0, 0, 0);
  GroupSpace(0, 0);

  BaseDocument* doc = GetActiveDocument();
  BaseDraw* view = ActiveView(doc);
  // Fetched before the rows are added, because AddLightRow compares each light with it to choose
  // the camera icon.
  sceneCamera_ = view ? view->GetSceneCamera(doc) : nullptr;

  // Header ids run on over the shown columns and don't encode the bit: with flags 0b101 the camera
  // header gets kFirstHeader and the colour header the next id.
  Int32 header = kFirstHeader;
  for (Int32 bit = 0; bit < kColumnBits; ++bit)
    if ((columnFlags_ >> bit) & 1)
      AddStaticText(header++, BFH_FIT, kHeaders[bit].width, 12, String(kHeaders[bit].title), kBorderStyle);

  // Rows are counted over the model's visible rows, and Command looks them up by the same number.
  // The grid must therefore be rebuilt whenever the visible rows change, or an edit would reach
  // another light.
  for (Int32 row = 0;; ++row) {
    LightManagerItem* item = model_.FindVisibleRow(row);
    if (!item) break;
    AddGridRow(row, item);
  }
  GroupEnd();
  LayoutChanged(kGridGroup);
}

// ---- commands ----

void OstrelLightManagerDialog::SetAsCamera(LightManagerItem* item) {
  BaseDocument* doc = GetActiveDocument();
  BaseDraw* view = ActiveView(doc);
  BaseObject* light = item ? item->GetLight() : nullptr;
  if (!view || !light) return;
  // A second click on the light in use switches back. The stored camera is read before its link is
  // freed; if it was deleted or none was stored, null is set, which returns the view to its
  // default camera.
  if (light == sceneCamera_) {
    BaseObject* restore = restoreCamera_ ? static_cast<BaseObject*>(restoreCamera_->GetLink(doc)) : nullptr;
    BaseLink::Free(restoreCamera_);
    view->SetSceneCamera(restore);
  } else {
    // Stored only on the first switch, so going from light to light still leads back to the camera
    // used before them. If the view already looked through a light of this tree, the link stays
    // empty.
    if (!restoreCamera_) {
      restoreCamera_ = BaseLink::Alloc();
      BaseObject* current = view->GetSceneCamera(doc);
      const bool isManagedLight = current && model_.GetRoot() && TreeItem::FindByObject(model_.GetRoot()->child, current);
      if (restoreCamera_ && !isManagedLight) restoreCamera_->SetLink(current);
    }
    view->SetSceneCamera(light);
  }
  sceneCamera_ = view->GetSceneCamera(doc);
  EventAdd(1);
}

void OstrelLightManagerDialog::AddLight() {
  BaseContainer menu;
  C4DOxLights::GetInstance(true)->FillChoiceList(&menu);
  // Id 0 with an empty text is a separator, and 0 is also what the popup returns when nothing is
  // chosen.
  menu.SetString(0, String());
  bool hasSky = false;
  for (LightManagerItem* item : model_.GetLightItems())
    hasSky = hasSky || GetLightKind(item->GetLight()) == LightKind::Sky;
  // The sky entry is greyed out as soon as the tree holds a sky light.
  menu.SetString(kOstrelSkyObjectId, String("Ostrel Sky") + String(hasSky ? POPUP_MARK_DISABLED : ""));
  const Int32 choice = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
  if (choice == 0) return;
  if (choice == kOstrelSkyObjectId)
    CallCommand(kOstrelSkyObjectId);
  else
    CallCommand(kLightCommandId, choice);

  BaseDocument* doc = GetActiveDocument();
  // CallCommand hands back no object, so the document's active object is taken as the added light.
  BaseObject* added = doc ? doc->GetActiveObject() : nullptr;
  if (added && model_.GetRoot()) {
    LightManagerItem* target = nullptr;
    // The light joins the selected group, or the group of the selected light; with neither
    // selected it is not assigned here.
    if (auto* first = static_cast<LightManagerItem*>(TreeItem::FindFirstSelected(model_.GetRoot()->child)))
      target = first->IsGroup() ? first : first->IsLight() ? static_cast<LightManagerItem*>(first->parent) : nullptr;
    if (target) {
      AtomArray* atoms = AtomArray::Alloc();
      if (atoms) {
        atoms->Append(added);
        doc->StartUndo();
        model_.AssignLightsToGroup(target, atoms, doc);
        doc->EndUndo();
        AtomArray::Free(atoms);
      }
    }
  }
  // No row found earlier is used past this point; the light's row is looked up again in the
  // rebuilt tree, then selected and shown alone.
  model_.RebuildTree(true);
  if (added && model_.GetRoot()) {
    TreeItem* row = TreeItem::FindByObject(model_.GetRoot()->child, added);
    if (row) {
      TreeItem::DeselectAll(model_.GetRoot()->child);
      row->selected = true;
      ShowItem(row);
    }
    RefreshTree();
  }
}

void OstrelLightManagerDialog::ShowAttributes() {
  OstrelLightManagerAttrVisibilityDialog visibility(columnFlags_);
  visibility.Open(DLG_TYPE::MODAL, kVisibilityDialogId, -1, -1, 200, 300);
  // Unchanged flags, which is also what leaving the dialog without OK gives, need neither saving
  // nor a rebuild.
  if (visibility.GetFlags() == columnFlags_) return;
  SetColumnFlags(visibility.GetFlags());
  SaveSettings();
  model_.RebuildTree(true);
}

Bool OstrelLightManagerDialog::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case kAddLightGroupButton: model_.AddLightGroup(); return true;
    case kAddLightButton: AddLight(); return true;
    case kRemoveEmptyGroupsButton: CallCommand(kRemoveUnusedLightGroupsCommandId); return true;
    case kCreateDefaultGroupsButton: model_.CreateDefaultGroups(); return true;
    case kShowAttributesMenu: ShowAttributes(); return true;
    default: break;
  }
  if (id < kFirstGridId) return true;
  // Reverses the id formula of AddGridRow: the quotient is the row and the remainder the column.
  // An id whose row is no longer there is ignored.
  LightManagerItem* row = model_.FindVisibleRow((id - kFirstGridId) / kGridColumns);
  if (!row) return true;
  BaseContainer state;
  // The leading :: selects the global function, since the dialog has a GetInputState of its own.
  // Ctrl counts only if the mouse state can be read.
  const bool ctrl = ::GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state) &&
                    (state.GetInt32(BFM_INPUT_QUALIFIER) & QCTRL);
  const Int32 column = (id - kFirstGridId) % kGridColumns;
  model_.ApplyGridEdit(row, column, msg.GetData(BFM_ACTION_VALUE), ctrl);
  return true;
}

Bool OstrelLightManagerDialog::CoreMessage(Int32 id, const BaseContainer& msg) {
  // Rebuilds on the window's own core message, if its first parameter asks for it, and on changes
  // to the active document's scene.
  const bool rebuild = (id == kLightManagerId && msg.GetInt64(BFM_CORE_PAR1) == kLightManagerRebuild) ||
                       IsSceneChangeMessage(id, nullptr, GetActiveDocument());
  if (rebuild) model_.RebuildTree(true);
  return true;
}

Int32 OstrelLightManagerDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() == BFM_INPUT && msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_KEYBOARD &&
      msg.GetInt32(BFM_INPUT_CHANNEL) == kKeyG) {
    const Int32 qualifier = msg.GetInt32(BFM_INPUT_QUALIFIER);
    // Plain G adds a group and Alt+G moves the selected lights; with other qualifiers nothing is
    // done here. The message still goes on to the base class each time.
    if (qualifier == 0)
      model_.AddLightGroup();
    else if (qualifier == QALT)
      model_.MoveSelectedLightsToGroup(-1);
  }
  // Keeps the dragged split in weights_, from which CreateLayout restores it.
  if (msg.GetId() == BFM_WEIGHTS_CHANGED && msg.GetInt32(BFM_WEIGHTS_CHANGED) == kSplitGroup)
    GroupWeightsSave(kSplitGroup, weights_);
  return AbstractDialog::Message(msg, result);
}

Bool OstrelLightManagerDialog::AskClose() {
  SaveSettings();
  // False lets the window close; true would keep it open.
  return false;
}
