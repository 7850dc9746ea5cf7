// Snapshots: the picture the IPR window shows (or its region) becomes one Picture Viewer
// entry, named from the window's template with tokens such as "<index>" or "<camera>".
#include <cmath>
#include <ctime>
#include <memory>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_bitmap.h"
#include "c4d_baseobject.h"
#include "c4d_file.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "c4d_takes.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/dialog/OstrelSnapshotSettingsDialog.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/render/IprRenderStatistics.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostTexts.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// Turns the displayed image into a named Picture Viewer entry. TakeSnapshot first collects token
// values from the renderer, document, camera and clock through BuildSnapshotTokens and puts them
// into the name pattern. It then copies either the active region or the whole display bitmap and
// hands the copy over. The running counter goes up only after that, so the name carries the number
// from before the increase. The settings dialog changes the pattern and the region choice that
// later snapshots use.
void FreeBitmap(BaseBitmap* bitmap) { BaseBitmap::Free(bitmap); }

// The buffer holds 127 characters and the terminator; snprintf cuts longer results off.
std::string Printf(const char* format, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

// Sets each token on every path, with a zero, empty or fallback value where the renderer, document
// or camera is missing. Without a renderer the device reads "CPU" and the frame 0.
void OstrelIprWindow::BuildSnapshotTokens(std::map<std::string, std::string>& tokens) const {
  IPRenderer* renderer = GetCurrentRenderer();
  BaseDocument* doc = GetActiveDocument();
  const IprRenderStatistics stats = renderer ? renderer->GetStatistics() : IprRenderStatistics{};
  const bool gpu = renderer && renderer->IsGpu();
  // Padded to three digits: 7 becomes "007", while 1234 keeps all four.
  tokens["<index>"] = Printf("%03d", snapshotCounter);
  tokens["<samples>"] = stats.FormatSamples(gpu);
  tokens["<memory>"] = Printf("%0.2f MB", renderer ? renderer->GetMemoryMB() : 0.0f);
  // The selector itself: a window opened on a stored AOV shows it before anything is picked.
  const ImageLayer* layer = nullptr;
  std::string aov;
  const Int32 aovId = GetCurrentAov(layer, aov);
  // The alpha id wins over the selected name, and the beauty name is replaced by its object name;
  // other AOVs keep their own.
  tokens["<aov>"] = aovId == AlphaAovId() ? AovNames::kAlpha : aov == AovNames::kBeauty ? AovNames::kBeautyObject : aov;
  std::string scene;
  if (doc) {
    scene = doc->GetDocumentName().GetFileString().GetUtf8();
    // Cuts at the last dot only, so "shot.v2.c4d" gives "shot.v2".
    const std::size_t dot = scene.rfind('.');
    if (dot != std::string::npos) scene.erase(dot);
  }
  tokens["<scene>"] = scene;
  char now[64] = {};
  const std::time_t clockNow = std::time(nullptr);
  std::tm local{};
  localtime_r(&clockNow, &local);
  std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);
  const std::string stamp = now;
  // The stamp is split at its single blank: the part before is the date, the part after the time.
  const std::size_t blank = stamp.find(' ');
  tokens["<date>"] = stamp.substr(0, blank);
  tokens["<time>"] = blank == std::string::npos ? std::string() : stamp.substr(blank + 1);
  const Int32 fps = doc ? doc->GetFps() : 0;
  tokens["<fps>"] = Printf("%d", fps);
  const Int32 frame = renderer ? renderer->GetRenderFrame() : 0;
  tokens["<frame>"] = Printf("%d", frame);
  tokens["<resolution>"] = Printf("%d x %d", stats.width, stats.height);
  tokens["<render_time>"] = stats.FormatElapsed();
  tokens["<device>"] = gpu ? "GPU" : "CPU";
  // A test render is named after the render view's camera, the interactive render after the one
  // selected in the window.
  BaseObject* camera = testRenderMode ? GetRenderViewCamera(doc) : GetSelectedCamera();
  tokens["<camera>"] = camera ? camera->GetName().GetUtf8() : "unknown";
  std::string fov, focal;
  // Other objects used as a camera still give their name, but leave the field of view and focal
  // length empty.
  if (camera && camera->IsInstanceOf(Ocamera)) {
    GeData focalData, apertureData;
    camera->GetParameter(DescID(CAMERA_FOCUS), focalData, DESCFLAGS_GET_NONE);
    camera->GetParameter(DescID(CAMERAOBJECT_APERTURE), apertureData, DESCFLAGS_GET_NONE);
    const float focalLength = static_cast<float>(focalData.GetFloat());
    const float aperture = static_cast<float>(apertureData.GetFloat());
    // A focal length of 0 is the limit of 180 degrees; with no aperture either the angle is
    // no number and the name gets none.
    const float angle = static_cast<float>(RadToDeg(2.0f * std::atan(aperture / (2.0f * focalLength))));
    if (!std::isnan(angle)) fov = Printf("%.2f", angle);
    const float fraction = focalLength - std::floor(focalLength);
    // Whole focal lengths lose their decimals: 35 gives "35" and 36.5 gives "36.50".
    focal = fraction > 0.0001f ? Printf("%.2f", focalLength) : Printf("%.0f", focalLength);
  }
  tokens["<fov>"] = fov;
  tokens["<focal_length>"] = focal;
  // Hours, minutes, seconds and frames need a frame rate: without one the timecode is empty.
  if (fps > 0) {
    // Frame 93784 at 25 fps is second 3751 with 9 frames left over, which gives "01:02:31:09".
    const Int32 s = frame / fps;
    tokens["<timecode>"] = Printf("%02d:%02d:%02d:%02d", s / 3600, (s % 3600) / 60, (s % 3600) % 60, frame % fps);
  } else {
    tokens["<timecode>"] = "";
  }
  std::string take;
  if (doc) {
    if (TakeData* takes = doc->GetTakeData())
      if (BaseTake* current = takes->GetCurrentTake()) take = current->GetName().GetUtf8();
  }
  tokens["<take>"] = take;
  std::string author;
  if (doc) {
    if (BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT))
      author = settings->GetString(DOCUMENT_INFO_AUTHOR).GetUtf8();
  }
  tokens["<author>"] = author;
  tokens["<version>"] = Printf("C4D R%d / Tamrik %s / Ostrel %s", GetC4DVersion(), kTamrikVersion, kOstrelVersion);
}

