// The renderer object tag: its entry for the tagged object, defaults, saved pose, older
// documents, description, enabling, messages and the f-number coupling.
#include "RendererTagsFixture.h"

#include <cmath>
#include <memory>

#include "c4d_basetag.h"
#include "c4d_description.h"
#include "host_testing_app.h"
#include "hostapp/document_json.h"
#include "host_testing_registry.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/tag/OstrelMeshParticlesTag.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/tag/OstrelTag.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/geometry/AbstractParticleTranslator.h"
#include "plugin/translators/particles/C4DParticleGroupTranslator.h"
#include "c4d_particles.h"
#include "plugin/util/ids/TagDescriptionIds.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/documents/XParticlesLibrary.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "support/XParticlesDouble.h"

namespace ostrel_tag_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace tag_fixture;

// An empty pose ends a written tag with two such values, so cutting 2 × 5 = 10 bytes off the end
// leaves a tag whose settings are complete and whose pose block is gone. Two tests below build
// their input this way.
constexpr size_t kTaggedInt32Size = 5;  // the host file's type byte and four bytes

// Objects made with AddObject and tags made with TagOn stay where they are attached. What a test
// makes outside of that, such as clones, descriptions, loose tags and loaded documents, it frees
// by hand.
class OstrelTagTest : public RendererTagsTest {
protected:
  // The new tag is attached to the object, so the test must not free it. Calling this twice on one
  // object adds a second tag, which the read tests use to load into a fresh one.
  BaseTag* TagOn(BaseObject* object) { return object->MakeTag(kOstrelObjectTagId); }
  // The cast is unchecked, so this may only be given a tag of type kOstrelObjectTagId.
  static OstrelTag* Data(BaseTag* tag) { return tag->GetNodeData<OstrelTag>(); }
  // More than a getter: asking for the name resolves the entry, stores its id under
  // OSTREL_TAG_ENTRY and runs the object's first-time defaults. Several tests call it for these
  // effects and drop the result.
  static std::string Entry(BaseTag* tag) { return Data(tag)->GetEntryName(tag); }
  // The focus is always set explicitly because the f-number coupling computes the aperture from
  // it; tests that check that coupling pass their own value.
  BaseObject* Camera(Float focus = 36.0) {
    auto* camera = static_cast<CameraObject*>(AddObject(Ocamera));
    camera->SetFocus(focus);
    return camera;
  }
  // Acts as a click on the button with this id. The command lives on the stack, so the receiver
  // can use the pointer only until Message returns.
  static void Press(BaseTag* tag, Int32 id) {
    DescriptionCommand command;
    command._descId = DescID(id);
    tag->Message(MSG_DESCRIPTION_COMMAND, &command);
  }
  // One flat quad has 4 points and 4 corners, which is where the "4 points and 4 normals" expected
  // by the pose tests comes from. The caller owns the mesh until it is inserted into a document.
  static PolygonObject* Quad() {
    PolygonObject* mesh = PolygonObject::Alloc(4, 1);
    const Vector points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) mesh->GetPointW()[i] = points[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    return mesh;
  }
};

TEST_F(OstrelTagTest, ANewTagWritesItsDefaultsOnce) {
  BaseTag* tag = TagOn(AddObject());
  EXPECT_EQ(tag->GetName(), String("Ostrel Parameters"));
  // The container is read before anything asks for the entry, so the values checked here have to
  // be there as soon as the tag is made.
  const BaseContainer* bc = tag->GetDataInstance();
  EXPECT_TRUE(bc->GetBool(OSTREL_TAG_INITIALIZED));
  EXPECT_EQ(bc->GetInt32(OSTREL_TAG_CHOSEN_ENTRY), P("polymesh"));
  EXPECT_EQ(bc->GetString(OSTREL_TAG_TOON_ID), String("group1"));
  EXPECT_EQ(bc->GetFloat(OSTREL_TAG_FNUMBER), 1.2);
  // Preset 3 belongs to the f-number 1.2 checked above it; the two defaults must agree, because
  // later a preset picks the number and a typed number resets the preset to 0.
  EXPECT_EQ(bc->GetInt32(OSTREL_TAG_FNUMBER_PRESET), 3);
  EXPECT_EQ(bc->GetInt32(OSTREL_TAG_FROM_FNUMBER), 1);
  EXPECT_EQ(bc->GetInt32(OSTREL_TAG_CAMERA_ENTRY), P("persp_camera"));
  EXPECT_EQ(bc->GetInt32(P("curves.sample_rate")), 5);
  EXPECT_EQ(bc->GetFloat(P("background.distance")), 10000.0);
  EXPECT_TRUE(bc->GetBool(ParamIds::kHairEnableMotionBlur));
  EXPECT_NE(bc->GetCustomDataType(P("curves.thickness_ramp"), CUSTOMDATATYPE_SPLINE), nullptr);
  EXPECT_TRUE(StringToStdString(bc->GetString(P("hair.use_videopost_note")))
                  .starts_with("When this option is enabled, hair curves are generated via the Hair Render effect"));
  // Entry defaults of cameras, lights and shapes.
  for (const char* name : {"persp_camera.aperture_size", "point_light.radius", "polymesh.disp_height"})
    EXPECT_NE(bc->GetDataPointer(P(name)), nullptr) << name;

  // A copy carries the flag and the user's values: no second initialisation.
  tag->GetDataInstance()->SetFloat(OSTREL_TAG_FNUMBER, 8.0);
  // 8.0 differs from the default 1.2, so a clone that wrote its defaults again would come back
  // with 1.2 and fail here.
  auto* copy = static_cast<BaseTag*>(tag->GetClone(COPYFLAGS_NONE, nullptr));
  EXPECT_EQ(copy->GetDataInstance()->GetFloat(OSTREL_TAG_FNUMBER), 8.0);
  BaseTag::Free(copy);
}

