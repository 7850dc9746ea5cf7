/*
 * Shows a material's swatch and lets the user drag the material, open a larger window or pick the
 * preview's size and scene. SetData keeps the value, the material link and the registration with
 * the registry in step. The swatch comes from a cache that the material hands out on request, read
 * under the cache's mutex. A menu choice is made on a copy of the value, which goes through
 * ApplyMatPreviewChoice to this gadget, to other registered gadgets and to the materials the
 * parent shows.
 */
#include "plugin/customgui/OstrelMatPreviewCustomGui.h"

#include "c4d_materialpreview_library.h"
#include "c4d_userarea_drag.h"
#include "plugin/customgui/MatPreviewSwatchCache.h"
#include "plugin/customgui/OstrelMatPreviewWindow.h"
#include "plugin/customgui/ParentElementsQuery.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"

namespace {

constexpr Int32 kPreviewGroup = 1000;
constexpr Int32 kPreviewArea = 1001;
constexpr Int32 kDragFlags = 2;
constexpr Int32 kWindowWidth = 300;
constexpr Int32 kWindowHeight = 300;

}  // namespace

iOstrelMatPreviewCustomGui::iOstrelMatPreviewCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                       Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kOstrelMatPreviewCustomGui), swatchTarget(std::make_shared<MatPreviewSwatchTarget>()) {
  // Points at a member of this gadget, so it may be used only until the destructor detaches the
  // target.
  swatchTarget->area = &area;
  value.Init(nullptr);
}

iOstrelMatPreviewCustomGui::~iOstrelMatPreviewCustomGui() {
  // The registration is keyed by material and gadget, so it has to be removed under the material
  // it was made with.
  if (value.material) GetMatPreviewRegistry().Unregister(value.material, this);
  // A refresh that copied the registration before it went finishes first.
  swatchTarget->Detach();
}

// The value holds a plain pointer that can outlast its material, while the link gives null once
// the material is gone. Code that uses the material itself should go through here; the pointer in
// the value serves for comparison and as a registry key.
BaseList2D* iOstrelMatPreviewCustomGui::GetLiveMaterial() const {
  BaseList2D* alive = materialLink.ForceGetLink();
  return alive && alive == value.material ? alive : nullptr;
}

Bool iOstrelMatPreviewCustomGui::CreateLayout() {
  layoutBuilt = true;
  GroupBegin(kPreviewGroup, BFH_LEFT | BFV_TOP, 1, 1, String(), 0);
  RebuildPreview();
  GroupEnd();
  return true;
}

void iOstrelMatPreviewCustomGui::RebuildPreview() {
  // Before CreateLayout there is no group to fill, and in any mode but the maximized one the group
  // is left empty.
  if (layoutBuilt && GetLayoutMode() == LAYOUTMODE_MAXIMIZED) LayoutPreview();
}

void iOstrelMatPreviewCustomGui::LayoutPreview() {
  GroupSpace(4, 0);
  GroupBorderNoTitle(BORDER_THIN_IN);
  const Int32 pixels = GetMatPreviewPixelSize(value.size);
  if (area.GetImageWidth() != pixels) {
    area.InitImage(pixels, pixels);
    area.LayoutChanged();
  }
  AddUserArea(kPreviewArea, BFH_LEFT | BFV_TOP, 0, 0);
  AttachUserArea(area, kPreviewArea, USERAREA_COREMESSAGE);
}

// Returns true only if a bitmap was handed to the area. Without a live material, a cache or a
// bitmap, the area's image is not touched.
bool iOstrelMatPreviewCustomGui::TakeSwatch() {
  BaseList2D* material = GetLiveMaterial();
  if (!material) return false;
  OstrelRequest ask(OSTREL_REQUEST_SWATCH_CACHE);
  ask.Send(material);
  auto* swatch = static_cast<SwatchCache*>(ask.Data().GetVoid(OSTREL_REQUEST_ANSWER1));
  if (!swatch) return false;
  // The preview thread writes the bitmap under the same mutex.
  const std::lock_guard lock(swatch->mutex);
  if (!swatch->bitmap) return false;
  area.SetImage(swatch->bitmap);
  return true;
}

Bool iOstrelMatPreviewCustomGui::InitValues() {
  TakeSwatch();
  return true;
}

Bool iOstrelMatPreviewCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& data = tristate.GetValue();
  // Taken before the assignment, because the old material is needed both to detect the change and
  // to unregister.
  BaseList2D* const oldMaterial = value.material;
  const Int32 oldSize = value.size;
  if (data.GetType() == kOstrelMatPreviewDataType)
    if (const auto* given = static_cast<const OstrelMatPreviewData*>(data.GetCustomDataType(kOstrelMatPreviewDataType)))
      value = *given;
  if (value.size != oldSize) {
    LayoutFlushGroup(kPreviewGroup);
    RebuildPreview();
    LayoutChanged(kPreviewGroup);
  }
  if (value.material != oldMaterial) {
    MatPreviewRegistry& registry = GetMatPreviewRegistry();
    if (oldMaterial) registry.Unregister(oldMaterial, this);
    // Has to come before TakeSwatch: GetLiveMaterial compares the link with the new pointer, so
    // with the old link it would return null and no swatch would be taken.
    materialLink.SetLink(value.material);
    registry.Register(value.material, this);
    if (TakeSwatch()) area.Redraw(true);
  }
  InitValues();
  return true;
}

GeData iOstrelMatPreviewCustomGui::GetData() { return GeData(kOstrelMatPreviewDataType, value); }

