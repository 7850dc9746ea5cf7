// The renderer volume object: defaults, description and enabling, the file queries (grid
// names, bounds and their cache), viewport drawing and the conversion of older documents.
#include "SceneObjectsFixture.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "c4d_hyperfile.h"
#include "host_testing_views.h"
#include "ox_testing.h"
#include "plugin/objects/OstrelVolume.h"
#include "plugin/objects/VolumeTranslatorUtil.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/maths/Units.h"
#include "support/TempFolderTree.h"

namespace ostrel_volume_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Kind = hosttest::ViewDrawCall::Kind;

// Parameter ids are hashes of the parameter names, so the tests can address entries such as
// "volume.step_size" without a constant for each.
Int32 P(const char* name) { return ParamIdHash(name); }

// The kind is stored as the hash of its name, not as a small number. Older documents held codes
// from 0 to 3, which OldIdsMoveToTheCurrentOnes converts to these values.
const Int32 kVolumeKind = P("volume");
const Int32 kBoxKind = P("box");
const Int32 kSphereKind = P("sphere");

class OstrelVolumeTest : public SceneObjectsTest {
protected:
  void SetUp() override {
    SceneObjectsTest::SetUp();
    // The tests count recorded file queries from zero, so the record must not carry over from the
    // test before.
    OxTestingReset();
    view = doc->GetActiveBaseDraw();
  }

  BaseObject* AddVolume() { return Add(kOstrelVolumeObjectId, "Volume"); }
  static OstrelVolume* Data(BaseObject* op) { return op->GetNodeData<OstrelVolume>(); }
  static BaseContainer* Bc(BaseObject* op) { return op->GetDataInstance(); }

  // The check is EXPECT and not ASSERT because the function returns a value, and ASSERT works only
  // in functions returning void. A failed write is reported, but the test goes on with the path.
  std::string WriteVdb(const std::string& name, std::vector<OxTestingVolumeGrid> grids) {
    const std::string path = folders.Path(name);
    EXPECT_TRUE(OxTestingWriteVolumeFile(path, grids)) << path;
    return path;
  }
  // Two grids of different size: density is in the default grid list and temperature is not, so a
  // test can tell listing a file's grids from asking for their bounds.
  std::string SmokeFile(const std::string& name = "smoke.vdb") {
    OxTestingVolumeGrid density{"density", false, {0, 0, 0}, {0, 1, 2}, 1.0};
    OxTestingVolumeGrid temperature{"temperature", false, {-4, -4, -4}, {4, 4, 4}, 1.0};
    return WriteVdb(name, {density, temperature});
  }
  // Sets the name the way a user would, which makes the object react by listing the grids and
  // switching sequences on. Tests that write the container directly avoid that reaction and have
  // to set the sequence options themselves.
  static void SetFile(BaseObject* op, const std::string& path) {
    SetByUser(op, VOLUME_FILENAME, GeData(Filename(String(path.c_str()))));
  }
  // Kind 2 marks the queries for bounds, while kind 1 marks those that list grid names. Choosing a
  // file causes one of the latter, which would upset the counts if it were not filtered out.
  std::vector<OxTestingVolumeQuery> BoxQueries() const {
    std::vector<OxTestingVolumeQuery> out;
    for (const auto& query : OxTestingVolumeQueries())
      if (query.kind == 2) out.push_back(query);
    return out;
  }
  void SetFrame(Int32 frame) { doc->SetTime(BaseTime(frame, doc->GetFps())); }
  // Clears the recorded calls first, so the result holds this pass alone. The pass's own return
  // value is dropped; a test that needs it calls DrawObjectPass itself.
  std::vector<hosttest::ViewDrawCall> Draw(BaseObject* op, bool highlighted = false) {
    hosttest::ClearViewDrawCalls(view);
    hosttest::DrawObjectPass(op, DRAWPASS_OBJECT, view, highlighted);
    return hosttest::ViewDrawCalls(view);
  }

  BaseDraw* view = nullptr;
  TempFolderTree folders;
};