TEST_F(OstrelTagTest, TheEntryFollowsTheObjectOrTheUsersChoice) {
  BaseTag* tag = TagOn(AddObject());
  EXPECT_EQ(Entry(tag), "polymesh");
  // The resolved entry is also kept in the container, as the id of its name, next to the user's
  // own choice in OSTREL_TAG_CHOSEN_ENTRY.
  EXPECT_EQ(tag->GetDataInstance()->GetInt32(OSTREL_TAG_ENTRY), P("polymesh"));

  // Two settings are needed: the switch makes the tag heed the choice, and the chosen entry holds
  // the id. Without the switch the object decides.
  SetByUser(tag, OSTREL_TAG_USE_ENTRY, GeData(true));
  SetByUser(tag, OSTREL_TAG_CHOSEN_ENTRY, GeData(P("curves")));
  EXPECT_EQ(Entry(tag), "curves");
  EXPECT_EQ(tag->GetDataInstance()->GetInt32(OSTREL_TAG_ENTRY), P("curves"));

  // An unknown explicit entry is an error and falls back to the object's.
  hosttest::ClearConsole();
  // The console is emptied before this step rather than after it, so the message is found whether
  // it is logged on setting the value or on resolving the entry.
  SetByUser(tag, OSTREL_TAG_CHOSEN_ENTRY, GeData(Int32(12345)));
  EXPECT_EQ(Entry(tag), "polymesh");
  bool logged = false;
  // Other lines may be logged as well, so the text is searched for in all of them instead of being
  // expected at a fixed place.
  for (const std::string& line : hosttest::ConsoleLines())
    logged = logged || line.find("Invalid node type in Ostrel Tag of") != std::string::npos;
  EXPECT_TRUE(logged);

  // Cameras show their camera entry; a cube shows the mesh parameters.
  EXPECT_EQ(Entry(TagOn(Camera())), "persp_camera");
  EXPECT_EQ(Entry(TagOn(AddObject(Ocube))), "polymesh");
}

TEST_F(OstrelTagTest, MovingTheTagDropsItsEntry) {
  BaseObject* mesh = AddObject();
  BaseTag* tag = TagOn(mesh);
  EXPECT_EQ(Entry(tag), "polymesh");
  BaseObject* camera = Camera();
  // Remove only detaches the tag and keeps it alive; it has to leave the mesh's tag list before it
  // can join the camera's.
  tag->Remove();
  camera->InsertTag(tag);  // the host tells the tag it moved
  // This must be checked before the next call of Entry, which fills the cache again. A cache that
  // survived the move would still say polymesh on a camera.
  EXPECT_EQ(Data(tag)->GetEntryCache(), nullptr);
  EXPECT_EQ(Entry(tag), "persp_camera");
  Description* description = Description::Alloc();
  ASSERT_TRUE(tag->GetDescription(description, DESCFLAGS_DESC_NONE));
  EXPECT_FALSE(description->GetParameterI(DescID(OSTREL_TAG_CAMERA_GROUP))->GetBool(DESC_HIDE));
  EXPECT_NE(description->GetParameterI(DescID(P("persp_camera.aperture_size"))), nullptr);
  Description::Free(description);
}

TEST_F(OstrelTagTest, AGenericGeneratorShowsTheEntryOfWhatItGenerates) {
  // Never evaluated: found through an evaluated copy in a scratch document.
  BaseObject* sphere = AddObject(Osphere);
  BaseTag* tag = TagOn(sphere);
  // The sphere is a generator that has not been built yet, so its own type does not give the
  // entry; polymesh comes from the geometry it generates.
  EXPECT_EQ(Entry(tag), "polymesh");
  EXPECT_EQ(sphere->GetCache(), nullptr);  // the scratch evaluation left no trace
  // The same tag pointer shows that the evaluation worked on a copy and neither replaced nor moved
  // the tag of the real object.
  EXPECT_EQ(sphere->GetTag(kOstrelObjectTagId), tag);
  Int32 documents = 0;
  // Counts the open documents. Only the test's own may be left, so a scratch document that was not
  // closed would make this 2.
  for (BaseDocument* d = GetFirstDocument(); d; d = d->GetNext()) ++documents;
  EXPECT_EQ(documents, 1);

  // A generator without a cache of its own: its first child with an entry.
  BaseObject* matrix = AddObject(Omatrix);
  // The null yields no entry of its own, so the search has to go on to the polygon object to reach
  // polymesh.
  AddObject(Onull, matrix);
  AddObject(Opolygon, matrix);
  EXPECT_EQ(Entry(TagOn(matrix)), "polymesh");
}

TEST_F(OstrelTagTest, ObjectDefaultsRunOncePerTranslatorClass) {
  BaseTag* tag = TagOn(AddObject());
  // Called for its effect: resolving the entry is what runs the defaults whose flags are checked
  // next.
  Entry(tag);
  // There are two separate flags, one named after the translator class and kept in the container,
  // one named after the entry and held in the entry cache. Once the class flag is set, the class
  // defaults do not run again over the user's values.
  const Int32 flag = P("GeometryTranslator_defaultinit");
  EXPECT_TRUE(tag->GetDataInstance()->GetBool(flag));
  EXPECT_EQ(Data(tag)->GetEntryCache()->defaultInitId, P("polymesh_defaultinit"));
}

TEST_F(OstrelTagTest, AMultiGroupsTagStartsWithItsPointsSwitchedOff) {
  BaseTag* tag = TagOn(AddObject(Oparticlemultigroup));
  Entry(tag);
  EXPECT_TRUE(tag->GetDataInstance()->GetBool(P("C4DMultiGroupTranslator_defaultinit")));
  // The point shape is set by the multi-group translator's own defaults, which is why the entry
  // has to be resolved before it is read.
  EXPECT_EQ(tag->GetDataInstance()->GetInt32(POINT_SHAPE), AbstractParticleTranslator::kPointsDisabled);
  EXPECT_DOUBLE_EQ(tag->GetDataInstance()->GetFloat(POINT_RADIUS_SCALE), 1.0);
}

