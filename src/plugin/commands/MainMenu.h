// The "Ostrel" menus of the host's main window layouts and of its console. Built when the host
// asks for its menus and again on every rebuild; an "Ostrel" menu already in its place is
// refilled, so each place holds one.
#pragma once

// Main window: inside the plug-ins menu ("IDS_EDITOR_PLUGINS", else "IDS_EDITOR_PIPELINE")
// before its plug-in list, or, with the preference 1103, at the top level after that menu.
// Console: inside its plug-ins menu wherever that is. Menus that lack the anchors are left
// alone.
void BuildMainMenu();