TEST_F(OstrelVolumeTest, ANewVolumeIsAFileVolumeWithTheDocumentedDefaults) {
  BaseObject* volume = AddVolume();
  const BaseContainer* bc = Bc(volume);
  EXPECT_EQ(bc->GetInt32(VOLUME_KIND), kVolumeKind);
  EXPECT_EQ(bc->GetInt32(VOLUME_SOURCE), 0);
  EXPECT_EQ(bc->GetString(VOLUME_GRIDS), String("density"));
  EXPECT_EQ(bc->GetString(VOLUME_VELOCITY_GRIDS), String("vel.x vel.y vel.z"));
  EXPECT_FALSE(bc->GetBool(VOLUME_USE_SEQUENCE));
  EXPECT_EQ(bc->GetInt32(VOLUME_SEQUENCE_FIRST), 0);
  EXPECT_EQ(bc->GetInt32(VOLUME_SEQUENCE_LAST), 1000);
  EXPECT_EQ(bc->GetInt32(VOLUME_SEQUENCE_STEP), 1);
  EXPECT_EQ(bc->GetFloat(VOLUME_SHAPE_STEP_SIZE), 10.0);
  // Walks the ids as one unbroken range, so the visibility switches up to VOLUME_OPAQUE must stay
  // consecutive. An id added in between with a default of false would fail here.
  for (Int32 id = VOLUME_VISIBLE_CAMERA; id <= VOLUME_OPAQUE; ++id) EXPECT_TRUE(bc->GetBool(id)) << id;
  EXPECT_FALSE(bc->GetBool(VOLUME_MATTE));
  // The type is checked beside the value because reading a missing entry also gives 0. For the
  // solver and the threshold, only the type shows that the default was really stored.
  EXPECT_EQ(bc->GetType(P("volume_implicit.solver")), DA_LONG);
  EXPECT_EQ(bc->GetInt32(P("volume_implicit.solver")), 0);
  EXPECT_EQ(bc->GetType(P("volume_implicit.threshold")), DA_REAL);
  EXPECT_EQ(bc->GetFloat(P("volume_implicit.threshold")), 0.0);
  EXPECT_EQ(bc->GetType(P("volume_implicit.samples")), DA_LONG);
  EXPECT_EQ(bc->GetInt32(P("volume_implicit.samples")), 10);
  EXPECT_EQ(bc->GetString(P("volume_implicit.field_channel")), String("field"));
  const auto* traceSets =
      static_cast<const OstrelArrayData*>(bc->GetCustomDataType(VOLUME_TRACE_SETS, kOstrelArrayDataType));
  ASSERT_NE(traceSets, nullptr);
  // The list is empty but must already know that its elements are strings.
  EXPECT_EQ(traceSets->elementDataType, DA_STRING);
  EXPECT_EQ(traceSets->GetCount(), 0);
  const auto* unit = static_cast<const UnitScaleData*>(bc->GetCustomDataType(VOLUME_FILE_UNITS, CUSTOMDATATYPE_UNITSCALE));
  ASSERT_NE(unit, nullptr);
  // Starting from 0 makes sure that the 1.0 below was written by GetUnitScale.
  Float scale = 0;
  DOCUMENT_UNIT which{};
  unit->GetUnitScale(scale, which);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(which, DOCUMENT_UNIT_M);
  // Entry defaults come from the volumes registry.
  EXPECT_EQ(bc->GetType(P("volume.velocity_scale")), DA_REAL);
}

// The matrix parameter exists in the entry's set and is held back only by the two filters. The
// velocity scale is the counterexample: it shows that the filter does not simply hide everything.
TEST_F(OstrelVolumeTest, TheBoxParametersAreNeitherDescribedNorExportedFromVolumeEntries) {
  C4DOxParamSet* params = GetVolumeTranslatorUtil()->GetEntryParameters("volume");
  ASSERT_NE(params, nullptr);
  const C4DOxParam* matrix = params->GetParam(P("volume.matrix"));
  ASSERT_NE(matrix, nullptr);
  EXPECT_FALSE(GetVolumeTranslatorUtil()->IsParameterExported(matrix));
  EXPECT_FALSE(GetVolumeTranslatorUtil()->IsParameterShown(matrix));
  const C4DOxParam* velocity = params->GetParam(P("volume.velocity_scale"));
  ASSERT_NE(velocity, nullptr);
  EXPECT_TRUE(GetVolumeTranslatorUtil()->IsParameterShown(velocity));
}

