// The IPR window's AOV selector: the menu of AOVs the window can show, the model behind it,
// the watch on the document's display driver and the switch to another AOV, which re-exports
// what the new AOV needs while the IPR runs.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_general.h"
#include "maxon/criticaloutput.h"
#include "plugin/render/ImageLayerList.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// Fills the AOV popup, turns a choice in it into a window command and applies the selected AOV to
// the image. The two free callbacks forward to the window. The selector gadget holds the current
// choice: the menu handler writes it and SelectAov and GetCurrentAov read it back, so it has to be
// set before either runs. RebuildAovModel refills aovModel and the display driver record together;
// SetAovGadget checks ids against the model, and CheckDisplayDriver compares the record with the
// living driver to decide on a refresh.
constexpr Int32 kInactiveMenu = 10000;
constexpr Int32 kSetupEntry = 1161;
// Queued for the tagged shapes themselves in SelectAov; the translators linked to them get
// kAllUpdateFlags instead.
constexpr Int32 kAovTagUpdateFlags = 16392;

// Byte-wise, a shorter name before a longer one with the same beginning.
bool AovNameLess(const std::string& a, const std::string& b) {
  // Plain char may be signed, which would put a byte such as 0xC3 (195) at -61 and so before all
  // ASCII letters; the casts keep it after them.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return static_cast<unsigned char>(x) <
                                                                  static_cast<unsigned char>(y); });
}

// Whether the shape's custom-AOV or object-mask tags (its own or its logical parents') ask for
// its export again, as its translator collects them.
bool CarriesAovTags(AbstractGeometryTranslator& translator) {
  std::vector<BaseTag*> tags;
  translator.CollectAovTags(tags);
  return !tags.empty();
}

// Reports a null window but still returns it, so callers must test the result. The line is the
// caller's, which tells the two callbacks apart in the output.
OstrelIprWindow* CheckWindow(void* window, int line) {
  if (!window) {
    const std::string text =
        "Assertion failed: window != nullptr (src/plugin/OstrelIprWindow:" + std::to_string(line) + ")";
    maxon::CriticalOutput(text.c_str());
  }
  return static_cast<OstrelIprWindow*>(window);
}

}  // namespace

Int32 OstrelIprWindow::RgbaAovId() {
  return AovIds::kBeauty;
}

Int32 OstrelIprWindow::AlphaAovId() {
  return AovIds::kAlpha;
}

BaseContainer* AovMenuFillCallback(BaseContainer* menu, void* window) {
  OstrelIprWindow* self = CheckWindow(window, __LINE__);
  if (!self || !menu) return menu;
  return &self->FillAovMenu(*menu);
}

void AovMenuChoiceCallback(Int32 id, void* window) {
  if (OstrelIprWindow* self = CheckWindow(window, __LINE__)) self->OnAovMenuChoice(id);
}

