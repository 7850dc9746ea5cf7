// The IPR window's Post page: the list of the render settings' imagers and the imager
// operations of the toolbar's imager button, its menu and the page's add button.
#include "plugin/OstrelIprWindow.h"

void OstrelIprWindow::RebuildImagerList() {}
void OstrelIprWindow::CheckImagerList() {}
void OstrelIprWindow::AddImager(Int32, UInt32) {}
void OstrelIprWindow::ShowAddImagerMenu(UInt32) {}
void OstrelIprWindow::OnImagerButton() {}
void OstrelIprWindow::ShowImagerMenu() {}
void OstrelIprWindow::OpenLutFile() {}