TEST_F(OstrelVolumeTest, TheDescriptionFollowsTheKind) {
  BaseObject* volume = AddVolume();
  struct Case {
    Int32 kind;
    bool fileGroupHidden;
    bool stepSizeHidden;
  };
  // The file group and the step size are opposites: a file volume shows the first, box and sphere
  // show the second.
  for (const Case& c : {Case{kVolumeKind, false, true}, Case{kBoxKind, true, false}, Case{kSphereKind, true, false}}) {
    // The kind is written without a message, so the description has to work out what is hidden
    // from the container each time it is built.
    Bc(volume)->SetInt32(VOLUME_KIND, c.kind);
    Description* description = Description::Alloc();
    ASSERT_TRUE(volume->GetDescription(description, DESCFLAGS_DESC_NONE));
    const BaseContainer* group = description->GetParameterI(DescID(VOLUME_FILE_GROUP));
    const BaseContainer* step = description->GetParameterI(DescID(VOLUME_SHAPE_STEP_SIZE));
    ASSERT_TRUE(group && step);
    EXPECT_EQ(group->GetBool(DESC_HIDE), c.fileGroupHidden) << c.kind;
    EXPECT_EQ(step->GetBool(DESC_HIDE), c.stepSizeHidden) << c.kind;
    const BaseContainer cycle = description->GetParameterI(DescID(VOLUME_KIND))->GetContainer(DESC_CYCLE);
    EXPECT_EQ(cycle.GetString(kVolumeKind), String("OpenVDB"));
    EXPECT_EQ(cycle.GetString(kBoxKind), String("Box"));
    EXPECT_EQ(cycle.GetString(kSphereKind), String("Sphere"));
    if (c.kind == kVolumeKind) {
      EXPECT_EQ(description->GetParameterI(DescID(VOLUME_ENTRY_GROUP))->GetString(DESC_NAME), String("Volume"));
    }
    // Every kind shows its trace sets, a list of texts.
    const BaseContainer* traceSets = description->GetParameterI(DescID(VOLUME_TRACE_SETS));
    ASSERT_NE(traceSets, nullptr) << c.kind;
    EXPECT_EQ(traceSets->GetString(DESC_NAME), String("Trace Sets"));
    Description::Free(description);
  }
}

TEST_F(OstrelVolumeTest, EnablingFollowsSourceSequenceAndGridMode) {
  BaseObject* volume = AddVolume();
  struct Case {
    Int32 id;
    Int32 setting;
    GeData on;
    GeData off;
  };
  // Each row names a parameter, the setting that governs it, and the values that enable and
  // disable it. Padding runs against the solver and the field: it is enabled with source 0, they
  // are enabled with source 1.
  const Case cases[] = {
      {P("volume_implicit.solver"), VOLUME_SOURCE, GeData(Int32(1)), GeData(Int32(0))},
      {P("volume_implicit.field"), VOLUME_SOURCE, GeData(Int32(1)), GeData(Int32(0))},
      {VOLUME_PADDING, VOLUME_SOURCE, GeData(Int32(0)), GeData(Int32(1))},
      {VOLUME_SEQUENCE_OFFSET, VOLUME_USE_SEQUENCE, GeData(true), GeData(false)},
      {VOLUME_SEQUENCE_AFTER, VOLUME_USE_SEQUENCE, GeData(true), GeData(false)},
      {VOLUME_GRIDS, VOLUME_GRID_MODE, GeData(Int32(1)), GeData(Int32(0))},
  };
  for (const Case& c : cases) {
    Bc(volume)->SetData(c.setting, c.on);
    EXPECT_TRUE(Enabled(volume, c.id)) << c.id;
    Bc(volume)->SetData(c.setting, c.off);
    EXPECT_FALSE(Enabled(volume, c.id)) << c.id;
  }
  // The loop leaves each setting at the off value of its last row: source 1, no sequence, grid
  // mode 0. The file name must be enabled even then.
  EXPECT_TRUE(Enabled(volume, VOLUME_FILENAME));
}

TEST_F(OstrelVolumeTest, OnlyTheFileKindWithSourceOneIsImplicit) {
  BaseObject* volume = AddVolume();
  // A null object is a valid question with the answer no.
  EXPECT_FALSE(IsImplicitVolume(nullptr));
  EXPECT_FALSE(IsImplicitVolume(volume));
  Bc(volume)->SetInt32(VOLUME_SOURCE, 1);
  EXPECT_TRUE(IsImplicitVolume(volume));
  // The source is still 1 here, so the kind alone turns the answer to false. Even the kind named
  // after the implicit volume does not count as one.
  Bc(volume)->SetInt32(VOLUME_KIND, P("volume_implicit"));
  EXPECT_FALSE(IsImplicitVolume(volume));
}

