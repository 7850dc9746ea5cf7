// The procedural object in the started plug-in: defaults, upgrades of older files, the
// reactions to parameter changes, enabling, shape picks, and its preview of a scene file
// written by the core (box without expansion, drawing, display lists, host objects).
#include <thread>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <pugixml.hpp>

#include "ProceduralSceneFiles.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"
#include "c4d_basedraw.h"
#include "c4d_filerequest.h"
#include "c4d_gui.h"
#include "c4d_treeview.h"
#include "c4d_hyperfile.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_registry.h"
#include "host_testing_views.h"
#include "ox_testing_procedural.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/procedural/ProcShapeTreeDialog.h"
#include "plugin/procedural/ProceduralCache.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/maths/Units.h"
#include "plugin/viewport/OstrelViewportDisplay.h"

namespace ostrel_procedural_test {  // this file's helpers and tests, apart from its neighbours'

using namespace procedural_nodes;

namespace {

using Kind = hosttest::ViewDrawCall::Kind;

// The preview cache is shared by the whole process, so it is emptied before and after a test. Many
// tests compare the running count of expansions before and after a change, which tells whether a
// preview was loaded again or answered from what was there.
class OstrelProceduralTest : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test works with a plug-in
    // that did not start.
    ASSERT_TRUE(PluginStarted);
    GetProceduralCache().Clear();
    // The document comes from the base fixture, so the view can be fetched only after the base's
    // SetUp has run.
    view = doc->GetActiveBaseDraw();
  }
  void TearDown() override {
    // Cleared while the base fixture is still up, in the reverse order of SetUp.
    GetProceduralCache().Clear();
    StartedPluginTest::TearDown();
  }

  // The document owns the object once it is inserted, so the tests do not free it. A file name
  // goes through SetByUser so that the object reacts to it. An empty one is not set at all, which
  // leaves the object at its defaults.
  BaseObject* AddProcedural(const std::string& file = {}) {
    BaseObject* op = BaseObject::Alloc(kOstrelProceduralObjectId);
    EXPECT_NE(op, nullptr);
    op->SetName(String("proc"));
    doc->InsertObject(op, nullptr, nullptr);
    if (!file.empty()) SetByUser(op, PROCEDURAL_FILENAME, GeData(Filename(String(file.c_str()))));
    return op;
  }
  // Imitates an edit in the attribute manager: the value is stored first and the message follows,
  // so the object finds the new value when it reacts. Tests that write to the container directly
  // skip that reaction on purpose. The message points to a local id, which is valid only during
  // the call.
  static void SetByUser(BaseObject* op, Int32 id, const GeData& value) {
    op->GetDataInstance()->SetData(id, value);
    const DescID descId(id);
    DescriptionPostSetValue message;
    message.descid = &descId;
    op->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &message);
  }
  // Asks the node directly, with an empty value, so the answer rests on what the object's
  // container holds at that moment.
  static bool Enabled(BaseObject* op, Int32 id) {
    return op->GetNodeData()->GetDEnabling(op, DescID(id), GeData(), DESCFLAGS_ENABLE_NONE, nullptr);
  }
  // Earlier calls are dropped first, so the result belongs to this one pass.
  std::vector<hosttest::ViewDrawCall> Draw(BaseObject* op, bool highlighted = false) {
    hosttest::ClearViewDrawCalls(view);
    hosttest::DrawObjectPass(op, DRAWPASS_OBJECT, view, highlighted);
    return hosttest::ViewDrawCalls(view);
  }
  static size_t CountOf(const std::vector<hosttest::ViewDrawCall>& calls, Kind kind) {
    size_t n = 0;
    for (const auto& call : calls) n += call.kind == kind;
    return n;
  }
  // A procedural of a scene file drawn once with its preview (display mode 3); null when the
  // file cannot be written.
  BaseObject* DrawnWithPreview() {
    // The closing Draw is what loads the preview, so a count of expansions read after this helper
    // already includes that first load.
    const std::string file = folders.Path("scene.osc");
    if (!WriteSceneFile(file)) return nullptr;
    BaseObject* op = AddProcedural(file);
    SetByUser(op, PROCEDURAL_DISPLAY_MODE, GeData(3));
    Draw(op);
    return op;
  }
  // The object written with its container as given, read back at the level.
  BaseObject* ReadAt(Int32 level, const std::function<void(BaseContainer&)>& fill) {
    // The level is handed to Read by the test and not taken from the data, so a file of any age
    // can be imitated with a container written just now. Two objects are needed: one to write, one
    // to read into.
    BaseObject* source = AddProcedural();
    fill(*source->GetDataInstance());
    HyperFile file;
    EXPECT_TRUE(source->Write(&file));
    BaseObject* loaded = AddProcedural();
    HyperFile reading(file.GetBytes());
    EXPECT_TRUE(loaded->Read(&reading, level));
    return loaded;
  }
  // The result is the length of one file unit in centimetres: 100 for metres, 1 for centimetres. A
  // missing parameter is passed on as null.
  static Float UnitCentimeters(BaseObject* op) {
    const GeData* data = op->GetDataInstance()->GetDataPointer(PROCEDURAL_SCENE_UNITS);
    return UnitScaleToCentimeters(
        data ? static_cast<const UnitScaleData*>(data->GetCustomDataType(CUSTOMDATATYPE_UNITSCALE)) : nullptr);
  }

  BaseDraw* view = nullptr;
  TempFolderTree folders;
};

}  // namespace

