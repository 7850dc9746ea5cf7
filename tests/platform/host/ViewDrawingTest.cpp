// The views' drawing record, settings and the draw-pass and handle-drag helpers.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "hostapp/document_view.h"
#include "hostapp/host.h"
#include "hostapp/view_picture.h"

namespace view_drawing_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kSliderId = 1999301;

// An object with one handle along X at its Float 1000, drawn as a line and a handle.
class Slider : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<Slider>(); }
  DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp* bh) override {
    if (pass != DRAWPASS_OBJECT) return DRAWRESULT_SKIP;
    bd->SetMatrix_Matrix(op, op->GetMg());
    bd->SetPen(bh->IsHighlighted() ? GetViewColor(VIEWCOLOR_ACTIVEBOX) : Vector(0, 1, 0));
    bd->DrawLine(Vector(), Vector(Length(op), 0, 0), NOCLIP_D);
    return DRAWRESULT_OK;
  }
  Int32 GetHandleCount(const BaseObject*) const override { return 1; }
  void GetHandle(BaseObject* op, Int32, HandleInfo& info) override {
    info.position = Vector(Length(op), 0, 0);
    info.direction = Vector(1, 0, 0);
  }
  void SetHandle(BaseObject* op, Int32, Vector p, const HandleInfo&) override {
    op->GetDataInstance()->SetFloat(1000, p.x);
  }
  static Float Length(const BaseObject* op) { return op->GetDataInstance()->GetFloat(1000, 10.0); }
};

// What the host did, in order: the core messages heard, the scene hook's evaluation and
// drawing passes, the sliders drawn (by name and pass).
std::vector<std::string> g_log;

constexpr Int32 kPassHookId = 1999302;
constexpr Int32 kListenerId = 1999303;

class PassHook : public SceneHookData {
public:
  static NodeData* Alloc() { return NewObjClear<PassHook>(); }
  Bool AddToExecution(BaseSceneHook* node, PriorityList* list) override { return list->Add(node, 10100, EXECUTIONFLAGS_NONE); }
  EXECUTIONRESULT Execute(BaseSceneHook*, BaseDocument*, BaseThread*, Int32, EXECUTIONFLAGS flags) override {
    const Int32 camerasOnly = EXECUTIONFLAGS_EXPRESSION | EXECUTIONFLAGS_CACHEBUILDING | EXECUTIONFLAGS_CAMERAONLY;
    g_log.push_back(flags & EXECUTIONFLAGS_CAMERAONLY ? (flags == camerasOnly ? "execute cameras" : "execute cameras?")
                                                      : "execute");
    return EXECUTIONRESULT_OK;
  }
  Bool HandleViewEvent(BaseSceneHook*, BaseDocument* doc, BaseDraw* bd, BaseDrawHelp* bh, BaseThread*, Int32 flags) override {
    g_log.push_back("pass " + std::to_string(flags) + (bd == doc->GetActiveBaseDraw() && bh ? "" : " elsewhere"));
    // The IPR shown in the view asks for a redraw from inside the view's drawing.
    DrawViews(0);
    return true;
  }
};

constexpr Int32 kPictureHookId = 1999304;