TEST_F(OstrelVolumeTest, ChoosingAFileListsItsGridsOnAScratchCoreThread) {
  BaseObject* volume = AddVolume();
  // Serves as the baseline for the last check: the arrays made for the query must all be released
  // again.
  const long arraysBefore = OxTestingLiveArrayCount();
  SetFile(volume, SmokeFile());
  // The names are stored as one text, a grid per line, in the order in which the file holds them.
  EXPECT_EQ(Bc(volume)->GetString(VOLUME_FILE_GRIDS), String("density\ntemperature"));
  const auto queries = OxTestingVolumeQueries();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].kind, 1);
  // The query must run on a core thread but without a render session, since choosing a file
  // happens while nothing is being rendered.
  EXPECT_TRUE(queries[0].on_core_thread);
  EXPECT_FALSE(queries[0].session_active);
  EXPECT_EQ(OxTestingLiveArrayCount(), arraysBefore);
}

TEST_F(OstrelVolumeTest, UnreadableOrMissingFilesGiveNoGridsAndACoreError) {
  BaseObject* volume = AddVolume();
  // Two different failures are covered: a file that exists but holds no volume, and a path with no
  // file at all.
  SetFile(volume, folders.AddFile("notes.vdb", "not a volume"));
  EXPECT_EQ(Bc(volume)->GetString(VOLUME_FILE_GRIDS), String());
  SetFile(volume, folders.Path("missing.vdb"));
  EXPECT_EQ(Bc(volume)->GetString(VOLUME_FILE_GRIDS), String());
  // A failed query leaves the caller's list as it was, so callers must not expect it to be
  // emptied.
  std::vector<std::string> names{"kept"};
  GetVolumeFileGrids(folders.Path("missing.vdb"), names);
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST_F(OstrelVolumeTest, APatternWhoseCurrentFrameHasNoFileProbesForTheFirstFrameThatHasOne) {
  BaseObject* volume = AddVolume();
  // Frames 3 and 4 hold different grids, so the result tells which file was read. Frame 20 has
  // none, and the list must come from frame 3, the first that exists.
  WriteVdb("smoke_0003.vdb", {{"density", false, {0, 0, 0}, {1, 1, 1}, 1.0}, {"vel.x", false, {0, 0, 0}, {1, 1, 1}, 1.0}});
  WriteVdb("smoke_0004.vdb", {{"other", false, {0, 0, 0}, {1, 1, 1}, 1.0}});
  SetFrame(20);
  SetFile(volume, folders.Path("smoke_####.vdb"));
  // Nobody set this switch: choosing a name with a # pattern turns the sequence on by itself.
  EXPECT_TRUE(Bc(volume)->GetBool(VOLUME_USE_SEQUENCE));
  EXPECT_EQ(Bc(volume)->GetString(VOLUME_FILE_GRIDS), String("density\nvel.x"));
}

TEST_F(OstrelVolumeTest, ASequenceFileNameResolvesPerFrameThroughTheRange) {
  BaseObject* volume = AddVolume();
  BaseContainer* bc = Bc(volume);
  // The 12 in the name only marks where the frame number goes and how wide it is. No such file is
  // written, as resolving the name does not need one.
  bc->SetFilename(VOLUME_FILENAME, Filename(String(folders.Path("cache_0012.vdb").c_str())));
  bc->SetBool(VOLUME_USE_SEQUENCE, true);
  bc->SetInt32(VOLUME_SEQUENCE_FIRST, 5);
  bc->SetInt32(VOLUME_SEQUENCE_LAST, 8);
  bc->SetInt32(VOLUME_SEQUENCE_AFTER, 1);  // hold
  auto resolver = ActivePathResolver::Get(doc);
  // Scene frame 0 shows the first frame of the range.
  EXPECT_EQ(ResolveVolumeFilename(volume, *resolver, 1, false), folders.Path("cache_0006.vdb"));
  // Frame 30 would give 35, past the last frame 8, so the hold setting keeps it at 8.
  EXPECT_EQ(ResolveVolumeFilename(volume, *resolver, 30, false), folders.Path("cache_0008.vdb"));
}

TEST_F(OstrelVolumeTest, BoundsOfAFileAreItsListedGridsWithZMirroredAndCachedPerPath) {
  BaseObject* volume = AddVolume();
  // The grid limits are inclusive voxel indices with a voxel size of 1, so the upper side lies one
  // further: 0 to 0, 1 and 2 becomes 0 to 1, 2 and 3. Mirroring z turns 0 to 3 into -3 to 0. The
  // second grid is much larger and would show at once if unlisted grids were counted.
  const std::string file = WriteVdb("box.vdb", {{"density", false, {0, 0, 0}, {0, 1, 2}, 1.0},
                                               {"unlisted", false, {-9, -9, -9}, {9, 9, 9}, 1.0}});
  SetFile(volume, file);
  const long arraysBefore = OxTestingLiveArrayCount();
  Vector centre, half;
  Data(volume)->GetDimension(volume, &centre, &half);
  // The six values are the minimum x, y, z followed by the maximum x, y, z. GetDimension must come
  // first, as it is the call that fills them here.
  const double* b = Data(volume)->GetBounds();
  EXPECT_EQ(Vector(b[0], b[1], b[2]), Vector(0, 0, -3));
  EXPECT_EQ(Vector(b[3], b[4], b[5]), Vector(1, 2, 0));
  EXPECT_EQ(centre, Vector(0.5, 1.0, -1.5));
  EXPECT_EQ(half, Vector(0.5, 1.0, 1.5));
  auto queries = BoxQueries();
  ASSERT_EQ(queries.size(), 1u);
  // The query asks for the grid list and the velocity list together, split at the spaces. Names
  // that the file does not hold are asked for all the same.
  EXPECT_EQ(queries[0].grids, (std::vector<std::string>{"density", "vel.x", "vel.y", "vel.z"}));
  EXPECT_TRUE(queries[0].on_core_thread);
  EXPECT_EQ(OxTestingLiveArrayCount(), arraysBefore);

  // A frame change keeps the cache: the same file is not asked again.
  Bc(volume)->SetBool(VOLUME_USE_SEQUENCE, false);
  SetFrame(3);
  Data(volume)->GetVirtualObjects(volume, nullptr);
  // ComputeBounds is called outright, yet the count stays at 1: the known path answers from the
  // cache.
  Data(volume)->ComputeBounds(doc, volume);
  EXPECT_EQ(BoxQueries().size(), 1u);

  // A new grid list empties it: the file is asked again with the new list.
  SetByUser(volume, VOLUME_GRIDS, GeData(String("unlisted")));
  SetByUser(volume, VOLUME_VELOCITY_GRIDS, GeData(String()));
  // The change only marks the bounds as invalid. The new query comes with the next GetDimension,
  // not while the parameter is being set.
  EXPECT_FALSE(Data(volume)->AreBoundsValid());
  Data(volume)->GetDimension(volume, &centre, &half);
  queries = BoxQueries();
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[1].grids, std::vector<std::string>{"unlisted"});
  // From -9 to 9 inclusive makes 19 voxels, and half of that is 9.5.
  EXPECT_EQ(half, Vector(9.5, 9.5, 9.5));
}

