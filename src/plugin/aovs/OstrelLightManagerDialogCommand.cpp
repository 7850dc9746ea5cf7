/*
 * Ties the host's command to the single light manager window. Execute and RestoreLayout both go
 * through GetInstance, so they act on the same dialog object.
 */
#include "plugin/aovs/OstrelLightManagerDialogCommand.h"
#include "c4d_registry.h"

#include "plugin/aovs/OstrelLightManagerDialog.h"
#include "plugin/util/documents/PluginRegistration.h"

namespace {

constexpr Int32 kDefaultWidth = 1000;
constexpr Int32 kDefaultHeight = 500;

}  // namespace

Bool OstrelLightManagerDialogCommand::Execute(BaseDocument*, GeDialog*) {
  return OstrelLightManagerDialog::GetInstance()->Open(DLG_TYPE::ASYNC, kLightManagerId, -1, -1,
                                                       kDefaultWidth, kDefaultHeight, 0);
}

// Enabled even without a document, since Execute ignores its arguments.
Int32 OstrelLightManagerDialogCommand::GetState(BaseDocument*, GeDialog*) { return CMD_ENABLED; }

// The id has to be the one Execute gives to Open, so the host can match the window.
Bool OstrelLightManagerDialogCommand::RestoreLayout(void* secret) {
  return OstrelLightManagerDialog::GetInstance()->RestoreLayout(kLightManagerId, 0, secret);
}

bool RegisterLightManagerCommand() {
  RegistrationIcons icons;
  RegisterCommandRow({kLightManagerId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile}, icons.Get(kOstrelIconFile),
                     HandToHost<OstrelLightManagerDialogCommand>());
  return true;
}
