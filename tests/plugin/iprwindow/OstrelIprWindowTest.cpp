/*
 * Calls an OstrelIprWindow's members directly and checks what they leave behind: the camera's
 * matrix and focus distance, the pixel texts, the Picture Viewer frames and the snapshot settings.
 * The fixture puts one camera into a fresh document and selects it through the window's camera
 * table, which is how the handlers find it. Drags, dialog sessions and popup answers are scripted
 * before the call that consumes them. The host doubles and the shared display data outlive a
 * single test, so setup and teardown reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "support/CoreFixture.h"
#include "support/ColorManagerFixture.h"
#include "support/DocFixture.h"
#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_gui.h"
#include "c4d_hosttypes.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "host_testing_hair.h"
#include "host_testing_pictureviewer.h"
#include "host_testing_views.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/HashName.h"

namespace ostrel_ipr_window_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class OstrelIprWindowTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The renderer's own video post first: the generators' inert stand-in for it must not take
    // its id for the rest of the program (later colour-manager tests ask the real one).
    RegisterOstrelRenderer();
    doc_fixture::RegisterTestGenerators();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    // The doubles record redraws, status text and shown frames for the whole process; checks such
    // as "exactly one redraw" need them emptied first.
    hosttest::ResetEvents();
    hosttest::ResetInputStates();
    hosttest::ResetUserInterface();
    host_testing::ResetPictureViewer();
    // With the fake clock a drag's sleeps are added up instead of waited for, and the pan test
    // reads the sum.
    hosttest::SetFakeSleepClock(true);
    window = std::make_unique<OstrelIprWindow>();
    RenderContext::GetSharedDisplayData()->imageArea = window->GetImageArea();
    camera = doc_fixture::AddObject(doc, Ocamera, "Shot");
    // The key 100001 only has to equal cameraValue below. The entry starts with an empty link,
    // which is set once it sits in the table.
    window->cameraEntries[100001] = {doc, BaseLink(), String("Shot"), 0};
    window->cameraEntries[100001].link.SetLink(camera);
    window->cameraValue = 100001;
  }
  void TearDown() override {
    // The shared display data was given a pointer to the window's image area in SetUp, so its
    // outputs are cleared while the window still exists.
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    window.reset();
    hosttest::SetFakeSleepClock(false);
    hosttest::ResetInputStates();
    // The window goes before the document, because its camera entries hold a pointer to the
    // document.
    KillDocument(doc);
    CoreTest::TearDown();
  }
  // The mouse channel is not part of the message; the handlers take it as an argument of their
  // own, which must match the scripted channel.
  static BaseContainer Press(Int32 x, Int32 y) {
    BaseContainer msg(BFM_INPUT);
    msg.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
    msg.SetInt32(BFM_INPUT_X, x);
    msg.SetInt32(BFM_INPUT_Y, y);
    return msg;
  }
  // One drag step to (x, y), then the button is released.
  static void ScriptDragTo(Int32 channel, Int32 x, Int32 y) {
    hosttest::ScriptInputStates(BFM_INPUT_MOUSE, channel, {{1, 0, x, y}});
  }

  BaseDocument* doc = nullptr;
  BaseObject* camera = nullptr;
  std::unique_ptr<OstrelIprWindow> window;
};

TEST_F(OstrelIprWindowTest, PanAndDollyMoveByFixedUnitsPerPixel) {
  const Matrix start = camera->GetMg();
  ScriptDragTo(BFM_INPUT_MOUSEMIDDLE, 110, 50);
  window->PanCamera(Press(100, 50), BFM_INPUT_MOUSEMIDDLE);
  const Vector moved = camera->GetMg().off - start.off;
  EXPECT_NEAR(moved.x, -50.0, 1e-9);  // 10 pixels right: 5 units each against the X axis
  EXPECT_NEAR(moved.y, 0.0, 1e-9);
  // One drag step gives exactly one redraw, with these flags.
  EXPECT_EQ(hosttest::DrawViewsCalls(), std::vector<Int32>{0x30000});
  EXPECT_EQ(hosttest::SleptMilliseconds() >= 33, true);

  camera->SetMg(start);
  // One pixel to the right moves the camera 16 units along Z. The camera was put back to start
  // first, so the pan does not add to the result.
  ScriptDragTo(BFM_INPUT_MOUSERIGHT, 101, 50);
  window->DollyCamera(Press(100, 50), BFM_INPUT_MOUSERIGHT, 0.0f);
  EXPECT_NEAR((camera->GetMg().off - start.off).z, 16.0, 1e-9);
  camera->SetMg(start);
  // The wheel needs no scripted drag: its delta comes in as the last argument and is applied one
  // to one, so -200 gives -200 units.
  window->DollyCamera(Press(0, 0), BFM_INPUT_MOUSEWHEEL, -200.0f);
  EXPECT_NEAR((camera->GetMg().off - start.off).z, -200.0, 1e-9);
}

TEST_F(OstrelIprWindowTest, OrbitTurnsByAHundredthRadianPerPixel) {
  Matrix start = camera->GetMg();
  // At 100 units from the origin the camera has a radius that the second half can check.
  start.off = Vector(0.0, 0.0, -100.0);
  camera->SetMg(start);
  GetWorldContainerInstance()->SetInt32(1027, 3);  // no pivot: turn in place
  ScriptDragTo(BFM_INPUT_MOUSELEFT, 101, 50);
  window->OrbitCamera(Press(100, 50), BFM_INPUT_MOUSELEFT);
  const Matrix turned = camera->GetMg();
  EXPECT_NEAR(turned.off.z, -100.0, 1e-9);
  EXPECT_NEAR(MatrixToHPB(turned).x, MatrixToHPB(start).x - 0.01, 1e-6);
  // Around the world origin the camera keeps its distance.
  GetWorldContainerInstance()->SetInt32(1027, 0);
  // The first drag turned the camera, so it starts again from the saved matrix.
  camera->SetMg(start);
  ScriptDragTo(BFM_INPUT_MOUSELEFT, 110, 50);
  window->OrbitCamera(Press(100, 50), BFM_INPUT_MOUSELEFT);
  const Vector p = camera->GetMg().off;
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 100.0, 1e-6);
  // Ten pixels are 0.1 radian, about 10 units sideways at radius 100. Without this check a camera
  // that never moved would also pass the distance test.
  EXPECT_GT(std::fabs(p.x), 1.0);
  // The world container is shared by the whole process, so later tests must not inherit a pivot
  // mode from here.
  GetWorldContainerInstance()->SetInt32(1027, 0);
}

TEST_F(OstrelIprWindowTest, WithoutACameraNothingMoves) {
  window->cameraValue = 424242;  // no such entry
  ScriptDragTo(BFM_INPUT_MOUSEMIDDLE, 110, 50);
  window->PanCamera(Press(100, 50), BFM_INPUT_MOUSEMIDDLE);
  EXPECT_TRUE(hosttest::DrawViewsCalls().empty());
}

TEST_F(OstrelIprWindowTest, PixelInformationTexts) {
  window->pixelX = 12;
  window->pixelY = 7;
  window->average5x5 = true;
  // The bytes in brackets are value times 255, capped above but not below: 1.2 gives 306 and shows
  // 255, while -0.1 gives -25.5 and is cut to -25.
  window->renderValue[0] = 1.2f;
  window->renderValue[1] = -0.1f;
  window->renderValue[2] = 0.0f;
  window->displayColour[0] = 255;
  window->UpdatePixelInfo();
  EXPECT_EQ(window->pixelTexts[OstrelIprWindow::kPixelCoordinates].GetUtf8(), "12, 7 [5x5]");
  const std::string block = window->pixelTexts[OstrelIprWindow::kPixelValues].GetUtf8();
  EXPECT_NE(block.find("Render: 1.20000 -0.10000 0.00000 (255 -25 0)\n"), std::string::npos) << block;
  EXPECT_NE(block.find("Display: 1.00000 0.00000 0.00000 (255 0 0)\n"), std::string::npos) << block;
  // Luminance 0.36 is one stop over 0.18; 0 gives 0.
  struct Case {
    float grey;
    const char* ev;
  };
  // The value is log2(grey / 0.18): log2(2) is 1 and log2(1) is 0. Black has no finite logarithm,
  // so it needs its own answer. It comes last because the HSV check after the loop reads the texts
  // it leaves.
  for (const Case c : {Case{0.36f, "EV: 1.00000\n"}, Case{0.18f, "EV: 0.00000\n"}, Case{0.0f, "EV: 0.00000\n"}}) {
    window->renderValue[0] = window->renderValue[1] = window->renderValue[2] = c.grey;
    window->UpdatePixelInfo();
    EXPECT_NE(window->pixelTexts[OstrelIprWindow::kPixelValues].GetUtf8().find(c.ev), std::string::npos) << c.grey;
  }
  EXPECT_NE(window->pixelTexts[OstrelIprWindow::kPixelValues].GetUtf8().find("HSV: 0.00000  0.00000  0.00000\n"),
            std::string::npos);
}

TEST_F(OstrelIprWindowTest, PickFocusSetsTheDistanceOverTheUnitScale) {
  IPRImageArea* area = window->GetImageArea();
  // The area is laid out at the image's own size, so a click at (5, 5) falls on pixel (5, 5).
  hosttest::LayoutUserArea(*area, 20, 10);
  area->SetImageSize(20, 10);
  // No depth buffer has been filled yet, so the pick reports that and sets nothing.
  window->PickFocus(5, 5);
  EXPECT_EQ(hosttest::StatusText(), "Z depth could not be read");
  area->SelectBuffer("Z", static_cast<Int32>(HashName("Z")));
  IPRBuffer* depth = area->GetCurrentBuffer();
  depth->type = OX_TYPE_FLOAT;
  depth->Allocate(20, 10);
  // Pixels are stored row by row: x + y * width, here 5 + 5 * 20 = 105.
  static_cast<float*>(depth->pixels.data)[5 + 5 * 20] = 500.0f;
  depth->hasData = true;
  area->unitScale = 2.0;
  // A depth of 500 over a unit scale of 2 gives a focus distance of 250.
  window->PickFocus(5, 5);
  GeData focus;
  camera->GetParameter(DescID(CAMERAOBJECT_TARGETDISTANCE), focus, DESCFLAGS_GET_NONE);
  EXPECT_DOUBLE_EQ(focus.GetFloat(), 250.0);
  // Never the editor camera.
  window->cameraValue = OstrelIprWindow::kDefaultCamera;
  BaseObject* editor = doc->GetActiveBaseDraw()->GetEditorCamera();
  GeData before;
  editor->GetParameter(DescID(CAMERAOBJECT_TARGETDISTANCE), before, DESCFLAGS_GET_NONE);
  // The depth at this pixel is still readable, so only the choice of camera can keep the distance
  // unchanged.
  window->PickFocus(5, 5);
  GeData after;
  editor->GetParameter(DescID(CAMERAOBJECT_TARGETDISTANCE), after, DESCFLAGS_GET_NONE);
  EXPECT_DOUBLE_EQ(after.GetFloat(), before.GetFloat());
}

// ---- snapshots ----
TEST_F(OstrelIprWindowTest, SnapshotReachesThePictureViewerAsSnapshot000) {
  IPRImageArea* area = window->GetImageArea();
  area->SetImageSize(8, 6);
  window->TakeSnapshot();
  window->snapshotNamePattern = String("<index> <camera> <index>");
  // Each <index> in the pattern is replaced, padded to three digits. The counter rises with every
  // snapshot, so this second one is number 001.
  window->TakeSnapshot();
  const auto frames = host_testing::GetShownFrames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].name, "snapshot 000");
  EXPECT_EQ(frames[0].width, 8);
  EXPECT_EQ(frames[1].name, "001 Shot 001");
  EXPECT_EQ(window->snapshotCounter, 2);
  // The region flag without an active region takes the whole picture.
  window->snapshotFromRegion = true;
  window->TakeSnapshot();
  EXPECT_EQ(host_testing::GetShownFrames()[2].width, 8);
  // The bounds are fractions of the picture: half of 8 by 6 pixels gives the 4 by 3 expected
  // below.
  area->region = {true, 0.0f, 0.5f, 0.0f, 0.5f};
  window->TakeSnapshot();
  EXPECT_EQ(host_testing::GetShownFrames()[3].width, 4);
  EXPECT_EQ(host_testing::GetShownFrames()[3].height, 3);
}

TEST_F(OstrelIprWindowTest, SnapshotSettingsAreTakenOnOkOnly) {
  // OK: a name typed, a token from the popup at the cursor, the region switched on.
  hosttest::ScriptModalSession([](GeDialog& dialog) {
    // The text has five characters, so cursor position 5 is its end and the token is appended
    // after the space.
    hosttest::EditText(dialog, 203, String("shot "));
    hosttest::SetCursorPosition(dialog, 203, 5);
    hosttest::PickValue(dialog, 220, GeData(Int32(102)));  // "<camera>"
    hosttest::PickValue(dialog, 201, GeData(true));
    hosttest::PressButton(dialog, 300);
  });
  window->OpenSnapshotSettings();
  EXPECT_EQ(window->snapshotNamePattern.GetUtf8(), "shot <camera>");
  EXPECT_TRUE(window->snapshotFromRegion);

  hosttest::ScriptModalSession([](GeDialog& dialog) {
    hosttest::EditText(dialog, 203, String("other"));
    hosttest::PickValue(dialog, 201, GeData(false));
    // Button 301 leaves the dialog without OK, so both edits must be dropped and the values from
    // the first session stay.
    hosttest::PressButton(dialog, 301);
  });
  window->OpenSnapshotSettings();
  EXPECT_EQ(window->snapshotNamePattern.GetUtf8(), "shot <camera>");
  EXPECT_TRUE(window->snapshotFromRegion);

  // The snapshot button's popup opens the same settings.
  hosttest::ScriptPopupAnswer(101);
  // Both the popup answer and the dialog session must be scripted before the menu is shown, since
  // the one call runs through both.
  hosttest::ScriptModalSession([](GeDialog& dialog) {
    hosttest::PickValue(dialog, 201, GeData(false));
    hosttest::PressButton(dialog, 300);
  });
  window->ShowSnapshotMenu();
  EXPECT_FALSE(window->snapshotFromRegion);
  hosttest::ResetDialogs();
}

TEST_F(OstrelIprWindowTest, SnapshotTokens) {
  std::map<std::string, std::string> tokens;
  camera->SetParameter(DescID(CAMERA_FOCUS), GeData(36.0), DESCFLAGS_SET_NONE);
  // The same map is passed to each call, so a token must be overwritten even when its new value is
  // empty, as <fov> shows further down.
  window->BuildSnapshotTokens(tokens);
  EXPECT_EQ(tokens["<index>"], "000");
  EXPECT_EQ(tokens["<focal_length>"], "36");
  EXPECT_EQ(tokens["<camera>"], "Shot");
  EXPECT_EQ(tokens["<aov>"], "beauty");
  // A whole focal length is written without decimals, any other with two: 36 gives "36", 35.5
  // gives "35.50".
  camera->SetParameter(DescID(CAMERA_FOCUS), GeData(35.5), DESCFLAGS_SET_NONE);
  window->BuildSnapshotTokens(tokens);
  EXPECT_EQ(tokens["<focal_length>"], "35.50");
  // A focal length of 0 gives the limit, 180 degrees; without an aperture no angle.
  camera->SetParameter(DescID(CAMERA_FOCUS), GeData(0.0), DESCFLAGS_SET_NONE);
  window->BuildSnapshotTokens(tokens);
  EXPECT_EQ(tokens["<fov>"], "180.00");
  EXPECT_EQ(tokens["<focal_length>"], "0");
  camera->SetParameter(DescID(CAMERAOBJECT_APERTURE), GeData(0.0), DESCFLAGS_SET_NONE);
  window->BuildSnapshotTokens(tokens);
  EXPECT_EQ(tokens["<fov>"], "");
  camera->SetParameter(DescID(CAMERA_FOCUS), GeData(35.5), DESCFLAGS_SET_NONE);
  EXPECT_EQ(tokens["<timecode>"], "00:00:00:00");
  EXPECT_EQ(tokens["<device>"], "CPU");
  // rfind from position 0 can only match at the start, so this tests the prefix and leaves the
  // release number open.
  EXPECT_EQ(tokens["<version>"].rfind("C4D R", 0), 0u);
  // A listed camera that is gone names no camera.
  window->cameraEntries.clear();
  // cameraValue still holds 100001, but the table no longer has that entry, so the lookup fails.
  window->BuildSnapshotTokens(tokens);
  EXPECT_EQ(tokens["<camera>"], "unknown");
  EXPECT_EQ(tokens["<fov>"], "");
}

}  // namespace

}  // namespace ostrel_ipr_window_test