TEST_F(OstrelVolumeTest, BoundsWithoutAFileOrGridsOrForShapes) {
  BaseObject* volume = AddVolume();
  // Having no file is a finished result, not a failure: the bounds are all zero and count as
  // valid. DrawingTheBox relies on these zeros to get its unit box.
  Data(volume)->ComputeBounds(doc, volume);  // no file
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Data(volume)->GetBounds()[i], 0.0);
  EXPECT_TRUE(Data(volume)->AreBoundsValid());

  SetFile(volume, SmokeFile());
  // With both lists empty there is no grid to ask for, so the bounds fall back to a very large box
  // of 100000 to each side and the file is not opened for them.
  SetByUser(volume, VOLUME_GRIDS, GeData(String()));
  SetByUser(volume, VOLUME_VELOCITY_GRIDS, GeData(String()));
  Data(volume)->ComputeBounds(doc, volume);
  EXPECT_EQ(Data(volume)->GetBounds()[0], -100000.0);
  EXPECT_EQ(Data(volume)->GetBounds()[5], 100000.0);

  SetByUser(volume, VOLUME_KIND, GeData(kSphereKind));
  Data(volume)->ComputeBounds(doc, volume);
  // Index 2 is the minimum z and index 3 the maximum x, so these two checks touch both halves of
  // the array. A shape has a fixed extent of 50 to each side.
  EXPECT_EQ(Data(volume)->GetBounds()[2], -50.0);
  EXPECT_EQ(Data(volume)->GetBounds()[3], 50.0);
  // Covers the whole test: none of the three cases asks a file for bounds. The query from choosing
  // the file was for names and is filtered out.
  EXPECT_TRUE(BoxQueries().empty());
}

