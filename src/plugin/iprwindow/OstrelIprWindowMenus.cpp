// The IPR window's display menus: the AOV buffers the image area keeps and shows, the
// resolution presets, the display view transform and the debug-shading popup.
#include <algorithm>
#include <set>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_general.h"
#include "plugin/iprwindow/IprResolutionPresets.h"
#include "plugin/iprwindow/IprWindowSettings.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/render/TestRenderer.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// Renderer video post settings of the scene's colour management and of debug shading.
constexpr Int32 kDisplayViewKey = 1109;

// Fallback that GetDisplayColorSpace returns when neither the gadget nor the document yields a
// view name.
const char* const kSrgb = "sRGB";

// A layer to keep a buffer for: renderer name, pixel type, the flag kept with the buffer.
struct WantedLayer {
  // HashName of this name is the buffer's id, so two entries with the same name stand for a single
  // buffer.
  std::string name;
  // A buffer that is kept but has another pixel type is reallocated when the list is rebuilt.
  uint8_t type;
  uint8_t flag;
};

}  // namespace

// ---- resolution presets ----------------------------------------------------------------------

void OstrelIprWindow::BuildResolutionPresets() {
  // The container is made on first use and emptied on later calls, so presets from an earlier
  // build do not pile up.
  if (!presetsMenu) presetsMenu = std::make_unique<BaseContainer>();
  *presetsMenu = BaseContainer();
  BuildIprResolutionPresets(*presetsMenu);
}

bool OstrelIprWindow::GetPresetResolution(Int32 preset, Int32& width, Int32& height) {
  return GetIprPresetResolution(preset, width, height);
}

// ---- view transform --------------------------------------------------------------------------

void OstrelIprWindow::SetViewTransform(const String& name) {
  // The chooser and the gadget's string are two separate stores. GetDisplayColorSpace and the
  // settings read the string, so it is set even when no chooser is found.
  if (auto* chooser = static_cast<iOstrelColorSpaceCustomGui*>(FindCustomGui(kViewTransform, kColorSpaceCustomGuiId)))
    chooser->SetData(GeData(name));
  SetString(kViewTransform, name);
}

// Turns the chosen entry into a concrete name. An empty choice gives sRGB, an explicit name is
// returned as it is, and "view_default" follows the colour management of the active document. Each
// step of that lookup that finds nothing falls back to sRGB, so the result is not empty on those
// paths.
String OstrelIprWindow::GetDisplayColorSpace() {
  String chosen;
  GetString(kViewTransform, chosen);
  if (chosen.GetUtf8().empty()) return String(kSrgb);
  if (!(chosen == String("view_default"))) return chosen;
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return String(kSrgb);
  BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, true);
  if (!settings) return String(kSrgb);
  const Int32 kind = settings->GetInt32(kColorManagerKindId);
  // For these manager kinds the view name is stored in the renderer's own video post settings, and
  // an empty entry counts as sRGB.
  if (IsNonHostColorManagerKind(kind)) {
    const String view = settings->GetString(kDisplayViewKey);
    return view.GetUtf8().empty() ? String(kSrgb) : view;
  }
  // The host's names are used only while the document really runs on OCIO; a host manager kind
  // without it drops through to sRGB at the end.
  if (IsHostColorManagerKind(kind) && UsesHostOcioColorManagement(kind, doc)) {
    // The call fills four names at once, but only the view and the display go into the result.
    String rendering, display, view, thumbnail;
    GetDocumentColorSpaceNames(doc, rendering, display, view, thumbnail);
    return String(AppendInParentheses(view.GetUtf8(), display.GetUtf8()));
  }
  return String(kSrgb);
}

// Hands over the name without converting pixels. OnViewTransformChanged therefore follows it with
// ApplyDisplayColorSpace.
void OstrelIprWindow::UpdateDisplayColorSpace() {
  GetImageArea()->SetDisplayColorSpace(GetDisplayColorSpace().GetUtf8().c_str());
}

void OstrelIprWindow::ApplyDisplayColorSpace() {
  IPRImageArea* area = GetImageArea();
  // The flag is cleared before either conversion path runs; without a current buffer there is
  // nothing to clear.
  if (IPRBuffer* buffer = area->GetCurrentBuffer()) buffer->shown = false;
  if (IPRenderer::GetInstance()->IsActive()) {
    // Converts under the display data's lock, with the render's colour transform.
    area->UpdateViewFromBuffer();
  } else {
    // With no render active, the conversion is given the document and the resolved name instead of
    // relying on the render's transform.
    area->ApplyDisplayTransform(GetActiveDocument(), GetDisplayColorSpace());
  }
  area->Refresh();
}