TEST_F(OstrelTagTest, ANewTagTakesTheParticleGroupPagesDefaults) {
  auto module = std::make_unique<Module>(maxon::String("builtin"));
  module->AddTagTranslatorUtil(GetParticleGroupTagTranslatorUtil());
  // The module must be registered before the tag is made, since the defaults are written at that
  // moment. release() gives the module up to the manager, so the test does not delete it.
  ModuleManager::GetInstance().Add(module.release());
  const BaseContainer* bc = TagOn(AddObject(Oparticlegroup))->GetDataInstance();
  // Cleared before the first check, so that no module stays registered for later tests whatever
  // the outcome. The container belongs to the tag and stays valid.
  ModuleManager::GetInstance().Clear();
  const auto id = [](const char* name) { return P((std::string("pgroup_tag.") + name).c_str()); };
  EXPECT_TRUE(bc->GetBool(id("export_radius")));
  EXPECT_TRUE(bc->GetBool(id("export_color")));
  // The fallback true makes this check strict: false comes back only if the tag really stored it,
  // not if the value is missing. The export_minmax check works the same way.
  EXPECT_FALSE(bc->GetBool(id("export_velocity"), true));
  EXPECT_EQ(bc->GetInt32(id("velocity_mapping")), 1);
  EXPECT_EQ(bc->GetInt32(id("age_mapping")), 2);
  EXPECT_FALSE(bc->GetBool(id("export_minmax"), true));
}

TEST_F(OstrelTagTest, AnXParticlesEmittersTagGetsItsChannelDefaultsAndClassDefaults) {
  // The library double must be in place before the tag is made, and it stays until the version has
  // been asked for at the end, because both look to the installed library.
  xp_double::Install();
  BaseTag* tag = TagOn(AddObject(kXpSystemId));
  Entry(tag);
  const BaseContainer* bc = tag->GetDataInstance();
  EXPECT_TRUE(bc->GetBool(P("XPTranslator_defaultinit")));
  EXPECT_EQ(Data(tag)->GetEntryDescriptionId(tag), 1034537);
  EXPECT_TRUE(bc->GetBool(P("xp_tag.export_radius")));
  EXPECT_TRUE(bc->GetBool(P("xp_tag.export_color")));
  EXPECT_FALSE(bc->GetBool(P("xp_tag.export_uv")));
  EXPECT_EQ(bc->GetInt32(P("xp_tag.velocity_mapping")), 1);
  EXPECT_EQ(bc->GetInt32(P("xp_tag.smoke_mapping")), 2);
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("points.radius_multiplier")), 1.0);
  EXPECT_EQ(bc->GetInt32(2139352407), 1);
  // The particle library answers the version too.
  EXPECT_EQ(XParticlesMajorVersion(), 4);
  xp_double::Uninstall();
}

TEST_F(OstrelTagTest, OldDocumentsGetATagWhereARendererMaterialDisplaces) {
  BaseMaterial* material = shader_doubles::AllocNetworkMaterial("Displaced");
  doc->InsertMaterial(material);
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
  GvNode* height = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
  height->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, P("image"));
  // The connection to the root below starts from output 0, so that port has to be added to the new
  // node first.
  height->AddPort(GV_PORT_OUTPUT, 0, false);
  OstrelShaderNetwork::ConnectToGvRoot(height, 0, OSTREL_ROOT_PORT_DISPLACEMENT);
  // Gives the object a texture tag that links the displacing material and hands the object back,
  // so that creating and texturing fit in one expression.
  const auto textured = [&](BaseObject* object) {
    auto* texture = static_cast<TextureTag*>(object->MakeTag(Ttexture));
    texture->SetMaterial(material);
    return object;
  };
  BaseObject* plain = textured(AddObject());
  BaseObject* tagged = textured(AddObject());
  BaseTag* existing = TagOn(tagged);
  // This object sits under a null, so the conversion reaches it only if it walks down the
  // hierarchy and not just along the top level.
  BaseObject* child = textured(AddObject(Opolygon, AddObject(Onull)));
  BaseObject* untextured = AddObject();

  AddDisplacementTags(doc);
  for (BaseObject* object : {plain, child}) {
    BaseTag* tag = object->GetTag(kOstrelObjectTagId);
    ASSERT_NE(tag, nullptr);
    // A tag added by the conversion carries a displacement height of 100.
    EXPECT_EQ(tag->GetDataInstance()->GetFloat(P("polymesh.disp_height")), 100.0);
  }
  // An object that already has the tag keeps that very one, and index 1, the second tag of the
  // type, must be empty.
  EXPECT_EQ(tagged->GetTag(kOstrelObjectTagId), existing);
  EXPECT_EQ(tagged->GetTag(kOstrelObjectTagId, 1), nullptr);
  EXPECT_EQ(untextured->GetTag(kOstrelObjectTagId), nullptr);
}

// ---- saved form ----

