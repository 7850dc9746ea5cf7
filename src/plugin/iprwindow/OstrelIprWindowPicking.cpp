// Picking in the IPR image: the object seen under a pixel through the "ID" AOV (select, add,
// remove, create a material for it) and the image's right-click menu.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_resource.h"
#include "c4d_hosttypes.h"
#include "c4d_math.h"
#include "c4d_registry.h"
#include "c4d_shortcuts.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/text/KeyboardShortcutText.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// Menu entries of the image's right-click menu.
enum : Int32 {
  // These ids come back from ShowPopupMenu and drive the switch in ShowPixelMenu. They stay clear
  // of 0, which marks separators and a cancelled menu.
  kMenuSelect = 101,
  kMenuToggleSelection = 102,
  kMenuPickFocus = 103,
  kMenuCreateMaterial = 104,
  kMenuLockPixelInfo = 200,
  kMenuUnlockPixelInfo = 201,
  kMenuCopy = 202,
  kMenuCenterImage = 203,
};

}  // namespace

// A null result has several causes: no sample, background, no running scene graph or no matching
// object. The background flag is set to true for id 0 but never reset to false, so the caller has
// to initialise it.
BaseObject* OstrelIprWindow::GetObjectAtPixel(Int32 x, Int32 y, bool* background) const {
  if (!imageArea_) return nullptr;
  bool found = false;
  const uint32_t id = imageArea_->SampleObjectId(x, y, found);
  if (!found) return nullptr;
  // This test comes before the renderer is looked up, so background is reported even when there is
  // no translation graph.
  if (id == 0) {
    if (background) *background = true;
    return nullptr;
  }
  // Each link of this chain can be null, and without a graph an id cannot be traced back to an
  // object.
  IPRenderer* renderer = IPRenderer::PeekInstance();
  RenderContext* context = renderer ? renderer->GetContext() : nullptr;
  TranslationGraph* graph = context ? context->GetTranslationGraph() : nullptr;
  BaseDocument* doc = GetActiveDocument();
  if (!graph || !doc) return nullptr;
  // A linear search over the translators, which ends at the first one that owns the id and stands
  // for an object of the active document.
  for (auto it = graph->Begin(); it != graph->End(); ++it) {
    AbstractTranslator* translator = *it;
    if (!translator || !translator->HasNodeId(static_cast<Int32>(id))) continue;
    BaseList2D* element = translator->GetElement();
    // The id may belong to a translator whose element is not an object; the static cast below
    // relies on this test.
    if (!element || !element->IsInstanceOf(Obase)) continue;
    auto* object = static_cast<BaseObject*>(element);
    // The graph may describe a document other than the active one, whose objects must not be
    // selected in this one.
    if (object->GetDocument() != doc) continue;
    // The object the user handles: the top generator of a cache.
    while (BaseObject* parent = object->GetCacheParent()) object = parent;
    return object;
  }
  return nullptr;
}

void OstrelIprWindow::SelectObjectAtPixel(Int32 x, Int32 y, bool toggle) {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  BaseObject* object = GetObjectAtPixel(x, y, nullptr);
  // Without toggle the pick replaces the selection. A null object is passed on deliberately here,
  // which clears the selection when the click hits nothing.
  if (!toggle) {
    doc->SetActiveObject(object, SELECTION_NEW);
    return;
  }
  // When toggling, a click that hits nothing leaves the selection as it is.
  if (!object) return;
  doc->SetActiveObject(object, IsObjectSelected(doc, object) ? SELECTION_SUB : SELECTION_ADD);
}