// Ids already entered are kept in listed, so an AOV appears once at the top level or, failing
// that, under "Inactive".
BaseContainer& OstrelIprWindow::FillAovMenu(BaseContainer& menu) {
  std::set<Int32> listed;
  menu.InsData(RgbaAovId(), GeData(String(AovNames::kBeautyObject)));
  listed.insert(RgbaAovId());
  menu.InsData(AlphaAovId(), GeData(String(AovNames::kAlpha)));
  listed.insert(AlphaAovId());

  ImageLayerList layers;
  BuildImageLayerList(layers, nullptr, false);
  // insert().second is false for an id seen before, which drops a beauty or alpha layer entered
  // above and repeated layers.
  for (const ImageLayer& layer : layers)
    if (listed.insert(layer.id).second) menu.InsData(layer.id, GeData(String(layer.name)));
  // Entries with id 0 and an empty text are separators. InsData appends without looking for the
  // id, so 0 can occur several times; SetData would overwrite the first one.
  menu.InsData(0, GeData(String()));

  struct Inactive {
    Int32 id;
    std::string sortName;
    std::string name;
  };
  std::vector<Inactive> inactive;
  C4DOxAovs::GetInstance(true)->ForEach([&](const NodeEntryInfo* info) {
    if (!listed.count(info->id))
      inactive.push_back({info->id, info->label.empty() ? info->name : info->label, info->name});
  });
  // The order follows the label, or the name where the label is empty, while the entry's text is
  // the name. Equal sort names keep the registry's order.
  std::stable_sort(inactive.begin(), inactive.end(),
                   [](const Inactive& a, const Inactive& b) { return AovNameLess(a.sortName, b.sortName); });
  BaseContainer inactiveMenu;
  inactiveMenu.SetString(POPUP_SUBMENU_TITLE, String("Inactive"));
  for (const Inactive& entry : inactive) inactiveMenu.InsData(entry.id, GeData(String(entry.name)));
  // This id is only the key of the nested container; the entries inside carry their own AOV ids.
  menu.InsData(kInactiveMenu, GeData(inactiveMenu));

  menu.InsData(0, GeData(String()));
  menu.InsData(kSetupEntry, GeData(String("Setup AOVs...")));
  menu.InsData(0, GeData(String()));
  // The check mark is part of the entry's text, so it shows renderAllAovs as it was when the menu
  // was filled.
  menu.InsData(kRenderAllAovs, GeData(String("Render all AOVs") + String(renderAllAovs ? POPUP_MARK_CHECKED : "")));
  return menu;
}

// Builds the message a gadget would have sent and passes it to Command, so a popup choice takes
// the same path as a gadget event.
void OstrelIprWindow::OnAovMenuChoice(Int32 id) {
  if (id == kRenderAllAovs) {
    BaseContainer command(BFM_ACTION);
    command.SetInt32(BFM_ACTION_ID, kRenderAllAovs);
    command.SetInt32(BFM_ACTION_VALUE, kRenderAllAovs);
    Command(kRenderAllAovs, command);
    return;
  }
  if (id == kSetupEntry) {
    OpenAovSetupDialog();
    return;
  }
  // Must come before Command: the selection is read from the gadget, not from the message.
  SetInt32(kAovSelector, id);
  BaseContainer command(BFM_ACTION);
  command.SetInt32(BFM_ACTION_ID, kAovSelector);
  command.SetInt32(BFM_ACTION_VALUE, id);
  Command(kAovSelector, command);
}

void OstrelIprWindow::OpenAovSetupDialog() {
  OpenSetupAovs(nullptr);
}

void OstrelIprWindow::RebuildAovModel() {
  aovModel.clear();
  displayDriverRecord.reset();
  ImageLayerList layers;
  BuildImageLayerList(layers, nullptr, false);
  // emplace keeps the first entry of an id, so the layers of the list win; the registry's entries
  // below only fill the gaps.
  for (const ImageLayer& layer : layers) aovModel.emplace(layer.id, layer);
  C4DOxAovs::GetInstance(true)->ForEach([&](const NodeEntryInfo* info) {
    if (aovModel.count(info->id)) return;
    ImageLayer layer(nullptr, info->name, info->label);
    layer.id = info->id;
    aovModel.emplace(info->id, layer);
  });
  if (BaseObject* driver = FindDisplayDriverObject(GetActiveDocument())) {
    displayDriverRecord = std::make_unique<DisplayDriverRecord>();
    displayDriverRecord->document = driver->GetDocument();
    displayDriverRecord->link.SetLink(driver);
    // The baseline for CheckDisplayDriver: a different count later means that the driver was
    // changed.
    displayDriverRecord->dirtyCount = static_cast<Int32>(driver->GetDirty(DIRTYFLAGS_ALL));
  }
}

void OstrelIprWindow::SetAovGadget(Int32 id) {
  // Needs a filled aovModel: an id it does not hold falls back to beauty. Beauty and alpha pass
  // even when the model is empty.
  const bool known = id == RgbaAovId() || id == AlphaAovId() || aovModel.count(id) != 0;
  SetInt32(kAovSelector, known ? id : RgbaAovId());
}