// Draws a 2 x 2 texture (red, green over blue, white) twice, over the frame in world space and
// over its top-left 4 x 4 pixels in the screen plane, then a yellow 2D line.
class PictureHook : public SceneHookData {
public:
  static NodeData* Alloc() { return NewObjClear<PictureHook>(); }
  Bool HandleViewEvent(BaseSceneHook*, BaseDocument*, BaseDraw* bd, BaseDrawHelp*, BaseThread*, Int32 flags) override {
    if (!(flags & 0x01)) return true;
    BaseBitmap* texture = BaseBitmap::Alloc();
    texture->Init(2, 2, 24);
    texture->SetPixel(0, 0, 255, 0, 0);
    texture->SetPixel(1, 0, 0, 255, 0);
    texture->SetPixel(0, 1, 0, 0, 255);
    texture->SetPixel(1, 1, 255, 255, 255);
    const Vector uvws[4] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)};
    const Vector frame[4] = {Vector(0, 0, 0), Vector(8, 0, 0), Vector(8, 6, 0), Vector(0, 6, 0)};
    bd->SetMatrix_Matrix(nullptr, Matrix());
    bd->DrawTexture(texture, frame, nullptr, nullptr, uvws, 4, DRAW_ALPHA_NONE, 0);
    bd->SetMatrix_Screen();
    const Vector corner[4] = {Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(0, 4, 0)};
    bd->DrawTexture(texture, corner, nullptr, nullptr, uvws, 4, DRAW_ALPHA_NONE, 0);
    BaseBitmap::Free(texture);
    bd->SetPen(Vector(1, 1, 0));
    bd->DrawLine2D(Vector(5, 5, 0), Vector(7, 5, 0));
    return true;
  }
};

constexpr Int32 kMarksHookId = 1999305;

// Draws handles of three sizes and a circle in the screen plane: a red mini handle at (1, 1), a
// green small one at (4, 1), a blue big one at (11, 4), a yellow circle of radius 2 about (3, 5).
class MarksHook : public SceneHookData {
public:
  static NodeData* Alloc() { return NewObjClear<MarksHook>(); }
  Bool HandleViewEvent(BaseSceneHook*, BaseDocument*, BaseDraw* bd, BaseDrawHelp*, BaseThread*, Int32 flags) override {
    if (!(flags & 0x01)) return true;
    bd->SetMatrix_Screen();
    const struct {
      Vector pen, at;
      DRAWHANDLE style;
    } handles[] = {{Vector(1, 0, 0), Vector(1, 1, 0), DRAWHANDLE_MINI},
                   {Vector(0, 1, 0), Vector(4, 1, 0), DRAWHANDLE_SMALL},
                   {Vector(0, 0, 1), Vector(11, 4, 0), DRAWHANDLE_BIG}};
    for (const auto& handle : handles) {
      bd->SetPen(handle.pen);
      bd->DrawHandle(handle.at, handle.style, 0);
    }
    bd->SetPen(Vector(1, 1, 0));
    bd->DrawCircle(Matrix(Vector(3, 5, 0), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 1)));
    return true;
  }
};

class Listener : public MessageData {
public:
  Bool CoreMessage(Int32 id, const BaseContainer&) override {
    if (id == hostapp::kDocumentChangedEvent) g_log.push_back("changed");
    if (id == hostapp::kDocumentRecalculatedEvent) g_log.push_back("recalculated");
    return true;
  }
};

class LoggedSlider : public Slider {
public:
  static NodeData* Alloc() { return NewObjClear<LoggedSlider>(); }
  DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp* bh) override {
    g_log.push_back(op->GetName().GetUtf8() + (pass == DRAWPASS_HANDLES ? " handles" : "") +
                    (bh && bh->IsHighlighted() ? " highlighted" : ""));
    return Slider::Draw(op, pass, bd, bh);
  }
};

class ViewDrawing : public ::testing::Test {
protected:
  void TearDown() override {
    hosttest::ResetEvents();
    HostTestResetRegistry();
    HostTestResetDocuments();
    g_log.clear();
  }
};

