// The shader network editor's histogram panel: how it counts a picture in each mode, marks
// and lists samples, draws its graph, samples the node fed into the histogram port on its
// threads, and stops them when the node, the size or the plug-in goes.
#include "ShaderEditorFixture.h"

#include <atomic>

#include "host_testing_gui.h"
#include "plugin/networkeditor/OstrelHistogram.h"
#include "plugin/networkeditor/OstrelHistogramGui.h"

namespace shader_editor_test {
namespace {

// A host shader whose colour is the point it is asked for: (u, v, 0).
constexpr Int32 kUvShaderId = 1999651;
struct UvShader : ShaderData {
  static NodeData* Alloc() { return NewObjClear<UvShader>(); }
  // Red carries u, green carries v and blue stays 0, so a count in mode R shows how the columns
  // were sampled and one in mode G how the rows were.
  Vector Output(BaseShader*, ChannelData* cd) override { return Vector(cd->p.x, cd->p.y, 0.0); }
};

// Tests count pictures in one of two ways. Count() hands a ready bitmap to the graph and counts it
// on the spot. The sampling tests feed a node into the histogram port, show the histogram and wait
// for the threads. Opening the editor in SetUp() samples nothing yet, as the histogram starts
// hidden.
class HistogramPanel : public ShaderEditorTest {
protected:
  void SetUp() override {
    ShaderEditorTest::SetUp();
    RegisterShaderPlugin(kUvShaderId, String("UV"), 0, &UvShader::Alloc, String(), 0);
    editor = OpenEditor();
    gui = &editor->GetHistogramGui();
  }
  // Asks for the editor that still exists rather than using the editor field, which dangles once a
  // test has ended the plug-in. Sampling stops before the base class resets the dialogs and tears
  // the plug-in down.
  void TearDown() override {
    if (OstrelShaderNetworkEditor* open = OstrelShaderNetworkEditor::GetExisting()) open->GetHistogramGui().StopThreads();
    ShaderEditorTest::TearDown();
  }
  OstrelHistogram& Graph() { return gui->GetHistogram(); }

  // A 24-bit picture of one colour (components 0..255).
  static HistogramBitmap Picture(Int32 width, Int32 height, Int32 r, Int32 g, Int32 b) {
    HistogramBitmap picture(BaseBitmap::Alloc());
    picture->Init(width, height, 24);
    for (Int32 y = 0; y < height; ++y)
      for (Int32 x = 0; x < width; ++x) picture->SetPixel(x, y, r, g, b);
    return picture;
  }
  // The mode is set first, so that Recompute() counts in it. The picture is moved into the graph,
  // and null stands for no picture. The counts can be read as soon as this returns.
  void Count(HistogramBitmap picture, Int32 mode) {
    Graph().SetMode(mode);
    Graph().TakeImage(std::move(picture));
    Graph().Recompute();
  }
  // A "flat" node of the colour feeding the histogram port.
  GvNode* FlatIntoHistogramPort(const Vector& color) {
    GvNode* flat = AddNode("flat", "flat");
    flat->GetOpContainerInstance()->SetVector(static_cast<Int32>(HashName("flat.color")), color);
    ConnectRoot(flat, SHADER_EDITOR_HISTOGRAM_PORT);
    return flat;
  }
  GvNode* UvIntoHistogramPort() {
    GvNode* uv = OstrelShaderNetwork::CreateGvShaderNode(master, ID_C4D_SHADER_GV_OPERATOR, kUvShaderId, 0, 0, nullptr);
    EXPECT_NE(uv, nullptr);
    ConnectRoot(uv, SHADER_EDITOR_HISTOGRAM_PORT);
    return uv;
  }
  void SetSize(Int32 width, Int32 height) {
    // Starts from the current settings, so that a new size keeps the mode and the markers.
    HistogramSettings settings = gui->GetSettings();
    settings.width = width;
    settings.height = height;
    gui->SetSettings(settings);
  }
  // The user Ctrl-clicks a bin of the graph.
  void CtrlClick(Int32 bin) {
    BaseContainer click(BFM_INPUT);
    click.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
    click.SetInt32(BFM_INPUT_CHANNEL, BFM_INPUT_MOUSELEFT);
    click.SetInt32(BFM_INPUT_QUALIFIER, QCTRL);
    // The message holds dialog coordinates, so PlaceGraph() has to run first. In a 300 wide area
    // bin 3 lies at 40 + 25 + 3 = 68. A bin above 249 gives a point beside the graph.
    click.SetInt32(BFM_INPUT_X, kAreaX + Graph().GetGraphLeft() + bin);
    click.SetInt32(BFM_INPUT_Y, kAreaY + 50);
    BaseContainer result;
    gui->Message(click, result);
  }
  // Asks for the text gadget of all ten possible rows. An id without a gadget is skipped, so the
  // result holds just the rows the list shows, top to bottom.
  std::vector<std::string> SampleRows() const {
    std::vector<std::string> rows;
    for (Int32 i = 0; i < HistogramSettings::kMarkerCount; ++i)
      if (auto text = hosttest::DialogGadget(*gui, HISTOGRAM_GUI_SAMPLE_TEXT + i)) rows.push_back(text->name);
    return rows;
  }
  std::string Text(Int32 id) const { return hosttest::DialogGadget(*gui, id)->value.GetString().GetUtf8(); }
  // Gives the area a size and a place in the dialog. Because the origin is not zero, a click or
  // cursor position taken for a local one would hit another bin.
  void PlaceGraph(Int32 width) {
    hosttest::LayoutUserArea(Graph(), width, 140);
    hosttest::SetUserAreaOrigin(Graph(), kAreaX, kAreaY);
  }

