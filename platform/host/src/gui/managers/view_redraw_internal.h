// The redraw a plug-in asks for (DrawViews), as the host answers it.
#pragma once
#include "c4d_types.h"

class BaseDraw;
class BaseDocument;

namespace host_gui {

// A redraw while the user moves a camera: the cameras are evaluated before the view draws.
inline constexpr Int32 kDrawViewsCameraMove = 0x10000;

// DrawViews on the main thread: the active document's open view is redrawn; with
// kDrawViewsCameraMove the cameras are evaluated first (host_evaluation::ExecuteCameraPasses).
// Elsewhere, or without an open view, nothing happens.
void AnswerDrawViews(Int32 flags);

// A redraw of the view begins: its picture takes the frame's size and shows the empty
// background; drawing starts in world space, seen through the view's scene camera in doc (or its
// own camera without one).
void StartViewPicture(BaseDraw* view, const BaseDocument* doc);

}  // namespace host_gui