TEST_F(OstrelProceduralTest, ANewObjectCarriesTheDocumentedDefaults) {
  BaseObject* op = AddProcedural();
  const BaseContainer* bc = op->GetDataInstance();
  EXPECT_EQ(bc->GetInt32(PROCEDURAL_TYPE), 1);
  EXPECT_EQ(bc->GetInt32(PROCEDURAL_DISPLAY_MODE), 0);
  EXPECT_EQ(bc->GetInt32(PROCEDURAL_SEQUENCE_START), 0);
  EXPECT_EQ(bc->GetInt32(PROCEDURAL_SEQUENCE_END), 1000);
  EXPECT_EQ(bc->GetInt32(PROCEDURAL_SEQUENCE_STEP), 1);
  EXPECT_DOUBLE_EQ(bc->GetFloat(PROCEDURAL_OPTIMIZE_TOLERANCE), 1.0);
  EXPECT_EQ(bc->GetInt32(PROCEDURAL_COLOR_MODE), 4);
  EXPECT_EQ(bc->GetVector(PROCEDURAL_COLOR), Vector(0.8, 0.8, 0.8));
  EXPECT_EQ(bc->GetString(PROCEDURAL_MTLX_LOOK).GetUtf8(), "look1");
  EXPECT_TRUE(bc->GetBool(PROCEDURAL_DRAW_BOX));
  EXPECT_EQ(bc->GetInt32(PROCEDURAL_LIGHT_GROUP_MODE), 1);
  // A new object starts with metres as the unit of its scene file.
  EXPECT_DOUBLE_EQ(UnitCentimeters(op), 100.0);
  // The renderer parameters of every procedural entry, whichever type is chosen.
  EXPECT_EQ(bc->GetInt32(ParamIdHash("alembic.end_frame")), 1000);
  EXPECT_TRUE(bc->GetBool(ParamIdHash("usd.viewport_anim")));
}

TEST_F(OstrelProceduralTest, OlderFilesAreUpgradedByLevel) {
  struct Case {
    Int32 oldEnd;
    Int32 end, after;
  };
  // An old end of -1 means no end was set and becomes the default of 1000. A real end of 40 is
  // kept, and the behaviour after the end then differs as well, 1 in place of 0.
  for (const Case& c : {Case{-1, 1000, 0}, Case{40, 40, 1}}) {
    BaseObject* op = ReadAt(1000020, [&](BaseContainer& bc) {
      bc.SetInt32(PROCEDURAL_SEQUENCE_OFFSET, 5);
      // The old end frame is stored under the bare id 233, and the upgrade has to carry it over to
      // PROCEDURAL_SEQUENCE_END.
      bc.SetInt32(233, c.oldEnd);
      bc.SetInt32(PROCEDURAL_OVERRIDE_COUNT, 2);
      bc.SetFilename(PROCEDURAL_FILENAME, Filename(String("shot.####.osc")));
      bc.SetData(ParamIdHash("alembic.objectpath"), GeData(String("/root/geo")));
    });
    const BaseContainer* bc = op->GetDataInstance();
    // The sign of the offset is turned round for old files: 5 is read as -5.
    EXPECT_EQ(bc->GetInt32(PROCEDURAL_SEQUENCE_OFFSET), -5);
    EXPECT_EQ(bc->GetInt32(PROCEDURAL_SEQUENCE_START), 0);
    EXPECT_EQ(bc->GetInt32(PROCEDURAL_SEQUENCE_END), c.end);
    EXPECT_EQ(bc->GetInt32(PROCEDURAL_SEQUENCE_STEP), 1);
    EXPECT_EQ(bc->GetInt32(PROCEDURAL_SEQUENCE_AFTER), c.after);
    // Mode 2 is the one in which the override count is enabled, so the two rows of the old file
    // stay within reach.
    EXPECT_EQ(bc->GetInt32(PROCEDURAL_OPERATOR_MODE), 2);
    // Rows lie 100 ids apart: for row 1 the two switches are 10110 and 10122.
    for (Int32 row : {0, 1}) {
      EXPECT_TRUE(bc->GetBool(10010 + 100 * row));
      EXPECT_TRUE(bc->GetBool(10022 + 100 * row));
    }
    // The old container never set this switch: it follows from the "####" in the file name.
    EXPECT_TRUE(bc->GetBool(PROCEDURAL_USE_SEQUENCE));
    const GeData* path = bc->GetDataPointer(ParamIdHash("alembic.objectpath"));
    ASSERT_NE(path, nullptr);
    // The old file held a single string under this id. It must come back as an array with that
    // string as its one element.
    const auto* array = static_cast<const OstrelArrayData*>(path->GetCustomDataType(kOstrelArrayDataType));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetCount(), 1);
    EXPECT_EQ(array->values[0].GetString().GetUtf8(), "/root/geo");
  }
  // A current file keeps its values.
  BaseObject* current = ReadAt(1000157, [](BaseContainer& bc) { bc.SetInt32(PROCEDURAL_SEQUENCE_OFFSET, 5); });
  // The same value of 5 that becomes -5 at the old level stays as it is here, so the upgrade does
  // not touch newer files.
  EXPECT_EQ(current->GetDataInstance()->GetInt32(PROCEDURAL_SEQUENCE_OFFSET), 5);
}

TEST_F(OstrelProceduralTest, ChoosingAFileReadsItsUnitAndItsFramePattern) {
  // The metadata gives metres per unit: 0.01 makes one unit a centimetre.
  ASSERT_TRUE(WriteSceneFile(folders.Path("cm.osc"), nullptr, "0.01"));
  ASSERT_TRUE(WriteSceneFile(folders.Path("shot.0001.osc")));
  BaseObject* op = AddProcedural(folders.Path("cm.osc"));
  EXPECT_DOUBLE_EQ(UnitCentimeters(op), 1.0);
  EXPECT_FALSE(op->GetDataInstance()->GetBool(PROCEDURAL_USE_SEQUENCE));
  // The pattern itself is no file on disk, only frame 0001 is. The unit changes from 1 back to
  // 100, so the value of the file chosen before does not linger.
  SetByUser(op, PROCEDURAL_FILENAME, GeData(Filename(String(folders.Path("shot.####.osc").c_str()))));
  EXPECT_TRUE(op->GetDataInstance()->GetBool(PROCEDURAL_USE_SEQUENCE));
  EXPECT_DOUBLE_EQ(UnitCentimeters(op), 100.0) << "a file without unit metadata is in metres";
}

