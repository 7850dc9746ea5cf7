// Default keyboard shortcuts of the plug-in's commands and editors, added on the host's
// shortcut message (450000215) to commands that have none yet.
#pragma once

// Works through the default-shortcut table in its order. A command that already has a
// shortcut keeps what it has and gets nothing, except where a row's rule says otherwise;
// running it again adds nothing. Commands that are not registered yet get their shortcuts
// recorded by id all the same.
void AddDefaultShortcuts();
