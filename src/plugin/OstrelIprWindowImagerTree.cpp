// The IPR window's side of the imager list: the operations on the render settings' imager
// chain that the toolbar's imager button and the list's callbacks use, the attributes of the
// selected imagers and the imager graph presets.
#include "c4d_basedocument.h"
#include "c4d_videopost.h"
#include "plugin/IprImagerChain.h"
#include "plugin/OstrelIprWindow.h"

bool OstrelIprWindow::AnyImagerEnabled() { return AnyIprImagerEnabled(GetActiveDocument()); }

void OstrelIprWindow::SuspendImagers() { SuspendIprImagers(GetActiveDocument()); }

void OstrelIprWindow::RestoreImagers() { RestoreIprImagers(GetActiveDocument()); }

void OstrelIprWindow::ShowSelectedImagerAttributes() {
  // The attributes panel needs the host's description GUI, which the host stand-in does not
  // offer yet; the selection itself lives in the list's items.
}

void OstrelIprWindow::ShowImagerPresetMenu() {
  // The imager graph presets come with the preset library, which cannot list them yet.
}
