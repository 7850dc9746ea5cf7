// The renderer light in the viewport: display scale, shapes per type, handles and drags,
// the hidden preview light and the aiming at a target.
#include "SceneObjectsFixture.h"

#include <cmath>

#include "plugin/objects/OstrelLight.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/ids/PluginIds.h"

namespace light_drawing_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Kind = hosttest::ViewDrawCall::Kind;

// Hashes a full "entry.parameter" name into the id under which the light's container holds that
// setting, so the tests need no numeric ids.
Int32 P(const char* name) { return ParamIdHash(name); }

// Drives a light through the host's recorded viewport calls: a test changes the settings
// container, draws, and then looks at the calls, the handles or the preview. Many expected numbers
// rest on the start state from SetUp, where the camera stands 150 away and the display scale is
// therefore 0.5.
class LightDrawingTest : public SceneObjectsTest {
protected:
  // The base class goes first because the document, and with it the view, must exist before the
  // camera can be placed.
  void SetUp() override {
    SceneObjectsTest::SetUp();
    view = doc->GetActiveBaseDraw();
    hosttest::ClearViewDrawCalls(view);
    PlaceCamera(150.0);
  }
  // The camera moves straight back along Z, so the given distance is the distance to the light
  // only while the light stands at the origin.
  void PlaceCamera(Float distance) { view->GetEditorCamera()->SetMg(MatrixMove(Vector(0, 0, -distance))); }
  BaseObject* AddLight(Int32 type) {
    BaseObject* light = Add(kOstrelLightObjectId);
    light->GetDataInstance()->SetInt32(OSTREL_LIGHT_TYPE, type);
    return light;
  }
  // Clearing first keeps an earlier pass out of the counts. The list comes back by value, so a
  // kept result survives the next call.
  std::vector<hosttest::ViewDrawCall> Draw(BaseObject* light, DRAWPASS pass = DRAWPASS_OBJECT) {
    hosttest::ClearViewDrawCalls(view);
    hosttest::DrawObjectPass(light, pass, view);
    return hosttest::ViewDrawCalls(view);
  }
  // Read this after a Draw: a moved camera is expected to show in the scale once the light has
  // been drawn again.
  static Float Scale(BaseObject* light) { return light->GetNodeData<OstrelLight>()->GetDisplayScale(); }
  static size_t Count(const std::vector<hosttest::ViewDrawCall>& calls, Kind kind) {
    size_t n = 0;
    for (const auto& call : calls) n += call.kind == kind;
    return n;
  }
  // The data is marked dirty before the light is asked, since the tests change settings behind its
  // back. The returned object belongs to the caller, who frees it.
  BaseObject* Preview(BaseObject* light) {
    light->SetDirty(DIRTYFLAGS_DATA);
    return light->GetNodeData<OstrelLight>()->GetVirtualObjects(light, nullptr);
  }
  // For tests that want only the side effect: building the preview is also the moment when a light
  // turns towards its target.
  void DropPreview(BaseObject* light) {
    BaseObject* preview = Preview(light);
    BaseObject::Free(preview);
  }
  static GeData Param(BaseObject* op, Int32 id) {
    GeData value;
    op->GetParameter(DescID(id), value);
    return value;
  }

  BaseDraw* view = nullptr;
};