TEST_F(ViewDrawing, RecordsCallsWithMatrixPenAndWorldPoints) {
  BaseDraw view;
  const Matrix m(Vector(10, 0, 0), Vector(2, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  view.SetMatrix_Matrix(nullptr, m);
  view.SetPen(Vector(1, 0, 0));
  view.DrawLine(Vector(1, 0, 0), Vector(0, 1, 0), NOCLIP_D);
  view.DrawCircle(Matrix(Vector(0, 0, 5), Vector(3, 0, 0), Vector(0, 4, 0), Vector(0, 0, 1)));
  view.SetPen(GetViewColor(VIEWCOLOR_ACTIVEHANDLE));
  view.DrawHandle(Vector(1, 1, 1), DRAWHANDLE_BIG, 0);
  const Vector quad[4] = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(1, 1, 0)};
  const Vector colors[4] = {Vector(0.5), Vector(0.5), Vector(0.5), Vector(0.5)};
  view.DrawTexture(nullptr, quad, colors, nullptr, nullptr, 3, DRAW_ALPHA_NONE, DRAW_TEXTUREFLAGS_COLORPROFILE);

  const auto calls = hosttest::ViewDrawCalls(&view);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, hosttest::ViewDrawCall::Kind::Line);
  EXPECT_EQ(calls[0].flags, NOCLIP_D);
  EXPECT_EQ(calls[0].pen, Vector(1, 0, 0));
  EXPECT_EQ(calls[0].worldPoints[0], Vector(12, 0, 0));
  EXPECT_EQ(calls[0].worldPoints[1], Vector(10, 1, 0));
  EXPECT_EQ(calls[1].kind, hosttest::ViewDrawCall::Kind::Circle);
  EXPECT_EQ(calls[1].worldCircle.off, Vector(10, 0, 5));
  EXPECT_EQ(calls[1].worldCircle.v1, Vector(6, 0, 0));
  EXPECT_EQ(calls[2].kind, hosttest::ViewDrawCall::Kind::Handle);
  EXPECT_EQ(calls[2].handleStyle, DRAWHANDLE_BIG);
  EXPECT_EQ(calls[2].pen, Vector(1, 1, 0));
  EXPECT_EQ(calls[3].pointCount, 3);
  EXPECT_EQ(calls[3].points.size(), 3u);
  EXPECT_EQ(calls[3].colors[2], Vector(0.5));
  EXPECT_EQ(calls[3].uvws[0], Vector());
  EXPECT_EQ(calls[3].alphaMode, DRAW_ALPHA_NONE);
  hosttest::ClearViewDrawCalls(&view);
  EXPECT_TRUE(hosttest::ViewDrawCalls(&view).empty());
}

TEST_F(ViewDrawing, SettingsDisplayFilterAndHandleUnderMouse) {
  BaseDraw view;
  GeData value;
  ASSERT_TRUE(view.GetParameter(DescID(BASEDRAW_DATA_SHOWBACKGROUND), value));
  EXPECT_TRUE(value.GetBool());
  ASSERT_TRUE(view.GetParameter(DescID(BASEDRAW_DATA_NOLIGHTPREVIEW), value));
  EXPECT_FALSE(value.GetBool());
  view.SetParameter(DescID(BASEDRAW_DATA_NOLIGHTPREVIEW), GeData(true));
  view.GetParameter(DescID(BASEDRAW_DATA_NOLIGHTPREVIEW), value);
  EXPECT_TRUE(value.GetBool());
  EXPECT_TRUE(view.GetDisplayFilter() & DISPLAYFILTER_LIGHT);
  view.SetDisplayFilter(DISPLAYFILTER_ALL & ~UInt32(DISPLAYFILTER_LIGHT));
  EXPECT_FALSE(view.GetDisplayFilter() & DISPLAYFILTER_LIGHT);

  BaseObject* null = BaseObject::Alloc(Onull);
  EXPECT_EQ(null->GetHighlightHandle(&view), -1);
  hosttest::SetHandleUnderMouse(&view, 2);
  EXPECT_EQ(null->GetHighlightHandle(&view), 2);
  BaseObject::Free(null);
}

