// The redraw of a document's open view, in the order the host draws a view: the background,
// the objects (the active ones highlighted), the active objects' handles, then the scene. The
// drawing calls go to the view's record and its picture (views.cpp).
#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_general.h"
#include "c4d_nodedata.h"
#include "c4d_renderdata.h"
#include "c4d_scenehook.h"
#include "c4d_thread.h"
#include "host_testing_views.h"
#include "hostapp/document_view.h"
#include "scene/evaluation_internal.h"
#include "view_redraw_internal.h"

namespace {

// The drawing passes of the scene hooks' per-view call.
enum : Int32 { kScenePass = 0x01, kBackgroundPass = 0x10 };

void DrawSceneHooks(BaseDocument* doc, BaseDraw* view, BaseDrawHelp* help, Int32 pass) {
  for (BaseSceneHook* hook = doc->GetFirstSceneHook(); hook; hook = hook->GetNext())
    if (auto* data = dynamic_cast<SceneHookData*>(hook->GetNodeData()))
      data->HandleViewEvent(hook, doc, view, help, nullptr, pass);
}

// Objects whose editor visibility is off are not drawn, nor are their children that follow
// their parent's (MODE_UNDEF).
void DrawObjects(BaseObject* op, bool parentShown, BaseDraw* view, BaseDrawHelp* help) {
  for (; op; op = op->GetNext()) {
    const MODE mode = op->GetEditorMode();
    const bool shown = mode == MODE_UNDEF ? parentShown : mode == MODE_ON;
    if (shown) {
      if (auto* data = dynamic_cast<ObjectData*>(op->GetNodeData())) {
        // An active object is drawn highlighted, as the user sees it selected.
        const bool active = op->GetBit(BIT_ACTIVE);
        help->SetHighlighted(active);
        data->Draw(op, DRAWPASS_OBJECT, view, help);
        help->SetHighlighted(false);
        if (active) data->Draw(op, DRAWPASS_HANDLES, view, help);
      }
    }
    DrawObjects(op->GetDown(), shown, view, help);
  }
}

bool g_drawing = false;  // main thread only

// Marks the redraw under way for as long as it lasts.
struct DrawingMark {
  DrawingMark() { g_drawing = true; }
  ~DrawingMark() { g_drawing = false; }
  DrawingMark(const DrawingMark&) = delete;
  DrawingMark& operator=(const DrawingMark&) = delete;
};

}  // namespace

namespace hostapp {

bool OpenDocumentView(BaseDocument* doc) {
  BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
  if (!view) return false;
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  view->GetFrame(&left, &top, &right, &bottom);
  if (right <= left || bottom <= top) {
    const RenderData* renderData = doc->GetActiveRenderData();
    const BaseContainer settings = renderData ? *renderData->GetDataInstance() : BaseContainer();
    view->SetFrame(0, 0, std::max(1, static_cast<Int32>(settings.GetFloat(RDATA_XRES, 800.0))),
                   std::max(1, static_cast<Int32>(settings.GetFloat(RDATA_YRES, 600.0))));
  }
  view->SetViewOpen(true);
  EventAdd();
  return true;
}

bool RedrawOpenView(BaseDocument* doc) {
  if (!GeIsMainThread() || g_drawing) return false;
  BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
  if (!view || !view->IsViewOpen(doc)) return false;
  const DrawingMark drawing;
  hosttest::ClearViewDrawCalls(view);
  host_gui::StartViewPicture(view, doc);
  BaseDrawHelp help(view, doc);
  DrawSceneHooks(doc, view, &help, kBackgroundPass);
  DrawObjects(doc->GetFirstObject(), true, view, &help);
  DrawSceneHooks(doc, view, &help, kScenePass);
  return true;
}

}  // namespace hostapp

void host_gui::AnswerDrawViews(Int32 flags) {
  if (!GeIsMainThread() || g_drawing) return;
  BaseDocument* doc = GetActiveDocument();
  const BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
  if (!view || !view->IsViewOpen(doc)) return;
  if (flags & kDrawViewsCameraMove) host_evaluation::ExecuteCameraPasses(doc);
  hostapp::RedrawOpenView(doc);
}