TEST_F(OstrelProceduralTest, EnablingFollowsModesAndSwitches) {
  BaseObject* op = AddProcedural();
  BaseContainer* bc = op->GetDataInstance();
  struct Case {
    Int32 displayMode;
    bool optimize;
    Int32 operatorMode;
    Int32 colorMode;
    bool tolerance, optimizeSwitch, overrides, operatorLink, customColor;
  };
  // The tolerance needs both a display mode that allows optimising and the switch itself: mode 0
  // with the switch on is not enough, nor is mode 3 with it off. The operator link goes with
  // operator mode 1, the overrides with 2, the custom colour with colour mode 5.
  const Case cases[] = {
      {0, true, 0, 4, false, false, false, false, false},
      {1, true, 1, 5, false, false, false, true, true},
      {3, false, 2, 4, false, true, true, false, false},
      {3, true, 2, 4, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    // Written straight into the container: enabling is worked out anew when asked, so no message
    // is needed.
    bc->SetInt32(PROCEDURAL_DISPLAY_MODE, c.displayMode);
    bc->SetBool(PROCEDURAL_OPTIMIZE, c.optimize);
    bc->SetInt32(PROCEDURAL_OPERATOR_MODE, c.operatorMode);
    bc->SetInt32(PROCEDURAL_COLOR_MODE, c.colorMode);
    SCOPED_TRACE(c.displayMode);
    EXPECT_EQ(Enabled(op, PROCEDURAL_OPTIMIZE_TOLERANCE), c.tolerance);
    EXPECT_EQ(Enabled(op, PROCEDURAL_OPTIMIZE), c.optimizeSwitch);
    EXPECT_EQ(Enabled(op, PROCEDURAL_OVERRIDE_COUNT), c.overrides);
    EXPECT_EQ(Enabled(op, PROCEDURAL_OPERATOR), c.operatorLink);
    EXPECT_EQ(Enabled(op, PROCEDURAL_COLOR), c.customColor);
  }
  // Override rows: every field but the enable switch follows it.
  bc->SetInt32(PROCEDURAL_OVERRIDE_COUNT, 1);
  // Id 10022 is the enable switch of row 0, and 10001 is a field of the same row. The switch must
  // stay enabled itself, or a row could not be turned on again.
  bc->SetBool(10022, false);
  EXPECT_TRUE(Enabled(op, 10022));
  EXPECT_FALSE(Enabled(op, 10001));
  bc->SetBool(10022, true);
  EXPECT_TRUE(Enabled(op, 10001));
}

TEST_F(OstrelProceduralTest, ARequestForOneParameterDescribesItsOverrideRow) {
  BaseObject* op = AddProcedural();
  op->GetDataInstance()->SetInt32(PROCEDURAL_OVERRIDE_COUNT, 2);
  // The first two ids belong to row 1, the last to row 0.
  for (const Int32 id : {10101, 10122, 10001}) {
    SCOPED_TRACE(id);
    Description description;
    description.SetSingleDescriptionMode(DescID(id));
    ASSERT_TRUE(op->GetDescription(&description, DESCFLAGS_DESC_NONE));
    EXPECT_NE(description.GetParameterI(DescID(id)), nullptr);
    // With one parameter asked for, the description must hold that one and none of its neighbours
    // in the row.
    EXPECT_EQ(description.GetCount(), 1);
  }
}

TEST_F(OstrelProceduralTest, AShapePickWritesOnlyTheSelectionOfAnExistingRow) {
  BaseObject* op = AddProcedural();
  op->GetDataInstance()->SetInt32(PROCEDURAL_OVERRIDE_COUNT, 2);
  // Sends the message by which a picked shape reaches the object. The offset counts from 10001,
  // the selection of row 0, so 100 addresses 10101, the selection of row 1.
  const auto pick = [&](Int32 offset, const char* shape) {
    BaseContainer request;
    request.SetInt32(OSTREL_REQUEST_CODE, kPickShapeRequest);
    request.SetString(OSTREL_REQUEST_ARG1, String(shape));
    request.SetInt32(OSTREL_REQUEST_ARG2, offset);
    op->Message(MSG_OSTREL_REQUEST, &request);
  };
  pick(100, "/world/pipe");
  EXPECT_EQ(op->GetDataInstance()->GetString(10101).GetUtf8(), "/world/pipe");
  // 10001 - 9801 gives id 200, far below the override rows. Without a check of the offset, a pick
  // could overwrite one of the object's own parameters.
  pick(-9801, "/etc/passwd");
  // 10201 would be the selection of row 2, but with a count of 2 the last row is row 1.
  pick(200, "/past/the/rows");
  // 10051 lies between the starts of two rows: an offset has to be a multiple of 100.
  pick(50, "/between/rows");
  EXPECT_TRUE(op->GetDataInstance()->GetFilename(PROCEDURAL_FILENAME).GetString().IsEmpty());
  EXPECT_TRUE(op->GetDataInstance()->GetString(10201).IsEmpty());
  EXPECT_TRUE(op->GetDataInstance()->GetString(10051).IsEmpty());
}

TEST_F(OstrelProceduralTest, AFileWithBoundsMetadataIsBoundedWithoutExpansion) {
  const std::string file = folders.Path("boxed.osc");
  // The bounds give the minimum and then the maximum corner: (-1, 0, -2) and (1, 3, 2). Half their
  // difference is (1, 1.5, 2) and their middle (0, 1.5, 0), in metres.
  ASSERT_TRUE(WriteSceneFile(file, "-1 0 -2 1 3 2"));
  BaseObject* op = AddProcedural(file);
  Vector centre, radius;
  op->GetNodeData<OstrelProcedural>()->GetDimension(op, &centre, &radius);
  EXPECT_EQ(OxTestingProceduralExpansionCount(), 0);
  // The file's metres in the document's centimetres.
  EXPECT_EQ(radius, Vector(100, 150, 200));
  EXPECT_EQ(centre, Vector(0, 150, 0));
  // Display mode 0 with the box: the box only, in the first colour.
  const auto calls = Draw(op);
  EXPECT_EQ(CountOf(calls, Kind::Line), 12u);
  EXPECT_EQ(calls.front().pen, Vector(0, 0, 0));
  // Drawing must not expand the file either, as this mode needs nothing beyond the box.
  EXPECT_EQ(OxTestingProceduralExpansionCount(), 0);
}

TEST_F(OstrelProceduralTest, EveryDisplayModeDrawsThePreview) {
  const std::string file = folders.Path("scene.osc");
  ASSERT_TRUE(WriteSceneFile(file));
  BaseObject* op = AddProcedural(file);
  struct Case {
    Int32 mode;
    size_t lines, polygons, polys, pointArrays;
  };
  // The box in black (12 lines), then the mesh and its instance (one polygon, four wires
  // each), the points (one array) and the curve (two lines; its points as an array).
  const Case cases[] = {
      {1, 12 + 4 * 12, 0, 0, 0}, {2, 12, 0, 0, 4},     {3, 12 + 8 + 2, 0, 0, 1},
      {4, 12 + 8 + 2, 2, 0, 1},  {5, 12 + 8 + 2, 0, 2, 1}, {6, 12 + 2, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetByUser(op, PROCEDURAL_DISPLAY_MODE, GeData(c.mode));
    const auto calls = Draw(op);
    EXPECT_EQ(CountOf(calls, Kind::Polygon), c.polygons);
    EXPECT_EQ(CountOf(calls, Kind::Poly), c.polys);
    // Modes 5 and 6 change the shading state once and put it back, which makes two calls. The
    // other modes just make the closing call with -1, which has to come last so that the state
    // does not leak into later drawing.
    EXPECT_EQ(CountOf(calls, Kind::ShadingState), c.mode >= 5 ? 2u : 1u);
    EXPECT_EQ(calls.back().kind, Kind::ShadingState);
    EXPECT_EQ(calls.back().value, -1);
    // Mode 1 adds four sets of 12 lines to the box, 60 in all. Mode 6 draws the same polygons as
    // mode 5 without their eight wires, which leaves 12 + 2.
    EXPECT_EQ(CountOf(calls, Kind::Line), c.lines);
    EXPECT_EQ(CountOf(calls, Kind::PointArray), c.pointArrays);
    // A closing call belongs to each polygon drawn, whichever of the two kinds it is.
    EXPECT_EQ(CountOf(calls, Kind::EndPolygons), c.polygons + c.polys);
  }
}

TEST_F(OstrelProceduralTest, TheViewportFollowsEditorVisibilityNotRenderVisibility) {
  // A missing file is enough here, because its box is drawn all the same and the test only needs
  // something that can be seen or hidden.
  BaseObject* op = AddProcedural(folders.Path("missing.osc"));
  BaseObject* parent = BaseObject::Alloc(Onull);
  doc->InsertObject(parent, nullptr, nullptr);
  // The object has to leave its place in the hierarchy before it can be inserted under the new
  // parent.
  op->Remove();
  op->InsertUnder(parent);
  const auto listMode = [&] {
    ViewportDisplayList list;
    // Neither expected answer is -1, so a request that nobody answers would be noticed.
    list.drawMode = -1;
    BaseContainer request;
    request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_DISPLAY_DATA);
    request.SetVoid(OSTREL_REQUEST_ARG1, &list);
    request.SetBool(OSTREL_REQUEST_ARG2, false);
    op->Message(MSG_OSTREL_REQUEST, &request);
    return list.drawMode;
  };
  struct Case {
    const char* what;
    MODE render, editor, parentEditor;
    bool shown;
  };
  // An undefined editor mode takes over the parent's, while an explicit one wins against it. The
  // render mode must have no influence on the viewport.
  const Case cases[] = {
      {"visible", MODE_UNDEF, MODE_UNDEF, MODE_UNDEF, true},
      {"hidden from renders only", MODE_OFF, MODE_UNDEF, MODE_UNDEF, true},
      {"hidden in the editor by its parent", MODE_UNDEF, MODE_UNDEF, MODE_OFF, false},
      {"shown in the editor against its parent", MODE_UNDEF, MODE_ON, MODE_OFF, true},
  };
  for (const Case& c : cases) {
    op->SetRenderMode(c.render);
    op->SetEditorMode(c.editor);
    parent->SetEditorMode(c.parentEditor);
    EXPECT_EQ(CountOf(Draw(op), Kind::Line), c.shown ? 12u : 0u) << c.what << ": the box";
    // Display mode 0 is answered with 1 and mode 5, in the test of the display lists, with 6. This
    // leaves 0 free to say that nothing is shown.
    EXPECT_EQ(listMode(), c.shown ? 1 : 0) << c.what << ": the display list";
  }
}

TEST_F(OstrelProceduralTest, ChangesReleaseThePreviewOnlyWhenTheyMust) {
  BaseObject* op = DrawnWithPreview();
  ASSERT_NE(op, nullptr);
  const int loaded = OxTestingProceduralExpansionCount();
  EXPECT_GE(loaded, 1);
  struct Case {
    Int32 id;
    GeData value;
    bool reloads;
  };
  // The cases build on one another. Going from mode 3 to 4 or changing the colour mode keeps the
  // preview. Setting the box switch releases it even though it was already on by default.
  const Case cases[] = {
      {PROCEDURAL_DISPLAY_MODE, GeData(4), false}, {PROCEDURAL_COLOR_MODE, GeData(5), false},
      {PROCEDURAL_DRAW_BOX, GeData(true), true},    {PROCEDURAL_DISPLAY_MODE, GeData(0), true},
      {PROCEDURAL_DISPLAY_MODE, GeData(3), true},
  };
  int expected = loaded;
  for (const Case& c : cases) {
    SetByUser(op, c.id, c.value);
    Draw(op);
    // Going to mode 0 releases the preview, but that mode draws the box alone and loads nothing.
    // The new load is counted with the next case, when mode 3 needs the geometry again.
    if (c.reloads && op->GetDataInstance()->GetInt32(PROCEDURAL_DISPLAY_MODE) != 0) ++expected;
    EXPECT_EQ(OxTestingProceduralExpansionCount(), expected) << c.id;
  }
}

// A loaded preview is answered as it is: a file a script writes into the object's container
// (no parameter message) is looked up only once the preview is released.
TEST_F(OstrelProceduralTest, ALoadedPreviewIsAnsweredWithoutLookingUpItsFile) {
  BaseObject* op = DrawnWithPreview();
  ASSERT_NE(op, nullptr);
  auto* procedural = op->GetNodeData<OstrelProcedural>();
  const ProceduralPreviewOptions options = OstrelProcedural::GetPreviewOptions(op, doc);
  const ProceduralGeometrySnapshot shown = procedural->GetGeometry(doc, op, options);
  ASSERT_NE(shown, nullptr);
  const std::string other = folders.Path("other.osc");
  ASSERT_TRUE(WriteSceneFile(other));
  const int loaded = OxTestingProceduralExpansionCount();
  const GeData file(Filename(String(other.c_str())));
  op->GetDataInstance()->SetData(PROCEDURAL_FILENAME, file);
  // The snapshots are compared by address: the same one must come back, not merely an equal one.
  EXPECT_EQ(procedural->GetGeometry(doc, op, options), shown);
  EXPECT_EQ(OxTestingProceduralExpansionCount(), loaded) << "the loaded preview answers";
  // The container already holds this value, so it is the message and not a difference in the value
  // that releases the preview.
  SetByUser(op, PROCEDURAL_FILENAME, file);
  EXPECT_NE(procedural->GetGeometry(doc, op, options), shown);
  EXPECT_EQ(OxTestingProceduralExpansionCount(), loaded + 1) << "released by the user's change, loaded anew";
}

// Switched off, as the attribute manager sets the host's "Enabled" switch, the object lets its
// preview go; switched on again it loads the preview anew.
TEST_F(OstrelProceduralTest, SwitchingTheObjectOffReleasesThePreview) {
  BaseObject* op = DrawnWithPreview();
  ASSERT_NE(op, nullptr);
  const int loaded = OxTestingProceduralExpansionCount();
  const DescID enabled(ID_BASEOBJECT_GENERATOR_FLAG);
  // SetParameter with the user flag takes the host's own way of changing a parameter, which the
  // SetByUser helper goes round.
  ASSERT_TRUE(op->SetParameter(enabled, GeData(true), DESCFLAGS_SET_USERINTERACTION));
  Draw(op);
  EXPECT_EQ(OxTestingProceduralExpansionCount(), loaded) << "on already: the preview stays";
  // Nothing is drawn between switching off and on, so the extra load counted below can only come
  // from the release.
  ASSERT_TRUE(op->SetParameter(enabled, GeData(false), DESCFLAGS_SET_USERINTERACTION));
  ASSERT_TRUE(op->SetParameter(enabled, GeData(true), DESCFLAGS_SET_USERINTERACTION));
  Draw(op);
  EXPECT_EQ(OxTestingProceduralExpansionCount(), loaded + 1) << "released when switched off, loaded again";
}

TEST_F(OstrelProceduralTest, DisplayListsMergeTheRecordsOfAMode) {
  const std::string file = folders.Path("scene.osc");
  ASSERT_TRUE(WriteSceneFile(file));
  BaseObject* op = AddProcedural(file);
  SetByUser(op, PROCEDURAL_DISPLAY_MODE, GeData(5));
  ViewportDisplayList list;
  // The same list goes through two requests: the first asks without the geometry, the second wants
  // it filled in.
  for (bool fill : {false, true}) {
    BaseContainer request;
    request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_DISPLAY_DATA);
    request.SetVoid(OSTREL_REQUEST_ARG1, &list);
    request.SetBool(OSTREL_REQUEST_ARG2, fill);
    op->Message(MSG_OSTREL_REQUEST, &request);
  }
  EXPECT_EQ(list.drawMode, 6);
  // The box, the points (record mode 2), the curve (3), the meshes' triangles with normals and
  // their lines in black.
  ASSERT_EQ(list.displayData.size(), 5u);
  EXPECT_TRUE(list.displayData[0]->boundingBox);
  // The records have a numbering of their own: 0 for points, 1 for lines, 2 for triangles.
  EXPECT_EQ(list.displayData[1]->drawMode, 0u);
  EXPECT_EQ(list.displayData[2]->drawMode, 1u);
  const ViewportDisplayData& faces = *list.displayData[3];
  EXPECT_EQ(faces.drawMode, 2u);
  // The mesh and its instance are a quad each: 2 * 4 = 8 vertices, and 2 * 2 triangles * 3 = 12
  // indices.
  EXPECT_EQ(faces.vertexCount, 8);
  EXPECT_EQ(faces.indexCount, 12);
  ASSERT_NE(faces.normals, nullptr);
  EXPECT_NEAR(faces.normals[0].GetLength(), 1.0, 1e-6);
  // The first six indices are the mesh's two triangles, so index 6 opens the instance. Its numbers
  // must be shifted by the mesh's 4 vertices once both share one buffer.
  EXPECT_EQ(faces.indices[6], 4u) << "the instance's vertices follow the mesh's";
  // The value stays in the units of the file: 3, not the 300 centimetres it stands for in the
  // document.
  EXPECT_FLOAT_EQ(faces.positions[4].x, 3.0f) << "the instance's matrix is applied";
  const ViewportDisplayData& lines = *list.displayData[4];
  EXPECT_EQ(lines.drawMode, 1u);
  EXPECT_TRUE(lines.useConstantColor);
  // Two quads with four edges each and two indices per edge give 16.
  EXPECT_EQ(lines.indexCount, 16);
  ASSERT_NE(lines.normals, nullptr) << "the lines share the faces' vertices and their normals";
  EXPECT_EQ(lines.normals[4], faces.normals[4]);
}