// The chooser's name has to reach the string gadget first, because SaveSettings and
// GetDisplayColorSpace both read it from there. An empty name is stored as "view_default", so it
// follows the document instead of falling to sRGB.
void OstrelIprWindow::OnViewTransformChanged() {
  if (auto* chooser = static_cast<iOstrelColorSpaceCustomGui*>(FindCustomGui(kViewTransform, kColorSpaceCustomGuiId)))
    SetString(kViewTransform, String(chooser->name.empty() ? "view_default" : chooser->name));
  SaveSettings();
  if (ToolbarRowsChanged()) RebuildToolbar();
  UpdateDisplayColorSpace();
  ApplyDisplayColorSpace();
}

// ---- AOV buffers -----------------------------------------------------------------------------

void OstrelIprWindow::CollectDisplayedAovs(ImageLayerList& out) {
  // Builds the list in three steps: the current AOV itself, then its children, then the model
  // entries that list it as a child. With C selected and P listing C and D, the list is C, C's
  // children and P; D is not added on P's account.
  const ImageLayer* layer = nullptr;
  std::string currentName;
  const Int32 current = GetCurrentAov(layer, currentName);
  // Alpha has no buffer of its own here, since it is displayed from the RGBA one. A selection that
  // resolves to no layer falls back to RGBA too.
  if (current == IprRgbaAovId() || current == IprAlphaAovId() || !layer) {
    const auto rgba = aovModel.find(IprRgbaAovId());
    if (rgba != aovModel.end()) {
      out.push_back(rgba->second);
    } else {
      // The model holds no RGBA entry, so a beauty layer is put together here to give the image
      // something to show.
      ImageLayer beauty(nullptr, AovNames::kBeauty, AovNames::kBeautyObject);
      beauty.dataType = OX_TYPE_RGBA;
      out.push_back(std::move(beauty));
    }
  } else {
    out.push_back(*layer);
  }
  if (layer)
    for (const ImageLayer& child : layer->children)
      if (child.id != current) out.push_back(child);
  for (const auto& [id, entry] : aovModel) {
    if (id == current) continue;
    // Only direct children are searched, so an entry further up than the immediate parent is not
    // found.
    const bool listsCurrent = std::any_of(entry.children.begin(), entry.children.end(),
                                          [current](const ImageLayer& child) { return child.id == current; });
    if (listsCurrent) out.push_back(entry);
  }
}

