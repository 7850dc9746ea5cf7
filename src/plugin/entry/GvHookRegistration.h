// The plug-in's hook in the host's graph-view world (id 1034003): it hands the editor events
// of a network to the open node-graph editor that shows it (a node about to be removed, a
// node selected or deselected, the view changed), plus the editors' icons.
#pragma once

enum : int { OSTREL_GV_HOOK_ID = 1034003 };

void RegisterGvHook();
// At plug-in end.
void RemoveGvHook();