void OstrelIprWindow::CreateMaterialForPickedObject(Int32 x, Int32 y) {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  BaseObject* object = GetObjectAtPixel(x, y, nullptr);
  if (!object) return;
  // One undo block covers the material and its tag, so a single undo removes both.
  doc->StartUndo();
  const String name = String(object->GetName().GetUtf8() + "_material");
  BaseMaterial* material = OstrelShaderNetwork::CreateMaterial(doc, name, EntryIds::kStandardSurface,
                                                             String(EntryNames::kStandardSurface));
  if (material) {
    // The host expects this undo type after the new element exists, so it follows the creation, as
    // it does for the tag below.
    doc->AddUndo(UNDOTYPE_NEWOBJ, material);
    // Passing the last tag as predecessor puts the new tag behind the existing ones, where the
    // host gives a texture tag precedence over those before it.
    auto* tag = static_cast<TextureTag*>(object->MakeTag(Ttexture, object->GetLastTag()));
    if (tag) {
      tag->SetMaterial(material);
      tag->SetParameter(DescID(TEXTURETAG_PROJECTION), GeData(TEXTURETAG_PROJECTION_UVW), DESCFLAGS_SET_NONE);
      doc->AddUndo(UNDOTYPE_NEWOBJ, tag);
    }
  }
  doc->EndUndo();
  // The editor opens only after the undo block is closed, and the material's type decides which
  // one. A material of neither kind opens none.
  if (!material) return;
  if (material->GetType() == kOstrelShaderNetworkMaterialId) CallCommand(kOpenNetworkEditorCommandId);
  else if (IsNodeMaterial(material)) OpenNodeEditor();
}

// Collects the entries that fit the pixel, shows the menu and then acts on the same x and y.
// Outside the image or over the background, the object and focus entries are left out, while
// copying and centring are still offered.
void OstrelIprWindow::ShowPixelMenu(Int32 x, Int32 y) {
  BaseContainer menu;
  bool background = false;
  BaseObject* object = nullptr;
  if (imageArea_ && imageArea_->IsInsideImage(x, y)) {
    object = GetObjectAtPixel(x, y, &background);
    // A pixel whose object could not be resolved still gets in here with a null object, so focus
    // can be picked even though no object entries appear.
    if (!background) {
      // PickFocus reads the depth AOV, so its entry is offered only when that buffer exists.
      const bool depth = imageArea_->FindBuffer(AovNames::kDepth) != nullptr;
      BaseDocument* doc = GetActiveDocument();
      if (object) {
        menu.SetString(kMenuSelect, String("Select object (Ctrl+LMB)"));
        menu.SetString(kMenuToggleSelection, IsObjectSelected(doc, object)
                                                 ? String("Remove from selection (Ctrl+Shift+LMB)")
                                                 : String("Append to selection (Ctrl + Shift + LMB)"));
      }
      if (depth) menu.SetString(kMenuPickFocus, String("Pick focus (Ctrl+Alt+LMB)"));
      if (object) menu.SetString(kMenuCreateMaterial, String("Create Ostrel material"));
      menu.InsData(0, GeData(String()));
    }
  }
  menu.SetString(kMenuCopy, String("Copy (Ctrl+C)"));
  menu.InsData(0, GeData(String()));
  std::string centre = GeLoadString(kIprCenterImageCommandId).GetUtf8();
  const std::string shortcut = KeyboardShortcutText(kIprCenterImageCommandId);
  // The shortcut is added in parentheses only when one is assigned, which avoids an empty pair of
  // brackets.
  if (!shortcut.empty()) centre += " (" + shortcut + ")";
  menu.SetString(kMenuCenterImage, String(centre));
  // Locking concerns the pixel readout, so the entry appears only while one of the two readout
  // switches is on.
  if (showPixelInfo || pixelInfoPanel) {
    if (pixelInfoLocked) menu.SetString(kMenuUnlockPixelInfo, String("Unlock pixel info"));
    else menu.SetString(kMenuLockPixelInfo, String("Lock pixel info"));
  }
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, 0);
  switch (chosen) {
    // EventAdd follows the document actions so that the host redraws its managers; it runs even
    // when the action found nothing to change.
    case kMenuSelect: SelectObjectAtPixel(x, y, false), EventAdd(); break;
    case kMenuToggleSelection: SelectObjectAtPixel(x, y, true), EventAdd(); break;
    case kMenuPickFocus: PickFocus(x, y), EventAdd(); break;
    case kMenuCreateMaterial: CreateMaterialForPickedObject(x, y), EventAdd(); break;
    // The page's unlock button shows while the readout is frozen.
    case kMenuLockPixelInfo:
      pixelInfoLocked = true;
      UpdateSidebar();
      break;
    case kMenuUnlockPixelInfo:
      pixelInfoLocked = false;
      UpdateSidebar();
      break;
    case kMenuCopy:
      if (imageArea_) CopyBitmapToClipboard(imageArea_->GetDisplayBitmap(), kClipboardOwner);
      break;
    case kMenuCenterImage:
      if (imageArea_) {
        imageArea_->CenterImage();
        imageArea_->Redraw(false);
      }
      break;
    default: break;
  }
}