// Alpha returns its own id but the beauty layer and name. The layer points into aovModel, so it is
// valid only until the next RebuildAovModel. Callers should initialise it, since it is left as it
// was when the model has no beauty entry.
Int32 OstrelIprWindow::GetCurrentAov(const ImageLayer*& layer, std::string& name) const {
  Int32 id = RgbaAovId();
  GetInt32(kAovSelector, id);
  if (id == RgbaAovId() || id == AlphaAovId()) {
    name = AovNames::kBeauty;
    const auto rgba = aovModel.find(RgbaAovId());
    if (rgba != aovModel.end()) layer = &rgba->second;
    return id;
  }
  const auto found = aovModel.find(id);
  if (found != aovModel.end()) {
    layer = &found->second;
    name = found->second.type;
    return id;
  }
  layer = nullptr;
  name = AovNames::kBeauty;
  return RgbaAovId();
}

// An id of 0 keeps the present selection. It is read before the gadget's children are freed, and
// set again only once the model is rebuilt, because SetAovGadget checks against that model.
void OstrelIprWindow::RefreshAovSelector(Int32 id) {
  Int32 previous = RgbaAovId();
  GetInt32(kAovSelector, previous);
  FreeChildren(kAovSelector);
  RebuildAovModel();
  LayoutChanged(kAovSelector);
  SetAovGadget(id != 0 ? id : previous);
  Int32 now = previous;
  GetInt32(kAovSelector, now);
  // Differs when another id was asked for or when the old AOV has left the model and beauty took
  // its place; otherwise the costlier SelectAov is spared.
  if (now != previous) SelectAov();
}

void OstrelIprWindow::CheckDisplayDriver() {
  if (!displayDriverRecord) return;
  if (BaseDocument* doc = displayDriverRecord->document) {
    BaseList2D* driver = displayDriverRecord->link.GetLink(doc);
    if (driver && static_cast<Int32>(driver->GetDirty(DIRTYFLAGS_ALL)) == displayDriverRecord->dirtyCount) return;
  }
  // Reached when the document is null, the driver is gone or its dirty count moved. The refresh
  // also takes a new record, so the same change is not found again.
  RefreshAovSelector(0);
}

void OstrelIprWindow::SelectAov() {
  Int32 id = RgbaAovId();
  GetInt32(kAovSelector, id);
  if (BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId)) settings->SetInt32(kAovSelector, id);
  SyncDisplayBuffers();
  ApplyDisplayColorSpace();

  IPRImageArea& area = *GetImageArea();
  if (IPRBuffer* buffer = area.GetCurrentBuffer()) {
    IPRenderer* ipr = IPRenderer::GetInstance();
    // A buffer with pixels only needs filtering again; an empty one needs the running IPR to
    // export its outputs for the new AOV.
    if (!buffer->hasData && ipr->IsActive()) {
      QueueRendererVideoPost(ipr);
      RenderContext* context = ipr->GetContext();
      TranslationGraph* graph = context ? context->GetTranslationGraph() : nullptr;
      if (graph && id != RgbaAovId() && id != AlphaAovId()) {
        // The loop walks a copy of the pointers, so a change to the graph while updates are queued
        // cannot invalidate its iterators.
        const std::vector<AbstractTranslator*> translators(graph->Begin(), graph->End());
        for (AbstractTranslator* translator : translators) {
          // The IsA test has to precede the static_cast below, which checks nothing itself.
          if (!translator || !translator->IsA("AbstractGeometryTranslator") || !translator->IsDirtyTracking()) continue;
          if (!CarriesAovTags(*static_cast<AbstractGeometryTranslator*>(translator))) continue;
          ipr->QueueTranslatorUpdate(translator, kAovTagUpdateFlags);
          for (AbstractTranslator* linked : translator->GetLinkedTranslators()) {
            if (!linked) continue;
            linked->Invalidate();
            ipr->QueueTranslatorUpdate(linked, kAllUpdateFlags);
          }
        }
      }
    }
    area.FilterBitmap(0, 0, buffer->width, buffer->height, true);
  }
  if (sidebarShown && IsPostTabShown()) RebuildImagerList();
  area.Refresh();
  EventAdd(0);
}