TEST_F(OstrelTagTest, ThePoseTravelsWithTheTagAndADamagedBlockLeavesItEmpty) {
  BaseObject* mesh = AddObject();
  BaseTag* tag = TagOn(mesh);
  PolygonObject* quad = Quad();
  ASSERT_TRUE(RecordReferenceGeometry(quad, Data(tag)->GetReferenceGeometry()));
  // Free takes a reference to a BaseObject pointer and clears it, so a PolygonObject pointer
  // cannot be passed directly. Freeing the quad before the tag is written also shows that the pose
  // holds its own copy of the points.
  BaseObject* doomed = quad;
  BaseObject::Free(doomed);

  HyperFile file;
  ASSERT_TRUE(tag->Write(&file));
  BaseTag* loaded = TagOn(mesh);
  HyperFile reading(file.GetBytes());
  ASSERT_TRUE(loaded->Read(&reading, 1000167));
  // Four points must arrive in a tag that never recorded anything itself, so they can only come
  // from the pose block behind the settings.
  EXPECT_EQ(Data(loaded)->GetReferenceGeometry().refPointCount, 4);

  auto* copy = static_cast<BaseTag*>(tag->GetClone(COPYFLAGS_NONE, nullptr));
  EXPECT_EQ(Data(copy)->GetReferenceGeometry().refPointCount, 4);
  BaseTag::Free(copy);

  // A pose block whose point count is negative (an empty pose is two tagged zero counts).
  HyperFile plainFile;
  BaseTag* plain = BaseTag::Alloc(kOstrelObjectTagId);
  ASSERT_TRUE(plain->Write(&plainFile));
  BaseTag::Free(plain);
  std::vector<unsigned char> broken = plainFile.GetBytes();
  // Drops the two zero counts and keeps the settings in front of them. The counts -5 and 0 are
  // then written in their place, and the rewind lets the read start at the settings.
  broken.resize(broken.size() - 2 * kTaggedInt32Size);
  HyperFile negative(broken);
  negative.WriteInt32(-5);
  negative.WriteInt32(0);
  negative.Rewind();
  BaseTag* damaged = TagOn(mesh);
  // Set to false so that the true expected at the end has to come from the read: up to and
  // including level 1000148 the conversion switches the override on.
  damaged->GetDataInstance()->SetBool(P("curves.thickness_override"), false);
  // The settings were read: the tag takes them and brings them up to date without the pose.
  const size_t linesBefore = hosttest::ConsoleLines().size();
  EXPECT_TRUE(damaged->Read(&negative, 1000148));
  EXPECT_TRUE(Data(damaged)->GetReferenceGeometry().IsEmpty());
  // The lost pose is named, not dropped in silence.
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  // Exactly one new line is expected, so a second warning for the same block would fail as well.
  // It is an ASSERT because the next check reads the last line.
  ASSERT_EQ(lines.size(), linesBefore + 1);
  EXPECT_NE(lines.back().find("WARNING | The reference pose saved in the Ostrel tag of "), std::string::npos) << lines.back();
  EXPECT_TRUE(damaged->GetDataInstance()->GetBool(P("curves.thickness_override")));
}

TEST_F(OstrelTagTest, ADocumentStoredAtAnOlderLevelIsConvertedAsItLoads) {
  // Parameters are keyed by their numeric ids, which is why the id is put into the text at run
  // time. At level 1000123 the displacement padding is still scaled, so the stored 2.0 must load
  // as 2.0 × 100 = 200.0.
  const std::string text = R"({ "level": 1000123, "objects": [ { "type": "polygon", "name": "Mesh",
      "points": [[0,0,0],[1,0,0],[1,1,0]], "polygons": [[0,1,2]],
      "tags": [ { "type": 1029989, "parameters": { ")" + std::to_string(P("polymesh.disp_padding")) + R"(": 2.0 } } ] } ] })";
  std::string error;
  BaseDocument* stored = hostapp::ParseDocumentJson(text, "/tmp", &error);
  ASSERT_NE(stored, nullptr) << error;
  BaseTag* tag = stored->GetFirstObject()->GetTag(kOstrelObjectTagId);
  ASSERT_NE(tag, nullptr);
  EXPECT_DOUBLE_EQ(tag->GetDataInstance()->GetFloat(P("polymesh.disp_padding")), 200.0);
  EXPECT_TRUE(tag->GetDataInstance()->GetBool(P("curves.thickness_override")));
  // The text holds no pose, and that must load as an empty one without making the document fail.
  EXPECT_TRUE(Data(tag)->GetReferenceGeometry().IsEmpty());
  // The parser hands the document over to the caller; freeing it frees its objects and their tags
  // too.
  BaseDocument::Free(stored);
}

TEST_F(OstrelTagTest, OlderDocumentsAreConvertedByLevel) {
  BaseObject* mesh = AddObject();
  // No volume padding is stored. A padding of 300 therefore shows two steps in order: bounds_slack
  // 3.0 is copied into the padding, then the padding is multiplied by 100. Scaled first and copied
  // after, it would end at 3.0.
  const auto stored = [](BaseContainer& bc) {
    bc.SetFloat(P("volume_tfd.step_size"), 2.0);
    bc.SetFloat(P("volume_tfd.bounds_slack"), 3.0);
    bc.SetFloat(P("polymesh.disp_zero_value"), 4.0);
    bc.SetFloat(P("point_light.radius"), 5.0);
    bc.SetInt32(OSTREL_TAG_FROM_FNUMBER, 1);
  };
  struct Case {
    Int32 level;
    Float stepSize;
    Float padding;
    Float zero;
    Float radius;
    Int32 fromFNumber;
  };
  // Rows sit on both sides of most limits. The step size is scaled at 1000104 and untouched at
  // 1000105. The zero value 4.0 becomes 400 up to 1000123, is divided to 0.04 at 1000124 and
  // 1000128, and stays 4.0 from 1000129. The light radius is still scaled at 1000129 but not at
  // 1000134, and the stored f-number switch is put back to 0 up to 1000134 and kept at 1000143.
  const Case cases[] = {
      {1000100, 200.0, 300.0, 400.0, 500.0, 0},  // step-size window, padding copy, then ×100
      {1000104, 200.0, 300.0, 400.0, 500.0, 0},
      {1000105, 2.0, 300.0, 400.0, 500.0, 0},
      {1000108, 2.0, 0.0, 400.0, 500.0, 0},  // no copy: the stored padding (none) ×100
      {1000123, 2.0, 0.0, 400.0, 500.0, 0},
      {1000124, 2.0, 0.0, 0.04, 500.0, 0},  // the zero-value window
      {1000128, 2.0, 0.0, 0.04, 500.0, 0},
      {1000129, 2.0, 0.0, 4.0, 500.0, 0},
      {1000134, 2.0, 0.0, 4.0, 5.0, 0},
      {1000143, 2.0, 0.0, 4.0, 5.0, 1},
  };
  for (const Case& c : cases) {
    BaseTag* tag = ReadAt(mesh, kOstrelObjectTagId, c.level, stored);
    const BaseContainer* bc = tag->GetDataInstance();
    EXPECT_DOUBLE_EQ(bc->GetFloat(P("volume_tfd.step_size")), c.stepSize) << c.level;
    EXPECT_DOUBLE_EQ(bc->GetFloat(P("volume_tfd.volume_padding")), c.padding) << c.level;
    EXPECT_DOUBLE_EQ(bc->GetFloat(P("polymesh.disp_zero_value")), c.zero) << c.level;
    EXPECT_DOUBLE_EQ(bc->GetFloat(P("point_light.radius")), c.radius) << c.level;
    EXPECT_EQ(bc->GetInt32(OSTREL_TAG_FROM_FNUMBER), c.fromFNumber) << c.level;
    EXPECT_EQ(bc->GetBool(P("curves.thickness_override")), c.level <= 1000148) << c.level;
  }
}

