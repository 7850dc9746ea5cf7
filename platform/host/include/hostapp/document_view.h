// The editor's view of a document, as the host's main window shows it: opened, it is redrawn
// after every change (the main loop's answer to EventAdd) and whenever a plug-in asks for a
// redraw (DrawViews). Services of the host program; plug-ins never include this header.
#pragma once
#pragma GCC visibility push(default)

class BaseDocument;

namespace hostapp {

// Opens the document's active view, sized as the render settings' picture unless it has a
// size already, and asks for the first redraw (EventAdd): the host's next turn of the main
// loop evaluates and draws the document in it. False without a document.
bool OpenDocumentView(BaseDocument* doc);

// One redraw of the document's active view when it is open (main thread only): the scene
// hooks' background pass (HandleViewEvent with 0x10), every object shown in the editor
// (ObjectData::Draw, DRAWPASS_OBJECT, then DRAWPASS_HANDLES for the active objects), then the
// scene hooks' scene pass (0x01). The view's record of drawing calls starts anew. A redraw
// asked for while one draws is not nested. False when nothing was drawn.
bool RedrawOpenView(BaseDocument* doc);

}  // namespace hostapp
#pragma GCC visibility pop