TEST_F(OstrelVolumeTest, MovingToAFrameWithAnotherFileInvalidatesTheBounds) {
  BaseObject* volume = AddVolume();
  // Both files have the same content, so only the changed path can be the reason for dropping the
  // bounds.
  SmokeFile("smoke_0001.vdb");
  SmokeFile("smoke_0002.vdb");
  BaseContainer* bc = Bc(volume);
  bc->SetFilename(VOLUME_FILENAME, Filename(String(folders.Path("smoke_0001.vdb").c_str())));
  bc->SetBool(VOLUME_USE_SEQUENCE, true);
  bc->SetInt32(VOLUME_SEQUENCE_FIRST, 1);
  bc->SetInt32(VOLUME_SEQUENCE_LAST, 2);
  // The file number is first + frame - offset, held at the last. Frame 1 gives 1 + 1 - 1 = 1,
  // frame 2 gives 2, and frame 5 gives 5, which is held at 2.
  bc->SetInt32(VOLUME_SEQUENCE_OFFSET, 1);
  bc->SetInt32(VOLUME_SEQUENCE_AFTER, 1);
  SetFrame(1);
  // GetVirtualObjects is where the object notices that the frame leads to another file, and
  // GetDimension is where it computes the bounds again. The order of the two calls matters in each
  // step below.
  Data(volume)->GetVirtualObjects(volume, nullptr);
  Vector centre, half;
  Data(volume)->GetDimension(volume, &centre, &half);
  ASSERT_TRUE(Data(volume)->AreBoundsValid());
  SetFrame(2);
  Data(volume)->GetVirtualObjects(volume, nullptr);
  EXPECT_FALSE(Data(volume)->AreBoundsValid());
  // Makes the bounds valid again for the second file; otherwise the check after frame 5 would say
  // nothing.
  Data(volume)->GetDimension(volume, &centre, &half);
  SetFrame(5);  // held at the last frame: the same file
  Data(volume)->GetVirtualObjects(volume, nullptr);
  EXPECT_TRUE(Data(volume)->AreBoundsValid());
  // One query per file; the held frame adds none.
  EXPECT_EQ(BoxQueries().size(), 2u);
}