// Any early return leaves snapshotCounter alone, so a failed snapshot doesn't use up a number.
void OstrelIprWindow::TakeSnapshot() {
  BaseBitmap* shown = imageArea_ ? imageArea_->GetDisplayBitmap() : nullptr;
  if (!shown) return;
  IPRenderer* renderer = GetCurrentRenderer();
  std::map<std::string, std::string> tokens;
  BuildSnapshotTokens(tokens);
  const String name = ReplaceTokensInString(snapshotNamePattern, tokens);
  const Int32 milliseconds = renderer ? static_cast<Int32>(renderer->GetRenderSeconds()) * 1000 : 0;
  const Int32 frame = renderer ? renderer->GetRenderFrame() : 0;
  // Bitmaps must be released through BaseBitmap::Free rather than delete; the deleter does so on
  // each way out, including a failed Init.
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> copy(nullptr, &FreeBitmap);
  if (imageArea_->IsRegionActive() && snapshotFromRegion) {
    Int32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    imageArea_->region.ToPixels(0, 0, shown->GetBw(), shown->GetBh(), x0, x1, y0, y1);
    // An empty region still gives a bitmap of at least one pixel per side, as Init needs a real
    // size.
    const Int32 width = std::max(x1 - x0, 1);
    const Int32 height = std::max(y1 - y0, 1);
    copy.reset(BaseBitmap::Alloc());
    if (!copy || copy->Init(width, height, 24) != IMAGERESULT_OK) return;
    for (Int32 y = 0; y < height; ++y)
      for (Int32 x = 0; x < width; ++x) {
        std::uint16_t r = 0, g = 0, b = 0;
        // The clamp matters for that forced pixel: a region collapsed at x0 = 1920 in an image
        // 1920 wide reads column 1919.
        shown->GetPixel(std::min(x0 + x, shown->GetBw() - 1), std::min(y0 + y, shown->GetBh() - 1), &r, &g, &b);
        copy->SetPixel(x, y, r, g, b);
      }
    // The copy shows in the display bitmap's colour profile.
    copy->SetColorProfile(shown->GetColorProfile(0), 0);
  } else {
    copy.reset(shown->GetClone());
  }
  // Catches a failed GetClone; the region branch has already checked its allocation.
  if (!copy) return;
  ShowBitmapInPictureViewer(copy.get(), name, milliseconds, frame);
  ++snapshotCounter;
}

// A dismissed menu returns another value than the entry's id, so nothing opens.
void OstrelIprWindow::ShowSnapshotMenu() {
  constexpr Int32 kSettingsEntry = 101;
  BaseContainer menu;
  menu.SetString(kSettingsEntry, String("Settings..."));
  if (ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu) == kSettingsEntry) OpenSnapshotSettings();
}

// The dialog is modal, so Open returns once it is closed. Without a positive result the pattern
// and region choice stay as they were and nothing is saved.
void OstrelIprWindow::OpenSnapshotSettings() {
  constexpr Int32 kSnapshotSettingsDialogId = 1052990;
  OstrelSnapshotSettingsDialog dialog(snapshotNamePattern, snapshotFromRegion);
  dialog.Open(DLG_TYPE::MODAL_RESIZEABLE, kSnapshotSettingsDialogId, -1, -1, 600, 300);
  if (!dialog.GetResult()) return;
  snapshotNamePattern = dialog.GetNameTemplate();
  snapshotFromRegion = dialog.IsFromRegion();
  SaveSettings();
  UpdateToolbar();
}