TEST_F(OstrelProceduralTest, GeneratedGeometryIsScaledByTheUnitRatio) {
  const std::string file = folders.Path("scene.osc");
  ASSERT_TRUE(WriteSceneFile(file, nullptr, "0.01"));
  // The file is in centimetres, the document in metres.
  BaseContainer general = doc->GetDocumentData(DOCUMENTSETTINGS_GENERAL);
  UnitScaleData metres;
  metres.SetUnitScale(1.0, DOCUMENT_UNIT_M);
  general.SetData(DOCUMENT_DOCUNIT, GeData(CUSTOMDATATYPE_UNITSCALE, metres));
  // The settings were fetched as a copy, so the new unit counts only once they are set back.
  doc->SetDocumentData(DOCUMENTSETTINGS_GENERAL, general);
  BaseObject* op = AddProcedural(file);
  OstrelProcedural* data = op->GetNodeData<OstrelProcedural>();
  EXPECT_EQ(data->GetVirtualObjects(op, nullptr), nullptr) << "generate is off";
  op->GetDataInstance()->SetBool(PROCEDURAL_GENERATE_GEOMETRY, true);
  BaseObject* root = data->GetVirtualObjects(op, nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName().GetUtf8(), "proc");
  std::vector<std::string> names;
  for (BaseObject* child = root->GetDown(); child; child = child->GetNext()) names.push_back(child->GetName().GetUtf8());
  // The instance becomes an object of its own, named after the mesh it repeats, which is why that
  // name appears twice. It is the last child.
  EXPECT_EQ(names, (std::vector<std::string>{"/world/mesh", "/world/dots", "a|curve", "/world/mesh"}));
  const auto* copy = static_cast<PointObject*>(root->GetDownLast());
  // One file unit is 0.01 document units, so the instance's offset of 3 becomes 0.03. The points
  // have to be scaled as well as the matrix: a corner at 1 lands at 0.01.
  EXPECT_EQ(copy->GetMl().off, Vector(0.03, 0, 0));
  EXPECT_EQ(copy->GetPointR()[2], Vector(0.01, 0.01, 0));
  // The generated hierarchy was never inserted into a document, so the test has to free it.
  BaseObject::Free(root);
}