TEST_F(OstrelTagTest, DataOlderThanRecordingHasNoPoseAndRecordsItsReferenceLater) {
  BaseObject* mesh = AddObject();
  // The mesh particles tag must be there before the read, because the old tag's settings are
  // handed to it while reading.
  BaseTag* particles = mesh->MakeTag(kMeshParticlesTagId);
  PolygonObject* reference = Quad();
  doc->InsertObject(reference, nullptr, nullptr);
  // The old tag wrote no pose after its container.
  BaseTag* source = BaseTag::Alloc(kOstrelObjectTagId);
  // An arbitrary value under an id of its own, so that finding it in the particles tag later
  // proves the container was handed over.
  source->GetDataInstance()->SetString(777002, String("handed over"));
  HyperFile file;
  ASSERT_TRUE(source->Write(&file));
  BaseTag::Free(source);
  std::vector<unsigned char> bytes = file.GetBytes();
  bytes.resize(bytes.size() - 2 * kTaggedInt32Size);  // drop the two zero counts
  BaseTag* tag = TagOn(mesh);
  HyperFile old(bytes);
  ASSERT_TRUE(tag->Read(&old, 1000017));
  // At this level the read expects no pose block and does not fail for lack of one; it only notes
  // that a recording is due. The reference object cannot be reached yet, so the recording waits
  // for a later message.
  EXPECT_TRUE(Data(tag)->IsRecordingPending());
  EXPECT_EQ(particles->GetDataInstance()->GetString(777002), String("handed over"));
  tag->GetDataInstance()->SetLink(OSTREL_TAG_REFERENCE_OBJECT, reference);  // links need the live document

  // With a document as its data this message carries out the recording that is due. The linked
  // quad, not the tagged mesh, supplies the 4 points.
  tag->Message(MSG_MARK_MATERIALS, doc);
  EXPECT_FALSE(Data(tag)->IsRecordingPending());
  EXPECT_EQ(Data(tag)->GetReferenceGeometry().refPointCount, 4);
  EXPECT_EQ(tag->GetDataInstance()->GetString(OSTREL_TAG_RECORD_SUMMARY), String("4 points and 4 normals are stored"));
}

// ---- description, enabling, messages ----

struct TrailDouble : ObjectData {
  // Passed to the registration below as the type's allocator. The class overrides nothing, so the
  // object's type id is all the tag has to tell a trail by.
  static NodeData* Alloc() { return NewObjClear<TrailDouble>(); }
};

TEST_F(OstrelTagTest, TrailsAndLinesFoldTheirCurveSettings) {
  constexpr Int32 kTrailType = 1027501;
  // The registration lasts for the whole process, so a repeated run finds the type already there
  // and must not register it twice.
  if (!FindPlugin(kTrailType, PLUGINTYPE_OBJECT))
    HostTestRegisterForProcess([] {
      return RegisterObjectPlugin(kTrailType, String("Trail"), 0, &TrailDouble::Alloc, String(), nullptr, 0);
    });
  struct Case {
    Int32 type;
    bool override;
  };
  for (const Case& c : {Case{kTrailType, false}, Case{kTrailType, true}, Case{Oline, false}, Case{Opolygon, false}}) {
    BaseTag* tag = TagOn(AddObject(c.type));
    tag->GetDataInstance()->SetBool(P("curves.thickness_override"), c.override);
    Description* description = Description::Alloc();
    ASSERT_TRUE(tag->GetDescription(description, DESCFLAGS_DESC_NONE));
    // Looks the item up in the description of the current round. It returns null for a missing
    // parameter, hence the ASSERT checks before any item is dereferenced.
    const auto item = [&](const char* name) { return description->GetParameterI(DescID(P(name))); };
    ASSERT_TRUE(item("curves.sample_rate")) << c.type;
    ASSERT_TRUE(item("curves.curve_width")) << c.type;
    ASSERT_TRUE(item("curves.thickness_seed")) << c.type;
    // Trails and lines hide the sample rate; the polygon object is the counter-check that shows
    // it.
    EXPECT_EQ(item("curves.sample_rate")->GetBool(DESC_HIDE), c.type != Opolygon) << c.type;
    if (c.type == kTrailType) {
      EXPECT_FALSE(item("curves.thickness_override")->GetBool(DESC_HIDE));
      // The override picks one of two rows: on, the absolute curve width shows and the multiplier
      // hides; off, the other way round.
      EXPECT_EQ(item("curves.curve_width")->GetBool(DESC_HIDE), !c.override);
      EXPECT_EQ(item("curves.thickness_mult")->GetBool(DESC_HIDE), c.override);
      // The seed folds under whichever of the two rows is visible. With a fixed parent it would
      // sit below a hidden row in one of the cases.
      EXPECT_EQ(item("curves.thickness_seed")->GetInt32(DESC_PARENT_COLLAPSE),
                c.override ? P("curves.curve_width") : P("curves.thickness_mult"));
    } else {
      EXPECT_TRUE(item("curves.thickness_override")->GetBool(DESC_HIDE));
    }
    Description::Free(description);
  }
}