TEST_F(LightDrawingTest, TheDisplayScaleFollowsTheCameraDistance) {
  BaseObject* light = AddLight(EntryIds::kPointLight);
  light->GetDataInstance()->SetFloat(P("point_light.radius"), 40.0);
  // The scale is the distance divided by 300 and held between 0.001 and 1. So 150 gives 0.5, 0.1
  // would give 0.00033 and is raised to 0.001, and 1000 would give 3.33 and is cut to 1.
  const struct {
    Float distance, scale;
  } cases[] = {{150.0, 0.5}, {1.0, 1.0 / 300.0}, {0.1, 0.001}, {300.0, 1.0}, {1000.0, 1.0}};
  for (const auto& c : cases) {
    PlaceCamera(c.distance);
    Draw(light);
    EXPECT_NEAR(Scale(light), c.scale, 1e-12) << c.distance;
  }
  // With the light itself as the camera there is no useful distance to measure, so the full scale
  // is expected instead of the lower bound.
  view->SetSceneCamera(light);
  Draw(light);
  EXPECT_DOUBLE_EQ(Scale(light), 1.0);  // looking through the light
  view->SetSceneCamera(nullptr);

  // The loop left the camera at 1000. The numbers below need the scale of 0.5 again.
  PlaceCamera(150.0);
  const auto calls = Draw(light);
  ASSERT_EQ(Count(calls, Kind::Line), 12u);
  EXPECT_EQ(calls[0].worldPoints[0], Vector(0, -10, 0));  // star arms of 20 x 0.5
  EXPECT_EQ(calls[0].flags, NOCLIP_D);
  // The circles follow the twelve star lines, which is why the first one is found at index 12.
  ASSERT_EQ(Count(calls, Kind::Circle), 3u);
  EXPECT_EQ(calls[12].pen, Vector(0.7, 0.7, 0.7));
  EXPECT_DOUBLE_EQ(calls[12].circle.v1.x, 40.0);  // the radius is not scaled
  // The circle keeps the full 40, while the handle stands at 20, which is 40 x 0.5.
  EXPECT_EQ(hosttest::GetObjectHandle(light, 0).position, Vector(20, 0, 0));
}

TEST_F(LightDrawingTest, ShapesPerType) {
  // The sums follow the drawing order: a leading 12 is the star also seen on the point light, and
  // the parts after it belong to the type. On the quad light, for instance, the four edges take
  // indices 12 to 15.
  const struct {
    Int32 type;
    size_t lines, circles;
  } cases[] = {
      {EntryIds::kDistantLight, 13, 0},     {EntryIds::kQuadLight, 12 + 4 + 1 + 4, 0}, {EntryIds::kDiskLight, 12 + 1 + 4, 1},
      {EntryIds::kCylinderLight, 12 + 8, 2}, {EntryIds::kPhotometricLight, 6 + 12 + 3, 3}, {EntryIds::kSkydomeLight, 110 + 100, 0},
      {EntryIds::kLightPortal, 5, 0},       {EntryIds::kMeshLight, 0, 0},
  };
  for (const auto& c : cases) {
    BaseObject* light = AddLight(c.type);
    const auto calls = Draw(light);
    EXPECT_EQ(Count(calls, Kind::Line), c.lines) << LightEntryName(c.type);
    EXPECT_EQ(Count(calls, Kind::Circle), c.circles) << LightEntryName(c.type);
  }
  // A distant light's arrow is the display length times the scale.
  BaseObject* distant = AddLight(EntryIds::kDistantLight);
  // The default length of 500 at scale 0.5 gives 250. The arrow is drawn last, hence back().
  EXPECT_EQ(Draw(distant).back().worldPoints[1], Vector(0, 0, 250));
  // A quad with roundness 1 has vanishing edges and corner arcs through the edge midpoints.
  BaseObject* quad = AddLight(EntryIds::kQuadLight);
  quad->GetDataInstance()->SetFloat(P("quad_light.roundness"), 1.0);
  const auto rounded = Draw(quad);
  // The 28 extra lines are four corner arcs of seven segments each. They come after the star and
  // the edges, so the first arc covers indices 16 to 22.
  EXPECT_EQ(Count(rounded, Kind::Line), 12u + 4 + 28 + 1 + 4);
  EXPECT_EQ(rounded[12].worldPoints[0], rounded[12].worldPoints[1]);
  EXPECT_NEAR(rounded[16].worldPoints[0].x, 100.0, 1e-9);  // first arc starts at (hw, 0)
  EXPECT_NEAR(rounded[22].worldPoints[1].y, 100.0, 1e-9);  // and ends at (0, hh)
}

