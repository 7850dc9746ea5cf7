// Registrations of the host's own windows' commands (hostapp/host_windows.h).
#pragma once
#include "c4d_types.h"

namespace host_gui {

Bool RegisterAssetBrowserCommand();  // asset_browser.cpp
Bool RegisterNodeEditorCommand();    // node_editor_window.cpp

}  // namespace host_gui