// A background's tag shows the background's own settings, which its translator reads, and
// none of the parameters of the node it becomes, which the translator writes itself.
TEST_F(OstrelTagTest, ABackgroundsTagShowsTheBackgroundsSettings) {
  // Registered as the plug-in's start registers it.
  ASSERT_TRUE(RegisterDescription(kBackgroundTagDescriptionId, String("ostrel_background_tag"), nullptr));
  BaseTag* tag = TagOn(AddObject(Obackground));
  Description* description = Description::Alloc();
  ASSERT_TRUE(tag->GetDescription(description, DESCFLAGS_DESC_NONE));
  for (const char* name : {"background.visible_in_transmission", "background.offscreen_color", "background.render_as_object",
                           "background.distance_mode", "background.distance"})
    EXPECT_NE(description->GetParameterI(DescID(P(name))), nullptr) << name;
  EXPECT_NE(description->GetParameterI(DescID(P("background.offscreen_color") + 1)), nullptr);
  EXPECT_EQ(description->GetParameterI(DescID(P("uv_transform.passthrough"))), nullptr);
  EXPECT_EQ(description->GetParameterI(DescID(P("uv_transform.offscreen_color"))), nullptr);
  Description::Free(description);
}

// An instance's node never inherits the placement of the one it shows: its tag offers no
// switch for it.
TEST_F(OstrelTagTest, AnInstancesTagShowsNoInheritedPlacement) {
  // The entries read in a renderer session that loads the plug-in's metadata, as the plug-in's
  // sessions do, and forgotten after, as its end does.
  BeginRendererSession(0, false, true, nullptr);
  // Without this, entries already read by an earlier test would be reused as they are, and the
  // session's metadata would have no effect on them.
  SharedTagTranslatorUtil()->ClearEntries();
  BaseObject* instance = AddObject(Oinstance);
  // The instance is given an object to show before its entry is resolved.
  instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, AddObject());
  BaseTag* tag = TagOn(instance);
  ASSERT_EQ(Entry(tag), "ginstance");
  Description* description = Description::Alloc();
  ASSERT_TRUE(tag->GetDescription(description, DESCFLAGS_DESC_NONE));
  EXPECT_NE(description->GetParameterI(DescID(P("ginstance.opaque"))), nullptr);
  EXPECT_EQ(description->GetParameterI(DescID(P("ginstance.inherit_xform"))), nullptr);
  Description::Free(description);
  // Cleared while the session is still open, so that nothing read with its metadata is left for
  // the tests that follow.
  SharedTagTranslatorUtil()->ClearEntries();
  EndRendererSession();
}

TEST_F(OstrelTagTest, MotionVectorGroupsFollowDataAndSource) {
  BaseTag* tag = TagOn(AddObject());
  const char* groups[] = {"polymesh.motion_vector_link_grp", "polymesh.motion_vector_link_vector_grp",
                          "polymesh.motion_vector_name_grp", "polymesh.motion_vector_name_vector_grp"};
  // One counter covers the four combinations: the remainder is the data type, the quotient the
  // source. For example, 2 gives data type 0 and source 1, which must show groups[2], the plain
  // name group, and hide the other three. The order of the names above has to match this.
  for (Int32 shown = 0; shown < 4; ++shown) {
    tag->GetDataInstance()->SetInt32(P("polymesh.motion_vector_map_datatype"), shown % 2);
    tag->GetDataInstance()->SetInt32(P("polymesh.motion_vector_map_type"), shown / 2);
    Description* description = Description::Alloc();
    ASSERT_TRUE(tag->GetDescription(description, DESCFLAGS_DESC_NONE));
    for (Int32 g = 0; g < 4; ++g)
      EXPECT_EQ(description->GetParameterI(DescID(P(groups[g])))->GetBool(DESC_HIDE), g != shown) << shown << g;
    Description::Free(description);
  }
}

TEST_F(OstrelTagTest, EnablingRules) {
  BaseTag* tag = TagOn(Camera());
  BaseContainer* bc = tag->GetDataInstance();
  struct Case {
    Int32 id;
    std::function<void(BaseContainer&)> enable;
  };
  // Each case pairs a parameter with the smallest setting that enables it. The first two differ
  // only in the f-number switch: with the aperture on, 1 enables the f-number and 0 the aperture
  // size. Mesh, light and background ids are asked on a camera's tag too, so the rules go by the
  // parameter and not by the tag's entry.
  const Case cases[] = {
      {OSTREL_TAG_FNUMBER, [](BaseContainer& c) { c.SetInt32(OSTREL_TAG_APERTURE, 1); c.SetInt32(OSTREL_TAG_FROM_FNUMBER, 1); }},
      {P("persp_camera.aperture_size"),
       [](BaseContainer& c) { c.SetInt32(OSTREL_TAG_APERTURE, 1); c.SetInt32(OSTREL_TAG_FROM_FNUMBER, 0); }},
      {P("vr_camera.shutter_end"), [](BaseContainer& c) { c.SetBool(OSTREL_TAG_SHUTTER, true); }},
      {P("persp_camera.shutter_curve"), [](BaseContainer& c) { c.SetInt32(P("persp_camera.shutter_type"), 2); }},
      {P("polymesh.subdiv_iterations"), [](BaseContainer& c) { c.SetInt32(P("polymesh.subdiv_type"), 1); }},
      {P("polymesh.vertexmaps"), [](BaseContainer& c) { c.SetInt32(P("polymesh.vertexmap_export"), 1); }},
      {P("polymesh.motion_vector_scale"), [](BaseContainer& c) { c.SetBool(P("polymesh.use_motion_vector"), true); }},
      {LIGHT_MESH_EXPOSURE,
       [](BaseContainer& c) { c.SetBool(OSTREL_TAG_APERTURE, true); c.SetBool(LIGHT_MESH_OVERRIDE, true); }},
      {P("background.distance"),
       [](BaseContainer& c) { c.SetBool(P("background.render_as_object"), true); c.SetInt32(P("background.distance_mode"), 1); }},
      {1398140240, [](BaseContainer& c) { c.SetBool(934278106, true); }},  // a particle channel type
      {OSTREL_TAG_CHOSEN_ENTRY, [](BaseContainer& c) { c.SetBool(OSTREL_TAG_USE_ENTRY, true); }},
  };
  for (const Case& c : cases) {
    // The container is copied before and put back after each case. Otherwise a switch set by one
    // case would stay on and the next parameter might be enabled before its own setting is made.
    BaseContainer saved = *bc;
    EXPECT_FALSE(Enabled(tag, c.id)) << c.id;
    c.enable(*bc);
    EXPECT_TRUE(Enabled(tag, c.id)) << c.id;
    *bc = saved;
  }
  // A parameter without a rule of its own is enabled.
  EXPECT_TRUE(Enabled(tag, P("polymesh.disp_height")));
}

