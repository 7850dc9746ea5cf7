// What a turn of the host's main loop does besides evaluating the document and delivering
// events: the managers it shows bring what they show up to date.
#pragma once

namespace host_gui {

// A refresh of the shown managers, run on the main thread at the end of every turn of the
// main loop (hostapp::RunMainLoopStep); the events it posts are delivered in the same turn.
using ManagerRefresh = void (*)();
// Sets the refresh (null: none is run).
void SetManagerRefresh(ManagerRefresh refresh);

}  // namespace host_gui
