// Renders of the host that only the host itself starts: a Team Render client's render of its
// copy of a document, with the network-render data of the job.
#pragma once
#include "c4d_render.h"

namespace host_render {

// RenderDocument with the network-render data the video posts' render calls carry (null:
// an ordinary render).
RENDERRESULT RenderDocumentWithNetData(BaseDocument* doc, const BaseContainer& settings, ProgressHook* progress,
                                       void* privateData, BaseBitmap* bitmap, Int32 renderFlags, BaseThread* thread,
                                       NetRenderData* netData);

// Tells a render's document that it starts or has ended (MSG_MULTI_RENDERNOTIFICATION): its
// active render settings' video posts, its scene hooks and the nodes of the graph-view
// networks its materials own.
void SendRenderNotification(BaseDocument* doc, Render* render, Bool start, Int32 flags);

}  // namespace host_render