const char* XParticlesVersion() { return "3.5"; }

TEST_F(OstrelTagTest, NewerParticleChannelsNeedANewerParticleSystem) {
  BaseTag* tag = TagOn(AddObject());
  EXPECT_FALSE(Enabled(tag, 825819581));  // no X-Particles: version 0
  // Static, because the host is given the address of its header and must not be left with a
  // dangling pointer when the test function returns.
  static XParticlesLibrary library;
  library.GetVersion = &XParticlesVersion;
  ASSERT_TRUE(InstallLibrary(kXParticlesLibraryId, &library.header, 1, sizeof(library)));
  EXPECT_TRUE(Enabled(tag, 825819581));
  // Takes the library out again, so that later tests find no X-Particles, as this one did at its
  // start.
  hosttest::ResetLibrariesAndPreferences();
}

TEST_F(OstrelTagTest, TheFNumberAndTheApertureSizeFollowEachOther) {
  BaseObject* camera = Camera(50.0);
  BaseTag* tag = TagOn(camera);
  BaseContainer* bc = tag->GetDataInstance();
  // The coupling works only for the camera entry, so the rest of the test would mean nothing with
  // another one.
  ASSERT_EQ(Entry(tag), "persp_camera");
  bc->SetInt32(OSTREL_TAG_APERTURE, 1);
  const Int32 size = P("persp_camera.aperture_size");

  // One choice has to move two values: preset 16 sets the f-number to 5.6, and the aperture size
  // follows from that and the focus of 50.
  SetByUser(tag, OSTREL_TAG_FNUMBER_PRESET, GeData(Int32(16)));
  EXPECT_DOUBLE_EQ(bc->GetFloat(OSTREL_TAG_FNUMBER), 5.6);
  EXPECT_DOUBLE_EQ(bc->GetFloat(size), ApertureRadius(doc, 50.0, 5.6));

  // A typed f-number need not match a preset, so the preset goes back to 0 while the size still
  // follows.
  SetByUser(tag, OSTREL_TAG_FNUMBER, GeData(4.0));
  EXPECT_EQ(bc->GetInt32(OSTREL_TAG_FNUMBER_PRESET), 0);
  EXPECT_DOUBLE_EQ(bc->GetFloat(size), ApertureRadius(doc, 50.0, 4.0));

  // Written straight to the container, so no reaction runs and the f-number is still 4. Turning
  // the switch on then has to work backwards from the size to 11, with a small tolerance for
  // rounding.
  bc->SetFloat(size, ApertureRadius(doc, 50.0, 11.0));
  SetByUser(tag, OSTREL_TAG_FROM_FNUMBER, GeData(Int32(1)));
  EXPECT_NEAR(bc->GetFloat(OSTREL_TAG_FNUMBER), 11.0, 1e-9);

  // Nothing is stored from a size or an f-number that is not positive.
  SetByUser(tag, size, GeData(0.0));
  EXPECT_NEAR(bc->GetFloat(OSTREL_TAG_FNUMBER), 11.0, 1e-9);
  // The size stays at the 0.0 set two steps earlier. Had the zero f-number been used as a divisor,
  // the size would no longer be finite.
  SetByUser(tag, OSTREL_TAG_FNUMBER, GeData(0.0));
  EXPECT_DOUBLE_EQ(bc->GetFloat(size), 0.0);
  EXPECT_TRUE(std::isfinite(bc->GetFloat(size)));

  // Another entry stores nothing.
  BaseTag* meshTag = TagOn(AddObject());
  // 7.0 only serves to show an overwrite; the same change on a camera's tag would replace it.
  meshTag->GetDataInstance()->SetFloat(size, 7.0);
  SetByUser(meshTag, OSTREL_TAG_FNUMBER, GeData(2.0));
  EXPECT_EQ(meshTag->GetDataInstance()->GetFloat(size), 7.0);
}

// The point mode the tag shows and the point shape the particles are written with are one
// choice for the renderer's modes; a custom shape keeps the mode shown.
TEST_F(OstrelTagTest, ThePointModeAndThePointShapeFollowEachOther) {
  BaseTag* tag = TagOn(AddObject(Oparticle));
  BaseContainer* bc = tag->GetDataInstance();
  const Int32 mode = P("points.mode");
  SetByUser(tag, mode, GeData(Int32(2)));
  EXPECT_EQ(bc->GetInt32(POINT_SHAPE), 2);
  SetByUser(tag, POINT_SHAPE, GeData(Int32(0)));
  EXPECT_EQ(bc->GetInt32(mode), 0);
  // A custom shape has no counterpart among the renderer's modes, so the mode keeps the 0 from the
  // step before.
  SetByUser(tag, POINT_SHAPE, GeData(Int32(POINT_SHAPE_CUSTOM_CHILDREN)));
  EXPECT_EQ(bc->GetInt32(mode), 0);
}