TEST_F(ViewDrawing, DrawPassAndHandleDragReachThePlugin) {
  ASSERT_TRUE(RegisterObjectPlugin(kSliderId, String("Slider"), 0, &Slider::Alloc, String(), nullptr, 0));
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* slider = BaseObject::Alloc(kSliderId);
  doc->InsertObject(slider, nullptr, nullptr);
  slider->SetMg(Matrix(Vector(0, 5, 0), Vector(2, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  BaseDraw* view = doc->GetActiveBaseDraw();

  EXPECT_EQ(hosttest::DrawObjectPass(slider, DRAWPASS_HANDLES), DRAWRESULT_SKIP);
  EXPECT_EQ(hosttest::DrawObjectPass(slider, DRAWPASS_OBJECT, nullptr, true), DRAWRESULT_OK);
  auto calls = hosttest::ViewDrawCalls(view);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].pen, GetViewColor(VIEWCOLOR_ACTIVEBOX));
  EXPECT_EQ(calls[0].worldPoints[1], Vector(20, 5, 0));

  // A point off the handle's line lands on it, in object space (the X axis is 2 long).
  ASSERT_TRUE(hosttest::DragHandle(slider, 0, Vector(30, 9, 4)));
  EXPECT_DOUBLE_EQ(slider->GetDataInstance()->GetFloat(1000), 15.0);
  EXPECT_EQ(hosttest::GetObjectHandleCount(slider), 1);
  EXPECT_EQ(hosttest::GetObjectHandle(slider, 0).position, Vector(15, 0, 0));
  BaseDocument::Free(doc);
}

// The open view's redraw, after a change and when a plug-in asks for one: the windows hear of
// the change first, then the redraw evaluates the document and draws the background, the
// objects shown in the editor (the active one highlighted, its handles after it), then the scene, and the
// windows hear that the document was recalculated. A closed view draws nothing, and a redraw
// asked for while one draws is not nested. A camera move's redraw evaluates the cameras alone.
TEST_F(ViewDrawing, AnOpenViewsRedrawEvaluatesThenDrawsInTheHostsOrder) {
  ASSERT_TRUE(RegisterSceneHookPlugin(kPassHookId, String("Passes"), 0, &PassHook::Alloc, 0, 0));
  ASSERT_TRUE(RegisterMessagePlugin(kListenerId, String("Listener"), 0, new Listener()));
  ASSERT_TRUE(RegisterObjectPlugin(kSliderId, String("Slider"), 0, &LoggedSlider::Alloc, String(), nullptr, 0));
  BaseDocument* doc = BaseDocument::Alloc();
  InsertBaseDocument(doc);
  SetActiveDocument(doc);
  const auto slider = [&](const char* name, MODE mode, BaseObject* parent) {
    BaseObject* op = BaseObject::Alloc(kSliderId);
    op->SetName(String(name));
    op->SetEditorMode(mode);
    doc->InsertObject(op, parent, nullptr);
    return op;
  };
  BaseObject* hidden = slider("hidden", MODE_OFF, nullptr);
  slider("follows hidden", MODE_UNDEF, hidden);
  slider("shown under hidden", MODE_ON, hidden);
  BaseObject* shown = slider("shown", MODE_UNDEF, nullptr);
  slider("child", MODE_UNDEF, shown);
  slider("active", MODE_UNDEF, nullptr)->SetBit(BIT_ACTIVE);  // each inserted first: active, shown, hidden
  BaseDraw* view = doc->GetActiveBaseDraw();

  // Closed: evaluated and told of the change, nothing drawn.
  EventAdd();
  hostapp::RunMainLoopStep();
  DrawViews(0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"execute", "changed"}));
  EXPECT_FALSE(hostapp::RedrawOpenView(doc));
  EXPECT_TRUE(hosttest::ViewDrawCalls(view).empty());

  g_log.clear();
  ASSERT_TRUE(hostapp::OpenDocumentView(doc));
  Int32 left = -1, top = -1, right = 0, bottom = 0;
  view->GetFrame(&left, &top, &right, &bottom);
  EXPECT_EQ((std::vector<Int32>{left, top, right, bottom}), (std::vector<Int32>{0, 0, 800, 600}))
      << "sized as the render settings' picture";
  hostapp::RunMainLoopStep();
  const std::vector<std::string> redraw{"pass 16", "active highlighted", "active handles", "shown", "child",
                                        "shown under hidden", "pass 1"};
  std::vector<std::string> expected{"changed", "execute"};
  expected.insert(expected.end(), redraw.begin(), redraw.end());
  expected.push_back("recalculated");
  EXPECT_EQ(g_log, expected);
  EXPECT_EQ(hosttest::ViewDrawCalls(view).size(), 4u) << "one line a slider drawn";

  // A plug-in's redraw draws the view anew, without evaluating the document; the redraw of a
  // camera the user moves (0x10000 among the flags) evaluates the cameras first.
  g_log.clear();
  DrawViews(0x1502);
  EXPECT_EQ(g_log, redraw);
  EXPECT_EQ(hosttest::ViewDrawCalls(view).size(), 4u) << "the record is the last redraw's";
  g_log.clear();
  DrawViews(0x30000);
  expected = {"execute cameras"};
  expected.insert(expected.end(), redraw.begin(), redraw.end());
  EXPECT_EQ(g_log, expected);
  EXPECT_EQ(hostapp::RunMainLoopStep(), 0) << "no change, no message";

  // Closed again: a camera move's redraw neither evaluates nor draws.
  view->SetViewOpen(false);
  g_log.clear();
  DrawViews(0x30000);
  EXPECT_TRUE(g_log.empty());
}