  static constexpr Int32 kAreaX = 40, kAreaY = 70;
  OstrelShaderNetworkEditor* editor = nullptr;
  OstrelHistogramGui* gui = nullptr;
};

TEST_F(HistogramPanel, ValuesFallIntoTheNearestOfTheLevels) {
  // A value is scaled by 249 and rounded: 0.5 gives 124.5 and so bin 125, 0.998 gives 248.5 and so
  // bin 249. Values outside 0..1 go to the end bins, and NaN goes to bin 0.
  const std::pair<Float, Int32> cases[] = {{0.0, 0},   {1.0, 249},  {0.5, 125},         {1.0 / 249.0, 1},
                                           {-0.3, 0},  {7.0, 249},  {0.998, 249},       {std::nan(""), 0}};
  for (const auto& [value, bin] : cases) EXPECT_EQ(OstrelHistogram::BinOf(value), bin) << value;
}

TEST_F(HistogramPanel, EachModeCountsItsChannelOrItsWeightedSum) {
  // Red 255, green 128, blue 0.
  const std::pair<Int32, Int32> cases[] = {{HISTOGRAM_MODE_RGB, 142}, {HISTOGRAM_MODE_R, 249}, {HISTOGRAM_MODE_G, 125},
                                           {HISTOGRAM_MODE_B, 0},     {HISTOGRAM_MODE_LUMINANCE, 148}};
  for (const auto& [mode, bin] : cases) {
    Count(Picture(6, 4, 255, 128, 0), mode);
    // All 6 x 4 pixels have one colour, so one bin holds all 24, and the total and the highest
    // count are 24 too. The total stays 24 from mode to mode because a recount starts from empty
    // bins.
    EXPECT_EQ(Graph().GetCount(bin), 24) << mode;
    EXPECT_EQ(Graph().GetTotal(), 24);
    EXPECT_EQ(Graph().GetMaxCount(), 24);
    EXPECT_FALSE(Graph().IsBusy());
  }
  // No picture: nothing counted.
  Count(nullptr, HISTOGRAM_MODE_R);
  // The graph held 24 pixels from the last mode, so these zeros show that a missing picture clears
  // the old counts.
  EXPECT_EQ(Graph().GetTotal(), 0);
  EXPECT_EQ(Graph().GetMaxCount(), 0);
}

TEST_F(HistogramPanel, AConstantPictureDrawsOneFullBarAndTheGraphCentresInWideAreas) {
  PlaceGraph(300);
  // The 250 bins take one column each, which leaves (300 - 250) / 2 = 25 columns on the left.
  EXPECT_EQ(Graph().GetGraphLeft(), 25);
  Count(Picture(10, 10, 255, 255, 255), HISTOGRAM_MODE_R);
  ASSERT_TRUE(Graph().AddMarker(10));
  hosttest::RedrawUserArea(Graph());
  std::vector<hosttest::UserAreaDrawCall> bars, markers;
  for (const hosttest::UserAreaDrawCall& call : hosttest::UserAreaDrawCalls(Graph())) {
    if (call.kind != hosttest::UserAreaDrawCall::Kind::Rectangle) continue;
    if (call.pen == -1) bars.push_back(call);  // the red pen of mode "R"
    if (call.pen == 1158) markers.push_back(call);
  }
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].x, 25 + 249);
  // The highest bar is 100 rows tall and stands on row 139, the last of the area's 140. The
  // rectangle is given by its corners, so h holds the lower edge here and not a height.
  EXPECT_EQ(bars[0].y, 139 - 100);
  EXPECT_EQ(bars[0].h, 139);
  ASSERT_EQ(markers.size(), 1u);
  // Bin 10 holds no pixel, so the marker is drawn for the bin itself, whatever its count.
  EXPECT_EQ(markers[0].x, 25 + 10);