TEST_F(OstrelProceduralTest, AMissingFileGivesAnEmptyPreviewAndAUnitBox) {
  BaseObject* op = AddProcedural(folders.Path("missing.osc"));
  SetByUser(op, PROCEDURAL_DISPLAY_MODE, GeData(3));
  const auto calls = Draw(op);
  ASSERT_EQ(CountOf(calls, Kind::Line), 12u);
  for (const auto& call : calls)
    if (call.kind == Kind::Line) {
      // The corners lie at 1 and -1 with no unit scale applied: the object's default of metres
      // would put them at 100.
      for (const Vector& p : call.points) EXPECT_DOUBLE_EQ(std::abs(p.x), 1.0);
    }
}

TEST_F(OstrelProceduralTest, TheSceneHookEmptiesTheCache) {
  const std::string file = folders.Path("scene.osc");
  ASSERT_TRUE(WriteSceneFile(file));
  BaseObject* op = AddProcedural(file);
  SetByUser(op, PROCEDURAL_DISPLAY_MODE, GeData(3));
  Draw(op);
  const int loaded = OxTestingProceduralExpansionCount();
  // The generation number changes when the cache is emptied. The object still has a preview from
  // before, and the draw below shows that it does not go on using it.
  const uint64_t generation = GetProceduralCache().GetGeneration();
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SETACTIVE);
  EXPECT_NE(GetProceduralCache().GetGeneration(), generation);
  Draw(op);
  EXPECT_EQ(OxTestingProceduralExpansionCount(), loaded + 1) << "the cleared preview loads again";
}