// The view's picture holds what a redraw drew into its screen plane: the texture where its
// corners lie, texel by texel, and the 2D line in its pen; world-space drawing stays out.
TEST_F(ViewDrawing, TheViewsPictureShowsItsScreenPlane) {
  ASSERT_TRUE(RegisterSceneHookPlugin(kPictureHookId, String("Picture"), 0, &PictureHook::Alloc, 0, 0));
  BaseDocument* doc = BaseDocument::Alloc();
  InsertBaseDocument(doc);
  SetActiveDocument(doc);
  BaseDraw* view = doc->GetActiveBaseDraw();
  view->SetFrame(0, 0, 8, 6);
  ASSERT_TRUE(hostapp::OpenDocumentView(doc));
  ASSERT_TRUE(hostapp::RedrawOpenView(doc));
  const hostapp::ViewPicture picture = hostapp::ViewPictureOf(view);
  ASSERT_EQ(picture.width, 8);
  ASSERT_EQ(picture.height, 6);
  std::string shown;
  for (Int32 y = 0; y < 6; ++y) {
    for (Int32 x = 0; x < 8; ++x) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * 8 + x) * 3];
      const auto is = [p](int r, int g, int b) { return p[0] == r && p[1] == g && p[2] == b; };
      shown += is(255, 0, 0) ? 'r' : is(0, 255, 0) ? 'g' : is(0, 0, 255) ? 'b' : is(255, 255, 255) ? 'w'
             : is(255, 255, 0) ? 'y' : is(40, 40, 40) ? '.' : '?';
    }
    shown += '\n';
  }
  EXPECT_EQ(shown, "rrgg....\nrrgg....\nbbww....\nbbww....\n........\n.....yyy\n");
}

// A square of the given half size around the centre, facing the camera (its normal along -Z).
PolygonObject* Square(const char* name, const Vector& centre, Float halfX, Float halfY) {
  PolygonObject* square = PolygonObject::Alloc(4, 1);
  square->SetName(String(name));
  Vector* p = square->GetPointW();
  p[0] = centre + Vector(-halfX, -halfY, 0);
  p[1] = centre + Vector(-halfX, halfY, 0);
  p[2] = centre + Vector(halfX, halfY, 0);
  p[3] = centre + Vector(halfX, -halfY, 0);
  square->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
  return square;
}