void OstrelIprWindow::SyncDisplayBuffers() {
  const ImageLayer* layer = nullptr;
  std::string currentName;
  const Int32 current = GetCurrentAov(layer, currentName);
  IPRImageArea* area = GetImageArea();
  // Choosing alpha selects the beauty buffer and sets this flag. The wanted id then becomes the
  // RGBA id and the wanted name kBeauty, while another AOV keeps its own id and name.
  area->showAlpha = current == IprAlphaAovId();
  const Int32 wanted = current == IprAlphaAovId() ? IprRgbaAovId() : current;
  const std::string wantedName = wanted == IprRgbaAovId() ? AovNames::kBeauty : currentName;
  const bool testMode = testRenderMode;
  TestRenderer* test = GetTestRenderer();
  // While the test renderer is active, the set of buffers is left alone and only the selection
  // changes.
  if (test && test->IsActive()) {
    area->SelectBuffer(wantedName.c_str(), wanted);
    return;
  }

  std::vector<WantedLayer> layers;
  const auto addLayer = [&layers](const ImageLayer& l) {
    layers.push_back({l.type, l.dataType, static_cast<uint8_t>(l.flag ? 1 : 0)});
  };
  const bool all = renderAllAovs || testMode;
  if (all) {
    // RGBA goes in first, with a plain beauty layer in its place when the model has no such entry.
    const auto rgba = aovModel.find(IprRgbaAovId());
    if (rgba != aovModel.end())
      addLayer(rgba->second);
    else
      layers.push_back({AovNames::kBeauty, OX_TYPE_RGBA, 0});
    // RGBA was added above and is skipped here. An entry without an object is kept only when it is
    // the one being displayed.
    for (const auto& [id, entry] : aovModel)
      if (id != IprRgbaAovId() && (entry.object || id == wanted)) addLayer(entry);
  } else {
    ImageLayerList displayed;
    CollectDisplayedAovs(displayed);
    for (const ImageLayer& l : displayed) addLayer(l);
  }
  // These two layers are kept whichever AOV is displayed: picking reads object ids from the image,
  // and the focus pick needs depth.
  if (!testMode) {
    layers.push_back({AovNames::kObjectId, OX_TYPE_UINT, 0});
    layers.push_back({AovNames::kDepth, OX_TYPE_FLOAT, 0});
  }

  // Comparing sets of ids ignores order and repeats. When both sets match, the buffers stay and a
  // running render is not interrupted.
  std::set<Int32> have, want;
  for (const auto& buffer : area->GetBuffers()) have.insert(buffer->id);
  for (const WantedLayer& l : layers) want.insert(static_cast<Int32>(HashName(l.name.c_str())));
  if (have != want) {
    // A pass in progress writes into the buffers, paused or not: interrupt it first.
    IPRenderer* ipr = IPRenderer::GetInstance();
    // Remembered before the interrupt, so that only a render stopped here is started again below.
    const bool restart = ipr->IsActive() && ipr->IsRendering();
    if (restart) ipr->InterruptRender();
    const Int32 width = area->GetImageWidth();
    const Int32 height = area->GetImageHeight();
    area->EditBuffers([&](std::vector<std::unique_ptr<IPRBuffer>>& buffers) {
      // The old buffers are moved out, and those still wanted are moved back one by one. What
      // remains in this list is freed when the lambda ends.
      std::vector<std::unique_ptr<IPRBuffer>> old = std::move(buffers);
      buffers.clear();
      for (const WantedLayer& l : layers) {
        const Int32 id = static_cast<Int32>(HashName(l.name.c_str()));
        // The null test matters: a buffer already taken over leaves an empty pointer behind, which
        // a second layer of the same name would otherwise dereference.
        auto found = std::find_if(old.begin(), old.end(), [id](const auto& b) { return b && b->id == id; });
        std::unique_ptr<IPRBuffer> buffer;
        if (found != old.end()) {
          buffer = std::move(*found);
          if (buffer->type != l.type) {
            buffer->type = l.type;
            buffer->Allocate(width, height);
          }
        } else {
          buffer = std::make_unique<IPRBuffer>(l.name.c_str(), l.type, width, height);
        }
        buffer->layerFlag = l.flag;
        // A name can be listed twice, for instance depth when it is also the displayed AOV. The
        // first buffer stays, and the second is dropped and freed at the end of the pass.
        if (std::none_of(buffers.begin(), buffers.end(), [id](const auto& b) { return b->id == id; }))
          buffers.push_back(std::move(buffer));
      }
    });
    // Selecting comes after the edit, because the wanted buffer may just have been created, and
    // before the restart, so the render resumes with the right buffer selected.
    area->SelectBuffer(wantedName.c_str(), wanted);
    if (restart) ipr->RestartWithChanges();
    return;
  }
  area->SelectBuffer(wantedName.c_str(), wanted);
}

// ---- debug shading ---------------------------------------------------------------------------

void OstrelIprWindow::ShowDebugMenu() {
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
  // The list is kept in a member and refreshed each time the menu opens, because
  // CopyDebugShadingToRenderSettings later looks up the preset's label in it.
  manager->GetDebugPresets(debugPresets);
  BaseContainer menu;
  FillPresetPopupMenu(manager, debugPresets, menu, debugPresetId, true);
  menu.InsData(0, GeData(String()));
  menu.InsData(kPresetMenuNoUserPreset, GeData(String("Copy to render settings")));

  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  // The two special ids are tested before the general case, otherwise a positive one would be
  // taken for a preset. A cancelled menu returns 0 and changes nothing.
  if (chosen == kPresetMenuAssetBrowser) {
    manager->OpenAssetBrowser(String(kDebugPresetCategory), 1);
  } else if (chosen == kPresetMenuNoUserPreset) {
    // Copies the preset chosen earlier, since picking this entry does not change debugPresetId.
    CopyDebugShadingToRenderSettings();
  } else if (chosen > 0) {
    debugPresetId = chosen;
    debugShadingOn = true;
    ApplyDebugShading();
  }
}

void OstrelIprWindow::CopyDebugShadingToRenderSettings() {
  const auto preset = std::find_if(debugPresets.begin(), debugPresets.end(),
                                   [this](const PresetMenuEntry& entry) { return entry.id == debugPresetId; });
  // Without a matching preset there is no label to write, so the render settings stay untouched.
  if (preset == debugPresets.end()) return;
  BaseDocument* doc = GetActiveDocument();
  if (!doc || !doc->GetActiveRenderData()) return;
  BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, true);
  if (!settings) return;
  settings->SetBool(RS_DEBUG_MODE, true);
  settings->SetInt32(RS_DEBUG_PRESET, debugPresetId);
  settings->SetString(RS_DEBUG_LABEL, String("     Debug > " + preset->label));
  // Tells the host that the document's settings changed, so its managers refresh.
  EventAdd();
}