TEST_F(OstrelProceduralTest, TheShapeTreeGroupsNodesByTheirPathPrefixes) {
  const std::string file = folders.Path("tree.osc");
  ASSERT_TRUE(WriteSceneFile(file));
  BaseObject* op = AddProcedural(file);
  TreeItem* root = op->GetNodeData<OstrelProcedural>()->GetShapeTree(op);
  ASSERT_NE(root, nullptr);
  std::vector<std::string> top;
  // Both "/" and "|" separate the parts of a name, so "a|curve" gets a parent "a" just as the
  // other shapes get "/world".
  for (TreeItem* item = root->child; item; item = item->next) top.push_back(item->name.GetUtf8());
  EXPECT_EQ(top, (std::vector<std::string>{"/world", "a"}));
  const auto* world = static_cast<ShapeTreeItem*>(root->child);
  // No node of that name is in the file: the item was made from the common prefix, so there is
  // nothing to pick on it.
  EXPECT_FALSE(world->isNode) << "only a parent";
  std::vector<std::string> shapes;
  for (TreeItem* item = world->child; item; item = item->next)
    shapes.push_back(item->name.GetUtf8() + ":" + static_cast<ShapeTreeItem*>(item)->typeName.GetUtf8());
  // The items are in alphabetical order, unlike the generated objects, where the mesh comes first.
  EXPECT_EQ(shapes, (std::vector<std::string>{"/world/copy:ginstance", "/world/dots:points", "/world/mesh:polymesh"}));
  EXPECT_EQ(root->child->next->child->name.GetUtf8(), "a|curve");
}

