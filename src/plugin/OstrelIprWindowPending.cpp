// Operations of the IPR window whose features have not landed yet: the snapshot settings
// dialog. It does nothing until its unit replaces it, so the dialog's dispatch can call it.
#include "plugin/OstrelIprWindow.h"

// ---- snapshot settings dialog ------------------------------------------------------------------

void OstrelIprWindow::OpenSnapshotSettings() {}
