/*
 * Shows the versions of the plug-in and its core, and tells whether a newer release is online.
 * InitValues fills the version text, puts the status line into its checking state and then starts
 * the check in LatestReleaseInfo. The answer arrives later as a core message, on which CoreMessage
 * reads the result and sets the status line and the download button. The command at the end owns
 * the dialog and opens it under the id it is registered with.
 */
#include "plugin/dialog/OstrelAboutDialog.h"
#include "c4d_registry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ox/ox.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/dialog/LatestReleaseInfo.h"

namespace {

enum : Int32 {
  kLogo = 1001,
  kVersions = 1002,
  kClose = 1003,
  kStatusGroup = 1004,
  kStatus = 1005,
  kDownload = 1006,
};

constexpr const char* kReleasesPage = "https://www.quandrel.com/ostrel/downloads";

const Vector kCheckingColor(0.8, 0.8, 0.05);
const Vector kFailedColor(0.95, 0.2, 0.1);
const Vector kKnownColor(0.45, 0.85, 0.2);

// The text of a printf format cut to the size of the buffer the dialog formats into.
template <std::size_t Size, typename... Args>
std::string Format(const char* format, Args... args) {
  // snprintf always terminates the text and cuts what does not fit: with Size 128 at most 127
  // characters come back.
  char buffer[Size];
  std::snprintf(buffer, Size, format, args...);
  return buffer;
}

}  // namespace

OstrelAboutDialog::OstrelAboutDialog() {
  logo.LoadImage(RegistrationIconFile("ostrel_logo.png"));
}

Bool OstrelAboutDialog::CreateLayout() {
  AbstractDialog::CreateLayout();
  const Bool loaded = LoadDialogResource(kAboutDialogId, nullptr, 0);
  // The logo gadget comes from the resource, so there is nothing to attach the image to when
  // loading failed.
  if (loaded) AttachUserArea(logo, kLogo, USERAREA_COREMESSAGE);
  return loaded;
}

Bool OstrelAboutDialog::InitValues() {
  if (!AbstractDialog::InitValues()) return false;
  const char* active = OxGetVersion();
  const std::string warning =
      active && std::strcmp(active, kOstrelVersion) == 0
          ? std::string()
          : Format<128>("WARNING: Active Ostrel version (%s) does not match the build version (%s) \n",
                        active ? active : "", kOstrelVersion);
  std::string text = Format<512>("Cinema 4D to Ostrel (Tamrik)\n\nTamrik %s [%s]\nOstrel core %s [%s]\n%s",
                                 kTamrikVersion, kTamrikRevision, kOstrelVersion, kOstrelRevision, warning.c_str());
  // Appended outside Format, so long notices are not cut by its 512-byte buffer.
  const char* notices = OxGetCopyrightNotices(1);
  if (notices && *notices) text += std::string("\n--------------------------------------------\n\n") + notices;
  SetString(kVersions, String(text));
  SetDefaultColor(kStatus, COLOR_TEXT, kCheckingColor);
  SetString(kStatus, String("Checking for new version..."));
  HideElement(kDownload, true);
  LayoutChanged(kStatusGroup);
  LatestReleaseInfo::GetInstance().StartCheck();
  return true;
}

Bool OstrelAboutDialog::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id != kOstrelMessageId || msg.GetInt64(BFM_CORE_PAR1) != kLatestReleaseCode) return true;
  std::string latest;
  // False marks a failed check. An empty version is told apart below and leaves the status line as
  // it is.
  if (!LatestReleaseInfo::GetInstance().GetVersion(latest)) {
    SetDefaultColor(kStatus, COLOR_TEXT, kFailedColor);
    SetString(kStatus, String("Failed to read the latest Tamrik version number."));
    return true;
  }
  if (latest.empty()) return true;  // a check is still running
  SetDefaultColor(kStatus, COLOR_TEXT, kKnownColor);
  // At most 63 characters are compared. Zero or less covers an equal release and a running build
  // newer than the published one, so both count as up to date.
  if (CompareVersions(latest.substr(0, 63), kTamrikVersion) <= 0) {
    SetString(kStatus, String("Tamrik is up to date."));
    return true;
  }
  SetString(kStatus, String("New version is available online: " + latest));
  HideElement(kDownload, false);
  // Hidden gadgets take no room, so the group is laid out again for the button to appear.
  LayoutChanged(kStatusGroup);
  return true;
}

Bool OstrelAboutDialog::Command(Int32 id, const BaseContainer&) {
  if (id == kClose) Close();
  if (id == kDownload) GeOpenHTML(String(kReleasesPage));
  return true;
}

Bool OstrelAboutDialogCommand::Execute(BaseDocument*, GeDialog*) {
  return dialog.Open(DLG_TYPE::ASYNC, kAboutDialogId, -1, -1, 0, 0, 0);
}

Bool OstrelAboutDialogCommand::RestoreLayout(void* secret) { return dialog.RestoreLayout(kAboutDialogId, 0, secret); }

bool RegisterAboutCommand() {
  RegistrationIcons icons;
  RegisterCommandRow({kAboutDialogId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile}, icons.Get(kOstrelIconFile),
                     HandToHost<OstrelAboutDialogCommand>());
  return true;
}