TEST_F(OstrelProceduralTest, TheShapeDialogsFilterBrowseAndPick) {
  const std::string file = folders.Path("tree.osc");
  ASSERT_TRUE(WriteSceneFile(file));
  BaseObject* op = AddProcedural(file);
  op->GetDataInstance()->SetInt32(PROCEDURAL_OVERRIDE_COUNT, 2);
  // Lists the tree from top to bottom with one space per level, so that a single comparison covers
  // both names and nesting. The root itself is left out.
  const auto names = [](const TreeItem* root) {
    std::vector<std::string> out;
    std::function<void(const TreeItem*, int)> walk = [&](const TreeItem* item, int depth) {
      for (; item; item = item->next) {
        out.push_back(std::string(static_cast<size_t>(depth), ' ') + item->name.GetUtf8());
        walk(item->child, depth + 1);
      }
    };
    walk(root ? root->child : nullptr, 0);
    return out;
  };
  // The browser: a filter keeps matching descendants under their nearest matching ancestor.
  DescriptionCommand browse;
  browse._descId = DescID(PROCEDURAL_SHAPES_BUTTON);
  op->Message(MSG_DESCRIPTION_COMMAND, &browse);
  ProcShapeTreeDialog& browser = GetShapeBrowserDialog();
  ASSERT_TRUE(browser.IsOpen());
  ASSERT_NE(browser.GetTreeGadget(), nullptr);
  EXPECT_EQ(hosttest::TreeViewHeaderText(*browser.GetTreeGadget(), 0), "Name");
  EXPECT_EQ(hosttest::TreeViewHeaderText(*browser.GetTreeGadget(), 1), "Type");
  browser.SetString(ProcShapeTreeDialog::kFilterText, String("DOTS"));
  // Setting the text does not filter by itself. The command stands for the event that the dialog
  // gets when a user types.
  browser.Command(ProcShapeTreeDialog::kFilterText, BaseContainer());
  // The search ignores case. "/world" does not match "dots", so the shape moves up to the top
  // level.
  EXPECT_EQ(names(browser.GetShownTree()), (std::vector<std::string>{"/world/dots"}));
  browser.SetString(ProcShapeTreeDialog::kFilterText, String("WORLD"));
  browser.Command(ProcShapeTreeDialog::kFilterText, BaseContainer());
  EXPECT_EQ(names(browser.GetShownTree()),
            (std::vector<std::string>{"/world", " /world/copy", " /world/dots", " /world/mesh"}));
  browser.Command(ProcShapeTreeDialog::kFilterButton, BaseContainer());
  // Six items: "/world" with its three shapes, and "a" with its curve.
  EXPECT_EQ(names(browser.GetShownTree()).size(), 6u) << "the filter icon shows the whole tree again";
  // Enter while browsing picks nothing.
  BaseContainer enter;
  enter.SetInt32(BFM_INPUT_CHANNEL, KEY_ENTER);
  browser.GetShownTree()->child->selected = true;
  ProcShapeTreeViewFunctions::Get().KeyboardInput(browser.GetShownTree(), &browser, nullptr, enter);
  EXPECT_TRUE(browser.IsOpen());

  // The picker of row 1: Enter on a shape writes the row's selection and closes.
  DescriptionCommand pick;
  // 10124 is the pick button of row 1, 100 above that of row 0.
  pick._descId = DescID(10124);
  op->Message(MSG_DESCRIPTION_COMMAND, &pick);
  ProcShapeTreeDialog& picker = GetShapePickerDialog();
  ASSERT_TRUE(picker.IsOpen());
  EXPECT_TRUE(picker.IsPickMode());
  // The way down is "/world", then its first shape "/world/copy", then the next one.
  TreeItem* dots = picker.GetShownTree()->child->child->next;
  ASSERT_EQ(dots->name.GetUtf8(), "/world/dots");
  BaseContainer down;
  down.SetInt32(BFM_INPUT_CHANNEL, KEY_DOWN);
  ProcShapeTreeViewFunctions::Get().KeyboardInput(picker.GetShownTree(), &picker, nullptr, down);
  EXPECT_TRUE(picker.GetShownTree()->child->selected) << "down from nothing selects the first shape";
  // Cleared so that the wanted shape is the one selected item when Enter arrives.
  picker.GetShownTree()->child->selected = false;
  dots->selected = true;
  ProcShapeTreeViewFunctions::Get().KeyboardInput(picker.GetShownTree(), &picker, nullptr, enter);
  EXPECT_EQ(op->GetDataInstance()->GetString(10101).GetUtf8(), "/world/dots");
  EXPECT_FALSE(picker.IsOpen());
}

