// The IPR window's actions as host commands (start/stop, pause, test render, region,
// snapshot, viewport, region copy, fits, centring, texture reload, isolation lock). Each
// acts on the one IPR window while it is open; with the window closed only start/stop does
// something: it opens the window through the window command.
#pragma once

// Registers the thirteen commands (names from the string resources, no icons).
void RegisterIprCommands();