void iOstrelMatPreviewCustomGui::LayoutModeChanged() {
  LayoutFlushGroup(kPreviewGroup);
  RebuildPreview();
  LayoutChanged(kPreviewGroup);
  // The swatch is fetched again because a rebuild at a new pixel size initialises the image.
  InitValues();
  area.Redraw();
}

void iOstrelMatPreviewCustomGui::StartDrag(const BaseContainer& msg) {
  BaseList2D* material = GetLiveMaterial();
  AtomArray* atoms = AtomArray::Alloc();
  if (!atoms) return;
  // Without a live material the drag still runs, with an empty array.
  if (material) atoms->Append(material);
  HandleMouseDrag(area, msg, DRAGTYPE_ATOMARRAY, atoms, kDragFlags);
  // The array belongs to this method and has to outlive the drag call above.
  AtomArray::Free(atoms);
}

Int32 iOstrelMatPreviewCustomGui::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() == BFM_INPUT && msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_MOUSE) {
    switch (msg.GetInt32(BFM_INPUT_CHANNEL)) {
      case BFM_INPUT_MOUSELEFT:
        StartDrag(msg);
        return true;
      case BFM_INPUT_MOUSERIGHT:
        // The menu gives 0 when it is closed without a choice, which Choose ignores.
        Choose(ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, BuildMenu(), POPUP_EXECUTECOMMANDS));
        return true;
      default: break;
    }
  }
  return GeDialog::Message(msg, result);
}

BaseContainer iOstrelMatPreviewCustomGui::BuildMenu() const {
  BaseContainer menu;
  menu.SetString(kMatPreviewOpenWindowEntry, String("Open Window..."));
  AddMenuSeparator(menu);
  for (const PreviewSizeChoice& choice : kPreviewSizeChoices)
    menu.SetString(choice.id, String(choice.name) + String(value.size == choice.id ? POPUP_MARK_CHECKED : ""));
  AddMenuSeparator(menu);
  BaseContainer scenes;
  MaterialPreviewGetSceneMenu(scenes, false, true, -1);
  for (Int index = 0; index < scenes.GetCount(); ++index) {
    const Int32 id = scenes.GetIndexId(index);
    const GeData* entry = scenes.GetIndexData(index);
    if (!entry || entry->GetType() != DA_STRING) continue;
    const String text = entry->GetString();
    if (!StartsWith(TruncateUtf8(text.GetUtf8(), 255).c_str(), "Ostrel", false)) continue;
    // User scenes share one preview type, so they are told apart by name, and only ids from the
    // first user scene on qualify. A built-in scene is recognised by its id alone, which is its
    // type plus the base.
    const bool checked = value.previewType == maxon::MatPreviewUser
                             ? id > MATPREVIEW_FIRST_USER_SCENE_ID - 1 && text == value.sceneName
                             : id == value.previewType + MATPREVIEW_SCENE_ID_BASE;
    menu.SetString(id, checked ? text + String(POPUP_MARK_CHECKED) : text);
  }
  return menu;
}

void iOstrelMatPreviewCustomGui::Choose(Int32 id) {
  if (id == 0) return;
  if (id == kMatPreviewOpenWindowEntry) {
    OstrelMatPreviewWindow* window = GetMatPreviewWindow();
    // The window opens even without a live material; it is then given no new one.
    if (auto* material = static_cast<BaseMaterial*>(GetLiveMaterial())) window->ShowMaterial(material);
    window->Open(DLG_TYPE::ASYNC, kMatPreviewWindowId, -1, -1, kWindowWidth, kWindowHeight, 0);
    return;
  }
  // The choice is made on a copy because SetData finds changes by comparing with the current
  // value. If the size were changed in place, old and new would be equal and the layout would not
  // be rebuilt.
  OstrelMatPreviewData chosen = value;
  if (FindPreviewSizeChoice(id)) {
    chosen.size = id;
  } else {
    Int32 type = chosen.previewType;
    String scene = chosen.sceneName;
    // An id that does not translate to a scene ends here, before anything is applied.
    if (!MaterialPreviewTranslateSceneId(id, type, scene)) return;
    chosen.previewType = type;
    chosen.sceneName = scene;
  }
  ApplyMatPreviewChoice(*this, chosen);
}

void ApplyMatPreviewChoice(iOstrelMatPreviewCustomGui& gadget, const OstrelMatPreviewData& value) {
  // Comes first, since the steps below read the choice back from the gadget.
  gadget.SetData(GeData(kOstrelMatPreviewDataType, value));
  MatPreviewRegistry& registry = GetMatPreviewRegistry();
  registry.SyncOthers(&gadget);
  BaseList2D* own = gadget.GetLiveMaterial();
  if (own) gadget.GetValue().ApplyToMaterial();
  for (BaseList2D* element : QueryParentElements(gadget.GetDialog(), gadget.GetGadgetId())) {
    // The gadget's own material has had the choice applied above, and elements of other types are
    // passed over.
    if (element == own || element->GetType() != kOstrelShaderNetworkMaterialId) continue;
    OstrelMatPreviewData other = gadget.GetValue();
    // Each element gets the same size and scene but has to name itself as the material; otherwise
    // its stored entry would refer to the gadget's material.
    other.material = element;
    element->GetDataInstance()->SetData(kOstrelMatPreviewEntry, GeData(kOstrelMatPreviewDataType, other));
    registry.SyncAll(other);
    other.ApplyToMaterial();
  }
}