TEST_F(OstrelProceduralTest, LooksAreExportedBesideASavedDocumentUnderASafeName) {
  // A pair of dots becomes one underscore and so does a slash: "../../" turns into four of them,
  // and no part of the name can lead to another folder.
  EXPECT_EQ(SafeLookFileName("../../x/y"), "____x_y");
  EXPECT_EQ(SafeLookFileName("a:b\\c"), "a_b_c");
  BaseObject* op = AddProcedural();
  // The object's name gives the file its name, so this one must come out as "__shot" beside the
  // document.
  op->SetName(String("../shot"));
  // An unsaved document: a warning, no export.
  DescriptionCommand exportLooks;
  exportLooks._descId = DescID(PROCEDURAL_MTLX_BUTTON);
  op->Message(MSG_DESCRIPTION_COMMAND, &exportLooks);
  EXPECT_FALSE(std::filesystem::exists(folders.Path("__shot.mtlx")));
  // The folder is what the first attempt lacked. The same message now leads to an export.
  doc->SetDocumentPath(Filename(String(folders.Root().c_str())));
  op->Message(MSG_DESCRIPTION_COMMAND, &exportLooks);
  EXPECT_TRUE(std::filesystem::exists(folders.Path("__shot.mtlx"))) << [] { std::string t; for (const auto& l : hosttest::ConsoleLines()) t += l + "\n"; return t; }();
  pugi::xml_document mtlx;
  ASSERT_TRUE(mtlx.load_file(folders.Path("__shot.mtlx").c_str()));
  EXPECT_STREQ(mtlx.document_element().name(), "materialx");
  EXPECT_TRUE(mtlx.document_element().find_child_by_attribute("look", "name", "look1")) << "the object's look";
  EXPECT_FALSE(doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->GetDataPointer(1051481))
      << "the command's settings live in the document only while it runs";
}

TEST_F(OstrelProceduralTest, TeamRenderAssetsListTheFoldersFilesButNoLinkLeavingThem) {
  const std::string inside = folders.AddFile("assets/tex/wood.png");
  folders.AddFile("assets/tex/deep/bark.png");
  const std::string outside = folders.AddFile("private/secret.txt");
  // Two links with different targets: this one leads out of the chosen folder and must be left
  // out, the next one stays inside and is listed under its own name.
  folders.AddSymlink("assets/tex/escape.txt", outside);
  folders.AddSymlink("assets/tex/alias.png", inside);
  BaseObject* op = AddProcedural();
  BaseContainer* bc = op->GetDataInstance();
  bc->SetFilename(PROCEDURAL_TEAM_RENDER_FOLDERS, Filename(String(folders.Path("assets/tex").c_str())));
  // The root of the file system as a second folder must add nothing: the total of three below
  // would give it away.
  bc->SetFilename(PROCEDURAL_TEAM_RENDER_FOLDERS + 1, Filename(String("/")));
  // Sends the host's request for files with the given flags and returns the paths that the object
  // entered in it.
  const auto collect = [&](Int32 flags) {
    FileListRequest request;
    request.document = doc;
    request.flags = flags;
    op->Message(MSG_COLLECT_FILES, &request);
    std::vector<std::string> files;
    for (const FileListEntry& entry : request.entries) files.push_back(StringToStdString(entry.file.GetString()));
    return files;
  };
  EXPECT_TRUE(collect(0).empty()) << "folders count for Team Render only";
  EXPECT_TRUE(collect(FILELIST_FLAG_TEXTURESONLY | FILELIST_FLAG_NOOWNER).empty()) << "nothing when only textures are asked for";
  const std::vector<std::string> files = collect(FILELIST_FLAG_NOOWNER);
  // Compares the end of the path, since the folder in front differs from run to run. The length is
  // checked first because the unsigned subtraction would wrap round for a shorter path.
  const auto has = [&](const std::string& name) {
    for (const std::string& file : files)
      if (file.size() >= name.size() && file.compare(file.size() - name.size(), name.size(), name) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("wood.png"));
  EXPECT_TRUE(has("bark.png"));
  EXPECT_TRUE(has("alias.png")) << "a link inside the folder stays";
  EXPECT_FALSE(has("escape.txt"));
  EXPECT_EQ(files.size(), 3u);
}

// The host builds caches on a thread of its own while its main thread sends messages and
// draws: the object's state they share is read and written under its lock (checked under
// ThreadSanitizer).
TEST_F(OstrelProceduralTest, CacheBuildingOnAnotherThreadSharesTheObjectsStateSafely) {
  const std::string file = folders.Path("scene.osc");
  ASSERT_TRUE(WriteSceneFile(file));
  BaseObject* op = AddProcedural(file);
  SetByUser(op, PROCEDURAL_DISPLAY_MODE, GeData(3));
  OstrelProcedural* data = op->GetNodeData<OstrelProcedural>();
  // The lambda works on locals of the test by reference, so the thread has to be joined before
  // they go out of scope.
  std::thread cache([&] {
    // A first build takes the path and releases the content, marking the display lists.
    BaseObject* built = data->GetVirtualObjects(op, nullptr);
    // Generating geometry is off by default, so the build may well give null. It takes over the
    // path all the same.
    if (built) BaseObject::Free(built);
  });
  ViewportDisplayList list;
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_DISPLAY_DATA);
  request.SetVoid(OSTREL_REQUEST_ARG1, &list);
  request.SetBool(OSTREL_REQUEST_ARG2, false);
  // Repeated to give the two threads a chance to overlap. The answer of PathChanged is ignored
  // here because it depends on how far the build has come.
  for (int i = 0; i < 20; ++i) {
    op->Message(MSG_OSTREL_REQUEST, &request);
    (void)data->PathChanged(op);
  }
  // From here on the build has finished, so the answer below no longer depends on timing.
  cache.join();
  EXPECT_FALSE(data->PathChanged(op)) << "the build took the object's path";
}

}  // namespace ostrel_procedural_test