TEST_F(LightDrawingTest, SpotConesAndHiddenLights) {
  BaseObject* spot = AddLight(EntryIds::kSpotLight);
  BaseContainer* bc = spot->GetDataInstance();
  // Angles are radians here. Aspect ratio 1 and zero radii keep the cone round and starting from a
  // point, so its width depends on the angle alone.
  bc->SetFloat(P("spot_light.cone_angle"), 1.0);
  bc->SetFloat(P("spot_light.penumbra_angle"), 0.2);
  bc->SetFloat(P("spot_light.aspect_ratio"), 1.0);
  bc->SetFloat(P("spot_light.lens_radius"), 0.0);
  bc->SetFloat(P("spot_light.radius"), 0.0);
  auto calls = Draw(spot);
  EXPECT_EQ(Count(calls, Kind::Circle), 2u);  // outer and inner cone
  // The cone angle is the full opening, so half of it, 0.5, gives the slope. At the scaled length
  // of 250 the rim is about 136.6 from the axis.
  const Float t = std::tan(0.5) * 250.0;
  EXPECT_NEAR(calls[13].worldPoints[1].x, t, 1e-9);
  // The inner cone is the cone angle less the penumbra. Here that is 1.0 - 1.5, below zero, so its
  // circle goes and its handle falls back onto the axis.
  bc->SetFloat(P("spot_light.penumbra_angle"), 1.5);
  calls = Draw(spot);
  EXPECT_EQ(Count(calls, Kind::Circle), 1u);  // no inner cone
  EXPECT_DOUBLE_EQ(hosttest::GetObjectHandle(spot, 2).position.x, 0.0);

  view->SetDisplayFilter(DISPLAYFILTER_ALL & ~UInt32(DISPLAYFILTER_LIGHT));
  EXPECT_TRUE(Draw(spot).empty());
  EXPECT_EQ(Count(Draw(spot, DRAWPASS_HANDLES), Kind::Handle), 6u);  // handles are still drawn
  view->SetDisplayFilter(DISPLAYFILTER_ALL);
  // The filter was restored just before, so an empty result can only come from the editor mode.
  spot->SetEditorMode(MODE_OFF);
  EXPECT_TRUE(Draw(spot).empty());
}