TEST_F(OstrelTagTest, RecordingThePoseReportsInTheStatusBar) {
  PolygonObject* quad = Quad();
  doc->InsertObject(quad, nullptr, nullptr);
  BaseTag* tag = TagOn(quad);
  // No reference object is linked, so the tagged quad itself is recorded.
  Press(tag, OSTREL_TAG_RECORD);
  EXPECT_EQ(hosttest::StatusText(), "Reference object recorded successfully");
  EXPECT_EQ(tag->GetDataInstance()->GetString(OSTREL_TAG_RECORD_SUMMARY), String("4 points and 4 normals are stored"));

  // Switching a record option on records only while no pose is stored.
  hosttest::ResetUserInterface();
  // The status text was emptied just before, so an empty text now means that no second recording
  // ran over the stored pose.
  SetByUser(tag, OSTREL_TAG_EXPORT_PREF, GeData(true));
  EXPECT_EQ(hosttest::StatusText(), "");

  BaseTag* nullTag = TagOn(AddObject(Onull));
  // A null has no points to record. The attempt must report its failure and still bring the
  // summary up to date with zero counts.
  Press(nullTag, OSTREL_TAG_RECORD);
  EXPECT_EQ(hosttest::StatusText(), "Failed to record reference object");
  EXPECT_EQ(nullTag->GetDataInstance()->GetString(OSTREL_TAG_RECORD_SUMMARY), String("0 points and 0 normals are stored"));
  hosttest::ResetUserInterface();
}

TEST_F(OstrelTagTest, ButtonsAndParameterReactions) {
  BaseObject* mesh = AddObject();
  BaseTag* tag = TagOn(mesh);
  // Clearing also works when nothing is stored, and writes the summary all the same.
  Press(tag, OSTREL_TAG_CLEAR_RECORD);
  EXPECT_TRUE(Data(tag)->GetReferenceGeometry().IsEmpty());
  EXPECT_EQ(tag->GetDataInstance()->GetString(OSTREL_TAG_RECORD_SUMMARY), String("0 points and 0 normals are stored"));

  SetByUser(tag, LIGHT_GROUP, GeData(String("fill")));
  // The whole list of calls is compared, so the change of light group must call this command once
  // and no other command may be called.
  EXPECT_EQ(HostTestCommandCalls(), (std::vector<std::pair<Int32, Int32>>{{1058442, 0}}));

  const Vector before = tag->GetDataInstance()->GetVector(LIGHT_TEMPERATURE_COLOR);
  SetByUser(tag, LIGHT_TEMPERATURE, GeData(Int32(3000)));
  EXPECT_NE(tag->GetDataInstance()->GetVector(LIGHT_TEMPERATURE_COLOR), before);

  // The data-change message counts changes.
  tag->SetDirty(DIRTYFLAGS_DATA);
  tag->Message(7, nullptr);
  const Int32 first = tag->GetDataInstance()->GetInt32(OSTREL_TAG_CHANGE_COUNT);
  tag->Message(7, nullptr);
  EXPECT_EQ(tag->GetDataInstance()->GetInt32(OSTREL_TAG_CHANGE_COUNT), first);
  // The message can arrive without data, and the tag must then return true without touching the
  // missing pointer.
  EXPECT_TRUE(tag->Message(MSG_DESCRIPTION_POSTSETPARAMETER, nullptr));

  // The private requests: defaults, and the pose handed out.
  BaseContainer request;
  request.SetInt32(1000, 1050);
  tag->Message(9, &request);
  // The answer is the address of the tag's own pose, not a copy, so whoever asks may use it only
  // while the tag lives.
  EXPECT_EQ(request.GetVoid(2011), &Data(tag)->GetReferenceGeometry());
}

TEST_F(OstrelTagTest, MarkingMaterialsLooksAtLightFiltersAndCameraFilterMaps) {
  BaseMaterial* filter = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(filter);
  InExcludeData filters;
  filters.InsertObject(filter, 1);

  // A mesh entry marks nothing and registers nothing.
  BaseTag* meshTag = TagOn(AddObject());
  meshTag->GetDataInstance()->SetData(LIGHT_FILTERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, filters));
  meshTag->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_FALSE(filter->GetAllBits() & 4);
  EXPECT_EQ(C4DOxLights::GetInstance(true)->FindByName("polymesh", false), nullptr);

  // A light entry marks its filters.
  BaseObject* light = AddObject(Olight);
  BaseTag* lightTag = TagOn(light);
  // Marking is tied to entries the light registry knows, so the light's entry is looked up there
  // before a mark is expected.
  if (C4DOxLights::GetInstance(true)->FindByName(Entry(lightTag).c_str(), false)) {
    lightTag->GetDataInstance()->SetData(LIGHT_FILTERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, filters));
    lightTag->Message(MSG_MARK_MATERIALS, nullptr);
    EXPECT_TRUE(filter->GetAllBits() & 4);
  }

  // A camera entry marks the element linked as its filter map.
  BaseMaterial* map = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(map);
  BaseTag* cameraTag = TagOn(Camera());
  cameraTag->GetDataInstance()->SetLink(P("persp_camera.filtermap"), map);
  // The same message has two uses, told apart by its data: with a document it serves a recording
  // that is due, without data it marks. The case that marks nothing comes first, because the bit
  // stays set once it is made.
  cameraTag->Message(MSG_MARK_MATERIALS, doc);  // with data: nothing marked
  EXPECT_FALSE(map->GetAllBits() & 4);
  cameraTag->Message(MSG_MARK_MATERIALS, nullptr);
  EXPECT_TRUE(map->GetAllBits() & 4);
}

}  // namespace

}  // namespace ostrel_tag_test