TEST_F(OstrelVolumeTest, DrawingTheBox) {
  BaseObject* volume = AddVolume();
  // Zero bounds (no file) draw the unit box, twelve edges with the box line flag.
  auto calls = Draw(volume);
  ASSERT_EQ(calls.size(), 12u);
  // The limits start the wrong way round, so the first point replaces both of them.
  Vector lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
  for (const auto& call : calls) {
    EXPECT_EQ(call.kind, Kind::Line);
    EXPECT_EQ(call.flags, 0x800);
    EXPECT_EQ(call.pen, Vector(0, 0, 0));
    for (const Vector& p : call.points) {
      lo = Vector(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
      hi = Vector(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
  }
  EXPECT_EQ(lo, Vector(-1, -1, -1));
  EXPECT_EQ(hi, Vector(1, 1, 1));

  // Highlighted: once, in the active-box colour.
  calls = Draw(volume, true);
  ASSERT_EQ(calls.size(), 12u);
  EXPECT_EQ(calls[0].pen, GetViewColor(19));

  // Under a generator that consumes its input objects: nothing in the object colour.
  BaseObject* symmetry = Add(Osds);
  // The object is already in the document and has to be unlinked before it can go in at another
  // place.
  volume->Remove();
  volume->InsertUnder(symmetry);
  // Guards the premise of this part: if the parent were not both a generator and a consumer of
  // input objects, the skipped drawing would prove nothing.
  ASSERT_TRUE((symmetry->GetInfo() & OBJECT_GENERATOR) && (symmetry->GetInfo() & OBJECT_INPUT));
  // Drawn directly here because Draw throws the result away. Both are wanted: the answer is to
  // skip, and no line reaches the view.
  EXPECT_EQ(hosttest::DrawObjectPass(volume, DRAWPASS_OBJECT, view), DRAWRESULT_SKIP);
  EXPECT_TRUE(Draw(volume).empty());
}

TEST_F(OstrelVolumeTest, FileVolumesDrawInTheFileUnit) {
  BaseObject* volume = AddVolume();
  std::unique_ptr<UnitScaleData> unit(UnitScaleData::Alloc());
  unit->SetUnitScale(1.0, DOCUMENT_UNIT_CM);
  Bc(volume)->SetData(VOLUME_FILE_UNITS, GeData(CUSTOMDATATYPE_UNITSCALE, *unit));
  const auto calls = Draw(volume);
  ASSERT_FALSE(calls.empty());
  // Document unit centimetres, file unit centimetres: no scaling. The matrix axes carry it.
  const Float expected = 1.0 / GetUnitScaleFactor(doc, Bc(volume), VOLUME_FILE_UNITS);
  EXPECT_DOUBLE_EQ(calls[0].matrix.v1.x, expected);
  // The file unit is still set, but a box has no file, so its size must not be scaled by it.
  Bc(volume)->SetInt32(VOLUME_KIND, kBoxKind);
  EXPECT_DOUBLE_EQ(Draw(volume)[0].matrix.v1.x, 1.0);
}

TEST_F(OstrelVolumeTest, MakingFilesLocalKeepsOnlyTheFilePart) {
  BaseObject* volume = AddVolume();
  Bc(volume)->SetFilename(VOLUME_FILENAME, Filename(String("/caches/smoke.vdb")));
  // Sent twice because the second message meets a bare file name, which must come through
  // unchanged.
  volume->Message(200000040, nullptr);
  EXPECT_EQ(Bc(volume)->GetFilename(VOLUME_FILENAME).GetString(), String("smoke.vdb"));
  volume->Message(200000040, nullptr);
  EXPECT_EQ(Bc(volume)->GetFilename(VOLUME_FILENAME).GetString(), String("smoke.vdb"));
}

TEST_F(OstrelVolumeTest, APostSetMessageWithoutDataChangesNothing) {
  BaseObject* volume = AddVolume();
  // The handler must check its data pointer before reading the changed id from it.
  EXPECT_TRUE(volume->Message(MSG_DESCRIPTION_POSTSETPARAMETER, nullptr));
}

// Older documents: the stored container is converted by the level it was written with.
class OstrelVolumeLegacyTest : public OstrelVolumeTest {
protected:
  // The volume written with its container as given, read back at the level.
  BaseObject* ReadAt(Int32 level, const std::function<void(BaseContainer&)>& fill) {
    BaseObject* source = AddVolume();
    // The whole container is replaced, so the defaults of a new volume are gone and only what fill
    // wrote gets stored. What a test finds beyond that came from reading.
    BaseContainer stored;
    fill(stored);
    *Bc(source) = stored;
    HyperFile file;
    EXPECT_TRUE(source->Write(&file));
    BaseObject* loaded = AddVolume();
    HyperFile reading(file.GetBytes());
    // The level is passed to Read and is not taken from the file, so the same bytes can stand for
    // a document of any age.
    EXPECT_TRUE(loaded->Read(&reading, level));
    return loaded;
  }
};

TEST_F(OstrelVolumeLegacyTest, TheCascadeByLevel) {
  const auto old = [](BaseContainer& bc) {
    bc.SetInt32(2004, 5);
    bc.SetFloat(P("volume.step_size"), 0.5);
    // The two step sizes differ so that the result shows its origin: 0.5 was copied from the old
    // entry, 2.0 was kept, and 50 or 200 is one of them times 100. The offsets 5 and 7 work the
    // same way.
    bc.SetFloat(VOLUME_SHAPE_STEP_SIZE, 2.0);
    bc.SetFloat(VOLUME_PADDING, 1.5);
    bc.SetInt32(VOLUME_SEQUENCE_OFFSET, 7);
    bc.SetFilename(VOLUME_FILENAME, Filename(String("smoke_####.vdb")));
    bc.SetFilename(2001, Filename(String("smoke_####.vdb")));  // read up to 1000101
    bc.SetInt32(2004, 5);
  };
  struct Case {
    Int32 level;
    Int32 offset;
    Float shapeStep;
    Float padding;
    Int32 gridMode;
    bool sequence;
  };
  // The levels sit on both sides of each boundary, so a conversion that starts or stops one level
  // off fails a row. Padding is multiplied by 100 up to 1000123 (1.5 becomes 150), grid mode 1 is
  // set up to 1000134, and the # pattern switches the sequence on up to 1000145.
  const Case cases[] = {
      {1000025, -5, 50.0, 150.0, 1, true},  // offset negated; step ×100 then copied
      {1000026, 5, 50.0, 150.0, 1, true},
      {1000027, 5, 0.5, 150.0, 1, true},   // copied as stored
      {1000099, 5, 0.5, 150.0, 1, true},
      {1000100, 5, 50.0, 150.0, 1, true},  // copied, then the step-size window
      {1000101, 5, 50.0, 150.0, 1, true},
      {1000104, 7, 200.0, 150.0, 1, true},  // the window alone
      {1000105, 7, 2.0, 150.0, 1, true},
      {1000123, 7, 2.0, 150.0, 1, true},
      {1000124, 7, 2.0, 1.5, 1, true},
      {1000134, 7, 2.0, 1.5, 1, true},
      {1000135, 7, 2.0, 1.5, 0, true},
      {1000145, 7, 2.0, 1.5, 0, true},
      {1000146, 7, 2.0, 1.5, 0, false},
      {1000167, 7, 2.0, 1.5, 0, false},
  };
  for (const Case& c : cases) {
    // Each case reads into a new object, so no conversion is applied on top of another.
    BaseObject* loaded = ReadAt(c.level, old);
    const BaseContainer* bc = Bc(loaded);
    EXPECT_EQ(bc->GetInt32(VOLUME_SEQUENCE_OFFSET), c.offset) << c.level;
    EXPECT_DOUBLE_EQ(bc->GetFloat(VOLUME_SHAPE_STEP_SIZE), c.shapeStep) << c.level;
    EXPECT_DOUBLE_EQ(bc->GetFloat(VOLUME_PADDING), c.padding) << c.level;
    EXPECT_EQ(bc->GetInt32(VOLUME_GRID_MODE), c.gridMode) << c.level;
    EXPECT_EQ(bc->GetBool(VOLUME_USE_SEQUENCE), c.sequence) << c.level;
    // The stored container has no unit entry, so one that is present was added by the conversion,
    // which happens up to 1000123.
    EXPECT_EQ(bc->GetCustomDataType(VOLUME_FILE_UNITS, CUSTOMDATATYPE_UNITSCALE) != nullptr, c.level <= 1000123)
        << c.level;
  }
}

TEST_F(OstrelVolumeLegacyTest, OldIdsMoveToTheCurrentOnes) {
  // At level 1000101 the old ids are still read, the last level at which the table above expects
  // this.
  BaseObject* loaded = ReadAt(1000101, [](BaseContainer& bc) {
    bc.SetInt32(VOLUME_KIND, 3);
    bc.SetFilename(2001, Filename(String("a.vdb")));
    bc.SetString(2002, String("density heat"));
    bc.SetString(2010, String("v"));
    bc.SetFloat(2011, 2.5);
    bc.SetString(2014, String("density"));
    bc.SetFloat(2016, 0.25);
    // The values are mixed so that a switch moved to the wrong place shows up. Glossy is on and
    // reflections is off, yet specular reflect must end up on. The single diffuse switch feeds
    // both diffuse reflect and diffuse transmit.
    bc.SetBool(P("visibility_primary"), true);
    bc.SetBool(P("visibility_castsShadows"), false);
    bc.SetBool(P("visibility_glossy"), true);
    bc.SetBool(P("visibility_reflections"), false);
    bc.SetBool(P("visibility_diffuse"), false);
    bc.SetBool(P("visibility_refractions"), true);
    bc.SetBool(P("volume.matte"), true);
    bc.SetBool(P("volume.opaque"), false);
  });
  const BaseContainer* bc = Bc(loaded);
  EXPECT_EQ(bc->GetInt32(VOLUME_KIND), kSphereKind);
  EXPECT_EQ(bc->GetFilename(VOLUME_FILENAME).GetString(), String("a.vdb"));
  EXPECT_EQ(bc->GetString(VOLUME_GRIDS), String("density heat"));
  EXPECT_EQ(bc->GetString(VOLUME_VELOCITY_GRIDS), String("v"));
  EXPECT_EQ(bc->GetFloat(P("volume.velocity_scale")), 2.5);
  EXPECT_EQ(bc->GetString(VOLUME_FILE_GRIDS), String("density"));
  EXPECT_EQ(bc->GetFloat(P("volume.velocity_outlier_threshold")), 0.25);
  EXPECT_TRUE(bc->GetBool(VOLUME_VISIBLE_CAMERA));
  EXPECT_FALSE(bc->GetBool(VOLUME_VISIBLE_SHADOW));
  EXPECT_TRUE(bc->GetBool(VOLUME_VISIBLE_SPECULAR_REFLECT));
  EXPECT_FALSE(bc->GetBool(VOLUME_VISIBLE_DIFFUSE_REFLECT));
  EXPECT_FALSE(bc->GetBool(VOLUME_VISIBLE_DIFFUSE_TRANSMIT));
  EXPECT_TRUE(bc->GetBool(VOLUME_VISIBLE_SPECULAR_TRANSMIT));
  EXPECT_TRUE(bc->GetBool(VOLUME_MATTE));
  EXPECT_FALSE(bc->GetBool(VOLUME_OPAQUE));

  // The remaining old kinds: 0 and 1 both become the file volume and 2 becomes the box; 3, the
  // sphere, was checked above.
  for (Int32 code : {0, 1, 2}) {
    BaseObject* other = ReadAt(1000050, [code](BaseContainer& c) { c.SetInt32(VOLUME_KIND, code); });
    EXPECT_EQ(Bc(other)->GetInt32(VOLUME_KIND), code == 2 ? kBoxKind : kVolumeKind) << code;
  }
}

}  // namespace

}  // namespace ostrel_volume_test