TEST_F(LightDrawingTest, HandlesAndDrags) {
  BaseObject* spot = AddLight(EntryIds::kSpotLight);
  Draw(spot);  // scale 0.5
  hosttest::SetHandleUnderMouse(view, 1);
  const auto handles = Draw(spot, DRAWPASS_HANDLES);
  ASSERT_EQ(handles.size(), 6u);
  EXPECT_EQ(handles[4].pen, GetViewColor(VIEWCOLOR_ACTIVEHANDLE));  // index 1, drawn from the last
  // With six handles drawn in descending order, handle i is at position 5 - i, so this entry is
  // handle 5, which the mouse is not over.
  EXPECT_EQ(handles[0].pen, GetViewColor(VIEWCOLOR_HANDLES));
  EXPECT_EQ(handles[0].handleStyle, DRAWHANDLE_BIG);

  BaseObject* distant = AddLight(EntryIds::kDistantLight);
  // Drags divide by the display scale, so the light must be drawn once to have the 0.5 that the
  // next values rely on.
  Draw(distant);
  // 10 / 0.5 is only 20, which is raised to the smallest length of 100.
  hosttest::DragHandle(distant, 0, Vector(0, 0, 10));
  EXPECT_DOUBLE_EQ(distant->GetDataInstance()->GetFloat(OSTREL_LIGHT_DISPLAY_LENGTH), 100.0);
  // 300 / 0.5 is 600, above the minimum, and is stored as it is.
  hosttest::DragHandle(distant, 0, Vector(0, 0, 300));
  EXPECT_DOUBLE_EQ(distant->GetDataInstance()->GetFloat(OSTREL_LIGHT_DISPLAY_LENGTH), 600.0);

  BaseContainer* bc = spot->GetDataInstance();
  // A cone of zero width leaves nothing to divide the dragged height by, so no aspect ratio can be
  // worked out from the handle.
  bc->SetFloat(P("spot_light.cone_angle"), 0.0);
  bc->SetFloat(P("spot_light.aspect_ratio"), 2.0);
  EXPECT_DOUBLE_EQ(hosttest::GetObjectHandle(spot, 3).position.y, 0.0);
  hosttest::DragHandle(spot, 3, Vector(0, 50, 250));
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("spot_light.aspect_ratio")), 2.0);  // ignored at cone 0

  BaseObject* quad = AddLight(EntryIds::kQuadLight);
  // The handle marks half the width measured from the centre, and its sign does not matter: -150
  // gives 2 x 150.
  hosttest::DragHandle(quad, 2, Vector(-150, 0, 0));
  EXPECT_DOUBLE_EQ(quad->GetDataInstance()->GetFloat(P("quad_light.width")), 300.0);
  // This builds on the drag above: the half width is now 150, and 75 is half of that.
  hosttest::DragHandle(quad, 4, Vector(75, 100, 0));
  EXPECT_DOUBLE_EQ(quad->GetDataInstance()->GetFloat(P("quad_light.roundness")), 0.5);

  // A disk squashed to a zero-length axis gives no finite size: the stored radius stays.
  BaseObject* disk = AddLight(EntryIds::kDiskLight);
  disk->SetMg(Matrix(Vector(), Vector(0, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  static_cast<OstrelLight*>(disk->GetNodeData())->SetHandle(disk, 0, Vector(30, 0, 0), HandleInfo());
  EXPECT_DOUBLE_EQ(disk->GetDataInstance()->GetFloat(P("disk_light.custom_radius")), 0.0);
}

TEST_F(LightDrawingTest, ThePreviewLightImitatesTheLight) {
  BaseObject* spot = AddLight(EntryIds::kSpotLight);
  BaseContainer* bc = spot->GetDataInstance();
  bc->SetFloat(P("spot_light.cone_angle"), 1.0);
  bc->SetFloat(P("spot_light.penumbra_angle"), 0.2);
  BaseObject* preview = Preview(spot);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetType(), Olight);
  EXPECT_EQ(Param(preview, 90002).GetInt32(), 1);
  // The preview takes an inner and an outer angle, so the penumbra is subtracted: 1.0 - 0.2 is
  // 0.8, beside the outer 1.0.
  EXPECT_NEAR(Param(preview, 90010).GetFloat(), 0.8, 1e-12);
  EXPECT_DOUBLE_EQ(Param(preview, 90011).GetFloat(), 1.0);
  EXPECT_EQ(Param(preview, 902).GetInt32(), 1);
  BaseTag* tag = preview->GetFirstTag();
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetType(), Tdisplay);
  EXPECT_EQ(tag->GetDataInstance()->GetInt32(1013), 3);
  BaseObject::Free(preview);

  // For a disk, sizeA is the radius and sizeB is not used.
  const struct {
    Int32 type;
    Float sizeA, sizeB;
    Float brightness;
  } cases[] = {
      {EntryIds::kQuadLight, 200, 200, 0.1},
      {EntryIds::kDiskLight, 100, 0, std::sqrt(0.02)},
      {EntryIds::kQuadLight, 0, 200, 0.0},   // no size: dark, not infinite
      {EntryIds::kDiskLight, -5, 0, 0.0},
  };
  for (const auto& c : cases) {
    BaseObject* light = AddLight(c.type);
    BaseContainer* data = light->GetDataInstance();
    const char* entry = LightEntryName(c.type);
    // Intensity 1 and exposure 0 leave the size as what tells the cases apart. The joined string
    // lives until the end of the statement, long enough for the hash.
    data->SetFloat(P((std::string(entry) + ".intensity").c_str()), 1.0);
    data->SetFloat(P((std::string(entry) + ".exposure").c_str()), 0.0);
    if (c.type == EntryIds::kQuadLight) {
      data->SetFloat(P("quad_light.width"), c.sizeA);
      data->SetFloat(P("quad_light.height"), c.sizeB);
    } else {
      data->SetFloat(P("disk_light.custom_radius"), c.sizeA);
    }
    BaseObject* lightPreview = Preview(light);
    ASSERT_NE(lightPreview, nullptr);
    EXPECT_NEAR(Param(lightPreview, 90001).GetFloat(), c.brightness, 1e-12) << entry << " " << c.sizeA;
    // The preview is given the diameter, twice the radius of 100.
    if (c.type == EntryIds::kDiskLight && c.sizeA > 0) { EXPECT_DOUBLE_EQ(Param(lightPreview, 100010).GetFloat(), 200.0); }
    BaseObject::Free(lightPreview);
  }

  // Temperature without multiplying: the colour is the temperature's.
  BaseObject* point = AddLight(EntryIds::kPointLight);
  // Pure green has no red, so the check for red above 0.5 fails if the stored colour reaches the
  // preview.
  point->GetDataInstance()->SetVector(P("point_light.color"), Vector(0, 1, 0));
  point->GetDataInstance()->SetBool(LIGHT_USE_TEMPERATURE, true);
  preview = Preview(point);
  EXPECT_EQ(Param(preview, 90000).GetVector(), GetLightDisplayColor(*point->GetDataInstance(), P("point_light.color")));
  EXPECT_GT(Param(preview, 90000).GetVector().x, 0.5);
  BaseObject::Free(preview);

  // No preview for a light without a photometric file, a skydome, or a hidden preview.
  EXPECT_EQ(Preview(AddLight(EntryIds::kPhotometricLight)), nullptr);
  EXPECT_EQ(Preview(AddLight(EntryIds::kSkydomeLight)), nullptr);
  point->GetDataInstance()->SetBool(OSTREL_LIGHT_PREVIEW, false);
  EXPECT_EQ(Preview(point), nullptr);
  // Each switch is put back before the next one is tried, so every null result has a single cause.
  point->GetDataInstance()->SetBool(OSTREL_LIGHT_PREVIEW, true);
  view->SetParameter(DescID(BASEDRAW_DATA_NOLIGHTPREVIEW), GeData(true));
  EXPECT_EQ(Preview(point), nullptr);
  view->SetParameter(DescID(BASEDRAW_DATA_NOLIGHTPREVIEW), GeData(false));
  view->SetDisplayFilter(DISPLAYFILTER_ALL & ~UInt32(DISPLAYFILTER_LIGHT));
  EXPECT_EQ(Preview(point), nullptr);
  view->SetDisplayFilter(DISPLAYFILTER_ALL);
}

