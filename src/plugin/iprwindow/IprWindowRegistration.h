// What the interactive render window shows in the host: its icons (the tab icons also
// turned a quarter turn for upright tabs), its commands, its entry among the host's windows
// and the command that opens it.
#pragma once

// False, with nothing registered, when the window's icon "IPR.png" cannot be loaded;
// otherwise the result of the window command's registration.
bool RegisterIprWindow();
