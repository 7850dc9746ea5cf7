// The IPR window's bottom strip: the status line with the display colour space and the pixel
// readout, the progress bar while a pass renders, the render-failed marker, the warning and
// error counters with their menu, and the window title.
#include <string>

#include "c4d_basecontainer.h"
#include "c4d_general.h"
#include "c4d_registry.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Row r of no table here: these ids name the strip's own gadgets, the two slots used in the
// progress bar's message container, and the popup entries that ShowLogMenu compares with its
// result.
constexpr Int32 kStatusGroup = 1139;
constexpr Int32 kStatusText = 1140;
constexpr Int32 kProgressBar = 1151;
constexpr Int32 kProgressOn = 1;
constexpr Int32 kProgressFraction = 3;
constexpr Int32 kOpenConsoleEntry = 101;
constexpr Int32 kClearLogEntry = 102;
constexpr Int32 kClearConsoleCommand = 13957;

}  // namespace

// The bar is driven by messages, not by a gadget value: the member container statusColors carries
// its state, and the kProgressOn flag left in it tells the next call whether the bar still has to
// be switched off. A null text shows as an empty line.
void OstrelIprWindow::SetStatus(const char* text, bool rendering, float progress) {
  SetString(kStatusText, String(text ? text : ""));
  HideElement(kProgressArea, !rendering);
  BaseContainer& message = *statusColors;
  if (rendering) {
    message.SetBool(kProgressOn, true);
    message.SetFloat(kProgressFraction, progress);
    SendMessage(kProgressBar, message);
  } else if (message.GetBool(kProgressOn)) {
    // The bar is switched off once; later refreshes of a stopped render send nothing.
    message.SetBool(kProgressOn, false);
    message.SetFloat(kProgressFraction, 0.0);
    SendMessage(kProgressBar, message);
  }
  // Hiding or showing gadgets takes effect when their group is laid out again, so this comes last.
  LayoutChanged(kStatusGroup);
}

// Builds the line from its parts: status "Rendering", colour space "ACEScg" and readout "12, 8"
// give "Rendering  (ACEScg) / 12, 8". With no bound renderer the strip keeps what it showed
// before.
void OstrelIprWindow::RefreshStatusLine() {
  IPRenderer* renderer = BoundRenderer();
  if (!renderer) return;
  std::string line = renderer->GetStatusText();
  const std::string& colorSpace = GetImageArea()->GetDisplayColorSpace();
  if (!colorSpace.empty()) line += "  (" + colorSpace + ")";
  if (showPixelInfo && pixelReadout[0] != '\0') line += std::string(" / ") + pixelReadout;
  HideElement(kFailedMarker, !StartsWith(line.c_str(), "Render failed!", true));

  std::size_t warnings = 0, errors = 0;
  {
    // Both sizes are taken under one lock, and the lock is released before the gadgets are
    // touched.
    const std::lock_guard lock(renderer->GetMessageLock());
    warnings = renderer->GetWarnings().size();
    errors = renderer->GetErrors().size();
  }
  HideElement(kWarningsButton, warnings == 0);
  HideElement(kWarningsCount, warnings == 0);
  SetString(kWarningsCount, String(std::to_string(warnings)));
  HideElement(kErrorsButton, errors == 0);
  HideElement(kErrorsCount, errors == 0);
  SetString(kErrorsCount, String(std::to_string(errors)));

  const float progress = RenderContext::GetSharedDisplayData()->progress.load();
  SetStatus(line.c_str(), renderer->IsRendering(), progress);
}

void OstrelIprWindow::ShowLogMenu() {
  BaseContainer menu;
  menu.SetString(kOpenConsoleEntry, String("Open Console..."));
  menu.SetString(kClearLogEntry, String("Clear Log"));
  // A dismissed menu returns 0, which matches neither entry.
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  if (chosen == kOpenConsoleEntry) CallCommand(kHostConsoleCommand);
  if (chosen == kClearLogEntry) ClearLog();
}

void OstrelIprWindow::ClearLog() {
  CallCommand(kClearConsoleCommand);
  if (IPRenderer* renderer = BoundRenderer()) {
    // The guard ends with the if body; RefreshStatusLine takes the same lock again, so it has to
    // be called after that.
    const std::lock_guard lock(renderer->GetMessageLock());
    renderer->ClearMessages();
  }
  RefreshStatusLine();
}

void OstrelIprWindow::UpdateTitle() {
  SetTitle(String(std::string("Ostrel IPR Window v") + kTamrikVersion + " (Ostrel " + kOstrelVersion + ")"));
}