TEST_F(LightDrawingTest, LightsAimAtTheirTarget) {
  BaseObject* target = Add(Onull, "Target");
  target->SetMg(MatrixMove(Vector(100, 0, 0)));
  BaseObject* spot = AddLight(EntryIds::kSpotLight);
  // The scale of 2 is there to show that aiming replaces the directions of the axes but not their
  // lengths.
  spot->SetMg(Matrix(Vector(), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2)));
  spot->GetDataInstance()->SetLink(OSTREL_LIGHT_TARGET, target);
  DropPreview(spot);
  Matrix m = spot->GetMg();
  EXPECT_NEAR(m.v3.x, 2.0, 1e-9);  // Z towards the target, scale kept
  EXPECT_NEAR(m.v2.y, 2.0, 1e-9);  // Y stays up
  EXPECT_NEAR(Dot(m.v1, m.v3), 0.0, 1e-9);

  // A target straight along Y: another reference axis, never a degenerate matrix.
  target->SetMg(MatrixMove(Vector(0, 100, 0)));
  // The identity matrix brings back unit axes. The direction is now exactly Y, and a cross product
  // with Y as the reference would be zero.
  spot->SetMg(Matrix());
  DropPreview(spot);
  m = spot->GetMg();
  EXPECT_NEAR(m.v3.y, 1.0, 1e-9);
  EXPECT_NEAR(m.v1.GetLength(), 1.0, 1e-9);
  EXPECT_NEAR(m.v2.GetLength(), 1.0, 1e-9);

  // A target at the light's own place keeps the matrix.
  const Matrix kept = MatrixMove(Vector(0, 100, 0));
  // Light and target share one position, so there is no direction to normalise. The comparison is
  // exact because nothing may be recalculated.
  spot->SetMg(kept);
  DropPreview(spot);
  EXPECT_EQ(spot->GetMg(), kept);

  // Point lights keep their orientation.
  BaseObject* point = AddLight(EntryIds::kPointLight);
  // The target is 100 away along Y, so there is a real direction that the point light has to
  // ignore.
  point->GetDataInstance()->SetLink(OSTREL_LIGHT_TARGET, target);
  DropPreview(point);
  EXPECT_EQ(point->GetMg(), Matrix());
}

}  // namespace

}  // namespace light_drawing_test