// The host picks the object whose polygons its view shows under a point, through the view's
// camera (a 100-pixel frame: a unit at 500 units' distance spans 0.2 pixels): the nearer of two
// squares where both lie, the farther where only it does, an edge within the radius, and
// nothing over the empty background.
TEST_F(ViewDrawing, PickingFindsTheNearestObjectUnderThePoint) {
  BaseDocument* doc = BaseDocument::Alloc();
  InsertBaseDocument(doc);
  BaseObject* camera = BaseObject::Alloc(Ocamera);
  camera->SetRelPos(Vector(0, 0, -500));
  doc->InsertObject(camera, nullptr, nullptr);
  PolygonObject* nearSquare = Square("near", Vector(0, 0, 0), 50, 50);   // pixels 40 to 60 both ways
  PolygonObject* farSquare = Square("far", Vector(125, 0, 500), 175, 50);  // x 45 to 80, y 45 to 55
  doc->InsertObject(farSquare, nullptr, nullptr);
  doc->InsertObject(nearSquare, nullptr, nullptr);
  BaseDraw* view = doc->GetActiveBaseDraw();
  view->SetFrame(0, 0, 100, 100);
  view->SetSceneCamera(camera);
  struct Case {
    Int32 x, y, radius;
    BaseObject* picked;
  };
  const Case cases[] = {
      {50, 50, 1, nearSquare}, {70, 50, 1, farSquare}, {50, 60, 1, nearSquare},
      {50, 61, 1, nullptr},    {50, 60, 0, nullptr},   {10, 10, 1, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickObjectInView(view, doc, c.x, c.y, c.radius), c.picked) << c.x << ", " << c.y << " within " << c.radius;
}

// Handles are squares of pixels in the pen's colour, 1, 3 and 7 pixels a side for the mini,
// small and big styles; a circle is its outline alone.
TEST_F(ViewDrawing, TheViewsPictureShowsHandlesAndCircles) {
  ASSERT_TRUE(RegisterSceneHookPlugin(kMarksHookId, String("Marks"), 0, &MarksHook::Alloc, 0, 0));
  BaseDocument* doc = BaseDocument::Alloc();
  InsertBaseDocument(doc);
  SetActiveDocument(doc);
  BaseDraw* view = doc->GetActiveBaseDraw();
  view->SetFrame(0, 0, 16, 9);
  ASSERT_TRUE(hostapp::OpenDocumentView(doc));
  ASSERT_TRUE(hostapp::RedrawOpenView(doc));
  const hostapp::ViewPicture picture = hostapp::ViewPictureOf(view);
  ASSERT_EQ(picture.width, 16);
  const auto at = [&](Int32 x, Int32 y) {
    const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * 16 + x) * 3];
    return p[0] == 255 && p[1] == 0 && p[2] == 0     ? 'r'
           : p[0] == 0 && p[1] == 255 && p[2] == 0   ? 'g'
           : p[0] == 0 && p[1] == 0 && p[2] == 255   ? 'b'
           : p[0] == 255 && p[1] == 255 && p[2] == 0 ? 'y'
           : p[0] == 40 && p[1] == 40 && p[2] == 40  ? '.'
                                                     : '?';
  };
  std::string rows;
  for (Int32 y = 0; y < 3; ++y) {
    for (Int32 x = 0; x < 16; ++x) rows += at(x, y);
    rows += '\n';
  }
  EXPECT_EQ(rows, "...ggg..........\n.r.ggg..bbbbbbb.\n...ggg..bbbbbbb.\n");
  for (Int32 y = 1; y <= 7; ++y) EXPECT_EQ(at(14, y), 'b') << "the big handle's right column, row " << y;
  EXPECT_EQ(at(15, 4), '.') << "beside it";
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{3, 7}, std::pair{1, 5}, std::pair{3, 3}})
    EXPECT_EQ(at(x, y), 'y') << "the circle at (" << x << ", " << y << ")";
  EXPECT_EQ(at(3, 5), '.') << "the circle's middle";
}

}  // namespace

}  // namespace view_drawing_test