  // Narrower than the graph: its left part from column 0, the white bar cut off.
  PlaceGraph(200);
  // Centring would give (200 - 250) / 2 = -25, which is held at 0. Columns 0 to 199 remain
  // visible, so the bar of bin 249 falls outside.
  EXPECT_EQ(Graph().GetGraphLeft(), 0);
  hosttest::RedrawUserArea(Graph());
  for (const hosttest::UserAreaDrawCall& call : hosttest::UserAreaDrawCalls(Graph()))
    EXPECT_FALSE(call.kind == hosttest::UserAreaDrawCall::Kind::Rectangle && call.pen == -1) << call.x;
}

TEST_F(HistogramPanel, CtrlClicksMarkTenBinsInOrderAndTheListNumbersItsRows) {
  PlaceGraph(300);
  Count(Picture(4, 1, 255, 255, 255), HISTOGRAM_MODE_R);
  CtrlClick(249);
  CtrlClick(3);
  CtrlClick(249);  // marked already
  CtrlClick(300);  // beside the graph
  // Markers are kept in ascending order whatever the order of the clicks, without duplicates, and
  // free places hold -1 at the end.
  EXPECT_EQ(gui->GetSettings().markers, (std::array<Int32, 10>{3, 249, -1, -1, -1, -1, -1, -1, -1, -1}));
  // A row shows the bin as a level, its count and its share of the total. Bin 3 is 3 / 249 = 0.012
  // and empty; bin 249 holds all 4 pixels.
  EXPECT_EQ(SampleRows(), (std::vector<std::string>{"Sample 1: 0.012 - 0 (0.00%)", "Sample 2: 1.000 - 4 (100.00%)"}));

  // Clears the status line, so that the next check shows that none of the eight clicks filling
  // places three to ten wrote to it.
  StatusSetText(String());
  for (Int32 bin : {10, 20, 30, 40, 50, 60, 70, 80}) CtrlClick(bin);
  EXPECT_EQ(hosttest::StatusText(), "");
  // The eleventh marker is refused: the status line says so and the ten markers stay as they were.
  CtrlClick(90);
  EXPECT_EQ(hosttest::StatusText(), "Maximum number of samples reached");
  EXPECT_EQ(gui->GetSettings().markers, (std::array<Int32, 10>{3, 10, 20, 30, 40, 50, 60, 70, 80, 249}));

  // Removing the fourth leaves the others in order, rows numbered again.
  for (Int32 i = 9; i >= 5; --i) hosttest::PressButton(*gui, HISTOGRAM_GUI_SAMPLE_REMOVE + i);
  // The loop above pressed the buttons from the last row upwards, since the rows below a removed
  // one move up. It left 3, 10, 20, 30 and 40, so index 3 now takes out 30.
  hosttest::PressButton(*gui, HISTOGRAM_GUI_SAMPLE_REMOVE + 3);
  EXPECT_EQ(gui->GetSettings().markers, (std::array<Int32, 10>{3, 10, 20, 40, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(SampleRows(), (std::vector<std::string>{"Sample 1: 0.012 - 0 (0.00%)", "Sample 2: 0.040 - 0 (0.00%)",
                                                    "Sample 3: 0.080 - 0 (0.00%)", "Sample 4: 0.161 - 0 (0.00%)"}));
}

TEST_F(HistogramPanel, TheCursorReadsTheBinAndASampleRowLightsItsMarker) {
  PlaceGraph(300);
  Count(Picture(4, 1, 255, 255, 255), HISTOGRAM_MODE_R);
  BaseContainer cursor(BFM_GETCURSORINFO), result;
  // Ids 3 and 4 carry the cursor's x and y in dialog coordinates. The x is 40 + 25 + 249 = 314,
  // the column of the last bin.
  cursor.SetInt32(3, kAreaX + 25 + 249);
  cursor.SetInt32(4, kAreaY + 10);
  gui->Message(cursor, result);
  EXPECT_EQ(Text(HISTOGRAM_GUI_LEVEL), "Level: 1.000");
  EXPECT_EQ(Text(HISTOGRAM_GUI_COUNT), "Count: 4 (100.00%)");
  EXPECT_EQ(Graph().GetHover(), 249);

  CtrlClick(7);
  hosttest::SetGadgetOrigin(*gui, HISTOGRAM_GUI_SAMPLE_REMOVE, 4, 230);
  hosttest::SetGadgetSize(*gui, HISTOGRAM_GUI_SAMPLE_REMOVE, 20, 10);
  // The button covers rows 230 to 239 and starts at column 4. The cursor at (0, 235) is left of
  // it, so a sample row is found by its height alone.
  cursor.SetInt32(3, 0);
  cursor.SetInt32(4, 235);
  gui->Message(cursor, result);
  // Off the graph there is no level to read, yet the hover is set to the row's marker, bin 7.
  EXPECT_EQ(Text(HISTOGRAM_GUI_LEVEL), "Level: ");
  EXPECT_EQ(Graph().GetHover(), 7);
}

TEST_F(HistogramPanel, SettingsKeepOnlyMarkersThatNameABin) {
  HistogramSettings settings;
  settings.mode = 3;
  // 300 and -5 lie outside 0..249 and are dropped, the second 12 is merged with the first, and the
  // rest is sorted to 0, 12, 249.
  settings.markers = {300, 12, -5, 12, 249, 0, -1, -1, -1, -1};
  editor->SetHistogramSettings(settings);
  EXPECT_EQ(editor->GetHistogramSettings().markers, (std::array<Int32, 10>{0, 12, 249, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(editor->GetHistogramSettings().mode, 3);
  Int32 shown = 0;
  // Reads the mode from the gadget as well: settings handed to the editor must also reach what the
  // panel shows.
  ASSERT_TRUE(gui->GetInt32(HISTOGRAM_GUI_MODE, shown));
  EXPECT_EQ(shown, 3);
}

TEST_F(HistogramPanel, ShowingTheHistogramSamplesTheNodeOfItsPortOverTheTextureSpace) {
  FlatIntoHistogramPort(Vector(1.0, 1.0, 1.0));
  SetSize(40, 30);
  // The panel sits in the attribute panel, shown with the histogram.
  const auto panel = hosttest::DialogGadget(*editor, SHADER_EDITOR_HISTOGRAM_PANEL);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->parent, SHADER_EDITOR_HISTOGRAM_GROUP);
  EXPECT_EQ(hosttest::DialogGadget(*editor, SHADER_EDITOR_HISTOGRAM_GROUP)->parent, NODE_EDITOR_ATTRIBUTES_COLUMN);
  EXPECT_FALSE(hosttest::DialogGadget(*editor, SHADER_EDITOR_HISTOGRAM_GROUP)->visible);
  // Showing the group also starts the sampling, so node and size have to be set before.
  editor->ShowHistogram();
  EXPECT_TRUE(hosttest::DialogGadget(*editor, SHADER_EDITOR_HISTOGRAM_GROUP)->visible);
  // The threads fill the picture, so the counts below are complete only after this wait. 40 x 30
  // samples make 1200.
  gui->WaitForSampling();
  EXPECT_EQ(Graph().GetTotal(), 1200);
  EXPECT_EQ(Graph().GetCount(249), 1200);
  EXPECT_FALSE(Graph().IsBusy());

  // u runs 0..1 over the columns, v over the rows; the eight bands cover every row once.
  GvNode* uv = UvIntoHistogramPort();
  ASSERT_NE(uv, nullptr);
  // Two columns give u = 0 and u = 1, so nine pixels fall into bin 0 and nine into bin 249. Nine
  // rows do not divide evenly among eight bands; a total of 18 alone would not reveal a row missed
  // or done twice, but the count per row further down does.
  SetSize(2, 9);
  Graph().SetMode(HISTOGRAM_MODE_R);
  // Makes the panel sample the node that feeds the port now, in place of the flat one counted
  // above.
  editor->UpdateHistogramShader();
  gui->WaitForSampling();
  EXPECT_EQ(Graph().GetTotal(), 18);
  EXPECT_EQ(Graph().GetCount(0), 9);
  EXPECT_EQ(Graph().GetCount(249), 9);
  Graph().SetMode(HISTOGRAM_MODE_G);
  Graph().Recompute();
  // v = r / 8, quantised to eight bits in the picture the bins are counted from.
  for (Int32 r = 0; r <= 8; ++r) {
    const Int32 byte = static_cast<Int32>(r / 8.0 * 255.0 + 0.5);
    // The byte step can change the bin. For r = 3, v is 0.375 and would give 93.4, bin 93; as byte
    // 96 it gives 96 / 255 * 249 = 93.7, bin 94. Both columns share v, hence 2 per row.
    EXPECT_EQ(Graph().GetCount(OstrelHistogram::BinOf(byte / 255.0)), 2) << r;
  }
}

TEST_F(HistogramPanel, ModeRecountsTheSamePictureAndSizeSamplesAgain) {
  UvIntoHistogramPort();
  SetSize(2, 9);
  editor->ShowHistogram();
  gui->WaitForSampling();
  hosttest::PickValue(*gui, HISTOGRAM_GUI_MODE, GeData(Int32(HISTOGRAM_MODE_G)));
  hosttest::PickValue(*gui, HISTOGRAM_GUI_MODE, GeData(Int32(HISTOGRAM_MODE_R)));
  // Checked without a wait: picking a mode must recount the picture at hand and start no threads.
  EXPECT_FALSE(gui->IsSampling());
  // Counted in the mode picked last, from the same 2 x 9 picture.
  EXPECT_EQ(gui->GetSettings().mode, HISTOGRAM_MODE_R);
  EXPECT_EQ(Graph().GetCount(0), 9);
  EXPECT_EQ(Graph().GetCount(249), 9);

  // A new size samples again; a side below 2 has no UV step and becomes 2.
  hosttest::PickValue(*gui, HISTOGRAM_GUI_WIDTH, GeData(Int32(1)));
  gui->WaitForSampling();
  EXPECT_EQ(gui->GetSettings().width, 2);
  hosttest::PickValue(*gui, HISTOGRAM_GUI_HEIGHT, GeData(Int32(20)));
  gui->WaitForSampling();
  // The width held at 2 and the new height give 2 x 20 = 40 samples, half of them in the column
  // where u is 1.
  EXPECT_EQ(Graph().GetTotal(), 40);
  EXPECT_EQ(Graph().GetCount(249), 20);
}

TEST_F(HistogramPanel, TheGraphIsDrawnRecountedAndReadWhileItsNodeIsSampled) {
  GvNode* flat = FlatIntoHistogramPort(Vector(1.0, 1.0, 1.0));
  PlaceGraph(300);
  SetSize(512, 512);
  editor->ShowHistogram();
  // The user keeps working meanwhile: the graph redraws, the mode changes, the network too.
  Int32 mode = HISTOGRAM_MODE_R;
  // Ends after 200 rounds even if the sampling goes on, and may run no round at all if it is
  // already done. The checks after the loop hold in either case.
  for (Int32 i = 0; i < 200 && gui->IsSampling(); ++i) {
    hosttest::RedrawUserArea(Graph());
    hosttest::PickValue(*gui, HISTOGRAM_GUI_MODE, GeData(mode));
    mode = mode == HISTOGRAM_MODE_R ? HISTOGRAM_MODE_G : HISTOGRAM_MODE_R;
    flat->GetOpContainerInstance()->SetVector(static_cast<Int32>(HashName("flat.color")), Vector(0.0, 0.0, 0.0));
    // No bin can hold more than the total. Reading both while the threads work would break this if
    // a half-finished count were visible.
    EXPECT_LE(Graph().GetMaxCount(), Graph().GetTotal());
  }
  gui->WaitForSampling();
  // The copy sampled was taken when the sampling started: white.
  EXPECT_EQ(Graph().GetTotal(), 512 * 512);
  // White has red and green at full, so the result is the same whichever of the two modes the loop
  // picked last.
  EXPECT_EQ(Graph().GetCount(249), 512 * 512);
}

TEST_F(HistogramPanel, AStopMidRunHandsOverThePartialPicture) {
  FlatIntoHistogramPort(Vector(1.0, 1.0, 1.0));
  // More than four million samples keep the threads busy long enough for the stop to arrive before
  // the last one.
  SetSize(2048, 2048);
  editor->ShowHistogram();
  gui->StopThreads();
  EXPECT_FALSE(gui->IsSampling());
  EXPECT_TRUE(Graph().HasImage());
  // The total counts every pixel of the picture, also those not sampled yet. These are not white,
  // so bin 249 stays below the total.
  EXPECT_EQ(Graph().GetTotal(), 2048 * 2048);
  EXPECT_LT(Graph().GetCount(249), Graph().GetTotal());
  EXPECT_FALSE(Graph().IsBusy());
}

TEST_F(HistogramPanel, ADeletedNodeIsNotSampledAgain) {
  GvNode* flat = FlatIntoHistogramPort(Vector(1.0, 1.0, 1.0));
  SetSize(1024, 1024);
  editor->ShowHistogram();
  ASSERT_TRUE(Graph().AddMarker(249));
  // The user deletes the node while it is sampled; the material's new swatch follows.
  OstrelShaderNetwork::RemoveGvNode(flat);
  Deliver(kShaderNetworkEditorId, SHADER_EDITOR_EVENT_SWATCH, reinterpret_cast<UInt64>(material));
  gui->WaitForSampling();
  // With no node left on the port the picture is dropped, including whatever the interrupted run
  // had produced.
  EXPECT_FALSE(Graph().HasImage());
  EXPECT_EQ(Graph().GetTotal(), 0);
  EXPECT_EQ(Graph().GetCount(249), 0);
  // The sample list is brought up to date through the host's events, so they are delivered before
  // the rows are read. The marker survives, and an empty total reads as 0.00%.
  hostapp::DeliverSpecialEvents();
  EXPECT_EQ(SampleRows(), (std::vector<std::string>{"Sample 1: 1.000 - 0 (0.00%)"}));
}

TEST_F(HistogramPanel, ClosingTheWindowJoinsARunningSamplingAndReopeningSamplesAgain) {
  FlatIntoHistogramPort(Vector(1.0, 1.0, 1.0));
  SetSize(2048, 2048);
  editor->ShowHistogram();
  hosttest::ClickCloseBox(*editor);
  EXPECT_FALSE(gui->IsSampling());
  // The window is closed, so this just stores the size that the reopened window samples with: 8 x
  // 8 = 64.
  SetSize(8, 8);
  editor = OpenEditor();
  gui->WaitForSampling();
  EXPECT_EQ(Graph().GetTotal(), 64);
  EXPECT_EQ(Graph().GetCount(249), 64);
}

TEST_F(HistogramPanel, PluginEndJoinsARunningSampling) {
  FlatIntoHistogramPort(Vector(0.5, 0.5, 0.5));
  SetSize(2048, 2048);
  editor->ShowHistogram();
  // Ending the module has to join the threads before the editor goes. From here on editor and gui
  // dangle, so the test asks for the existing editor instead.
  hosttest::EndModule();
  EXPECT_EQ(OstrelShaderNetworkEditor::GetExisting(), nullptr);
}

}  // namespace
}  // namespace shader_editor_test
