// Plug-in registry: registration, allocation by id, the host calling the plug-in's
// virtuals, document evaluation building generator caches, and data-type classes.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "c4d.h"
#include "host_testing.h"
#include "support/RendererVideoPost.h"

namespace registry_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The ids differ across all kinds of plug-in, because the registry refuses an id that is taken
// even when the second plug-in is of another type.
constexpr Int32 kTagId = 1999101;
constexpr Int32 kObjectId = 1999102;
constexpr Int32 kHookId = 1999103;
constexpr Int32 kVideoPostId = 1999104;
constexpr Int32 kLateHookId = 1999111;
constexpr Int32 kSilentHookId = 1999112;

// One log shared by the plug-in classes below, so that the order of calls between different
// plug-ins can be compared. `SetUp` empties it, and tests empty it again just before the step they
// check.
std::vector<std::string> g_calls;

class RecordingTag : public TagData {
public:
  static NodeData* Alloc() { return NewObjClear<RecordingTag>(); }
  Bool Init(GeListNode* node, Bool isCloneInit) override {
    g_calls.push_back(isCloneInit ? "init-clone" : "init");
    // Written for a clone as well. The clone test relies on the source's container replacing this
    // value afterwards.
    static_cast<BaseList2D*>(node)->GetDataInstance()->SetFloat(1000, 0.5);
    return true;
  }
  void Free(GeListNode*) override { g_calls.push_back("free"); }
  Bool Message(GeListNode*, Int32 type, void* data) override {
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER) {
      const auto* post = static_cast<DescriptionPostSetValue*>(data);
      // Logs the first level of the id only, so a parameter set through `DescID(1000)` gives
      // "post-set 1000".
      g_calls.push_back("post-set " + std::to_string((*post->descid)[0].id));
    }
    return true;
  }
  Bool CopyTo(NodeData* dest, const GeListNode*, GeListNode*, Int32, AliasTrans*) const override {
    // The counter is a C++ member and not part of the node's container, so a clone has it only
    // because it is carried over here.
    static_cast<RecordingTag*>(dest)->counter = counter;
    g_calls.push_back("copy");
    return true;
  }
  Bool GetDParameter(const GeListNode*, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override {
    // Other ids return true with the flags untouched, which leaves the answer to the host and the
    // node's container.
    if (id[0].id != 2000) return true;
    data = GeData(counter);
    // This flag tells the host that `data` already holds the answer. It is added to the flags
    // passed in, not put in their place.
    flags = flags | DESCFLAGS_GET_PARAM_GET;
    return true;
  }
  EXECUTIONRESULT Execute(BaseTag*, BaseDocument*, BaseObject* op, BaseThread*, Int32, EXECUTIONFLAGS) override {
    ++counter;
    g_calls.push_back("execute " + op->GetName().GetUtf8());
    return EXECUTIONRESULT_OK;
  }
  Int32 counter;  // zero from the host's zeroed memory
};

class FailingInitObject : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<FailingInitObject>(); }
  Bool Init(GeListNode*, Bool) override { return false; }
};

class CountingHook : public SceneHookData {
public:
  static NodeData* Alloc() { return NewObjClear<CountingHook>(); }
  Bool AddToExecution(BaseSceneHook* node, PriorityList* list) override {
    // A hook gets its turn by adding itself to the list, and the priority given here is the one
    // that `Execute` receives.
    return list->Add(node, EXECUTIONPRIORITY_EXPRESSION, EXECUTIONFLAGS_NONE);
  }
  EXECUTIONRESULT Execute(BaseSceneHook*, BaseDocument*, BaseThread*, Int32 priority, EXECUTIONFLAGS) override {
    g_calls.push_back("hook " + std::to_string(priority));
    return EXECUTIONRESULT_OK;
  }
};

// Asks to run after the generators; the host calls it there with the pass's flags.
class LateHook : public SceneHookData {
public:
  static NodeData* Alloc() { return NewObjClear<LateHook>(); }
  Bool AddToExecution(BaseSceneHook* node, PriorityList* list) override {
    // Far above the 1000 this hook is registered with, so the test can tell which of the two
    // numbers decides the order.
    return list->Add(node, 10100, EXECUTIONFLAGS_NONE);
  }
  EXECUTIONRESULT Execute(BaseSceneHook*, BaseDocument*, BaseThread*, Int32 priority, EXECUTIONFLAGS flags) override {
    g_calls.push_back("late " + std::to_string(priority) + " " + std::to_string(Int32(flags)));
    return EXECUTIONRESULT_OK;
  }
};

// Never asks: never executed.
class SilentHook : public SceneHookData {
public:
  static NodeData* Alloc() { return NewObjClear<SilentHook>(); }
  EXECUTIONRESULT Execute(BaseSceneHook*, BaseDocument*, BaseThread*, Int32, EXECUTIONFLAGS) override {
    g_calls.push_back("silent");
    return EXECUTIONRESULT_OK;
  }
};

// Adds nothing of its own; it exists to be registered, allocated and found again after a reset.
class PlainVideoPost : public VideoPostData {
public:
  static NodeData* Alloc() { return NewObjClear<PlainVideoPost>(); }
};

class CountingCommand : public CommandData {
public:
  // The counter belongs to the test and is held by reference, so it must outlive the last
  // `Execute`.
  explicit CountingCommand(int& runs) : runs_(runs) {}
  Bool Execute(BaseDocument*, GeDialog*) override {
    ++runs_;
    return true;
  }

private:
  int& runs_;
};

// A data type that counts its live values and says when its class goes.
struct CountedValue : CustomDataType {
  Int32 number = 0;
};
// Both references point at locals of the test. The destructor writes to one of them, so the class
// must be gone before those locals are.
class CountingDataType : public CustomDataTypeClass {
public:
  static constexpr Int32 kId = 1999120;
  CountingDataType(int& liveValues, bool& destroyed) : liveValues_(liveValues), destroyed_(destroyed) {}
  ~CountingDataType() override { destroyed_ = true; }
  Int32 GetId() override { return kId; }
  CustomDataType* AllocData() override {
    ++liveValues_;
    return new CountedValue;
  }
  void FreeData(CustomDataType* data) override {
    --liveValues_;
    // Cast back to the type that `AllocData` created, so that the delete matches the new.
    delete static_cast<CountedValue*>(data);
  }
  Bool CopyData(const CustomDataType* source, CustomDataType* dest, AliasTrans*) override {
    static_cast<CountedValue*>(dest)->number = static_cast<const CountedValue*>(source)->number;
    return true;
  }
  Int32 Compare(const CustomDataType* a, const CustomDataType* b) override {
    // Tells equal from different only: 0 means equal, and 1 says nothing about which value is
    // larger.
    return static_cast<const CountedValue*>(a)->number == static_cast<const CountedValue*>(b)->number ? 0 : 1;
  }
  // Writing and reading report success without touching the file, so the number would not survive
  // being saved and loaded.
  Bool WriteData(const CustomDataType*, HyperFile*) override { return true; }
  Bool ReadData(CustomDataType*, HyperFile*, Int32) override { return true; }

private:
  int& liveValues_;
  bool& destroyed_;
};

class Registry : public ::testing::Test {
protected:
  // Reset on both sides: other tests of the program register and allocate too.
  void SetUp() override {
    ResetHost();
    g_calls.clear();
  }
  void TearDown() override { ResetHost(); }
  static void ResetHost() {
    HostTestResetRegistry();
    HostTestResetDocuments();
  }
};

// Follows one tag from registration through setting, reading and cloning to its release. The
// allocation count taken first is the balance that the end must return to.
TEST_F(Registry, AllocationBuildsThePluginObjectAndCallsInit) {
  const Int before = HostAllocationCount();
  ASSERT_TRUE(RegisterTagPlugin(kTagId, String("Recording"), TAG_VISIBLE, &RecordingTag::Alloc, String("trecording"), nullptr, 0));
  BaseTag* tag = BaseTag::Alloc(kTagId);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(g_calls, std::vector<std::string>{"init"});
  EXPECT_DOUBLE_EQ(tag->GetDataInstance()->GetFloat(1000), 0.5);
  // Nothing in the class assigns the counter before this, so the 0 comes from the cleared memory
  // of `NewObjClear`.
  EXPECT_EQ(tag->GetNodeData<RecordingTag>()->counter, 0);
  EXPECT_EQ(tag->GetNodeData()->Get(), tag);
  EXPECT_EQ(tag->GetInfo(), TAG_VISIBLE);
  EXPECT_EQ(tag->GetTypeName(), String("Recording"));
  // The tag and its plug-in object count as one allocation together.
  EXPECT_EQ(HostAllocationCount(), before + 1);

  tag->SetParameter(DescID(1000), GeData(0.75));
  EXPECT_EQ(g_calls.back(), "post-set 1000");
  GeData d;
  // Set directly on the plug-in object, past the container, so that the 7 read below can only come
  // from `GetDParameter`.
  tag->GetNodeData<RecordingTag>()->counter = 7;
  ASSERT_TRUE(tag->GetParameter(DescID(2000), d));
  EXPECT_EQ(d.GetInt32(), 7);  // answered by the plug-in

  g_calls.clear();
  auto* copy = static_cast<BaseTag*>(tag->GetClone());
  // The clone is initialised first and copied into second. In the other order `Init` would put
  // defaults over the copied values.
  EXPECT_EQ((std::vector<std::string>{"init-clone", "copy"}), g_calls);
  EXPECT_EQ(copy->GetNodeData<RecordingTag>()->counter, 7);
  // 0.75 and not the 0.5 that the clone's own `Init` wrote, so the container was copied after it.
  EXPECT_DOUBLE_EQ(copy->GetDataInstance()->GetFloat(1000), 0.75);

  g_calls.clear();
  BaseTag::Free(tag);
  BaseTag::Free(copy);
  EXPECT_EQ((std::vector<std::string>{"free", "free"}), g_calls);
  EXPECT_EQ(HostAllocationCount(), before);
}

// A plug-in's Free is called while its element is whole: it may treat the node as the
// element's own type.
template <class Data, class Element>
class TypeCheckingData : public Data {
public:
  static NodeData* Alloc() { return NewObjClear<TypeCheckingData>(); }
  // A `dynamic_cast` goes by the object's type at that moment. Once the element's own destructor
  // has finished and a base destructor runs, the object counts as the base alone and the cast
  // gives null, which is logged as "partly gone".
  void Free(GeListNode* node) override { g_calls.push_back(dynamic_cast<Element*>(node) ? "whole" : "partly gone"); }
};

// Runs the same check over four kinds of element, as each has its own `Free` and its own class to
// destroy.
TEST_F(Registry, PluginObjectsAreFreedWhileTheirElementIsWhole) {
  ASSERT_TRUE(RegisterTagPlugin(1999121, String("T"), 0, &TypeCheckingData<TagData, BaseTag>::Alloc, String(), nullptr, 0));
  ASSERT_TRUE(RegisterShaderPlugin(1999122, String("S"), 0, &TypeCheckingData<ShaderData, BaseShader>::Alloc, String(), 0));
  ASSERT_TRUE(RegisterVideoPostPlugin(1999123, String("V"), 0, &TypeCheckingData<VideoPostData, BaseVideoPost>::Alloc,
                                      String(), 0, 0));
  ASSERT_TRUE(
      RegisterMaterialPlugin(1999124, String("M"), 0, &TypeCheckingData<MaterialData, BaseMaterial>::Alloc, String(), 0));
  BaseTag* tag = BaseTag::Alloc(1999121);
  BaseShader* shader = BaseShader::Alloc(1999122);
  BaseVideoPost* videoPost = BaseVideoPost::Alloc(1999123);
  BaseMaterial* material = BaseMaterial::Alloc(1999124);
  // All four are needed before the frees: with one missing, the log would be short for a reason
  // other than the order of destruction.
  ASSERT_TRUE(tag && shader && videoPost && material);
  g_calls.clear();
  BaseTag::Free(tag);
  BaseShader::Free(shader);
  BaseVideoPost::Free(videoPost);
  BaseMaterial::Free(material);
  EXPECT_EQ(g_calls, std::vector<std::string>(4, "whole"));
}

// Goes through the ways a registration can fail, then shows that a failed one leaves no entry and
// that a good one is found only under its own type.
TEST_F(Registry, RefusedAndDuplicateRegistrations) {
  HostTestRefuseRegistration(kObjectId);
  EXPECT_FALSE(RegisterObjectPlugin(kObjectId, String("X"), 0, &FailingInitObject::Alloc, String(), nullptr, 0));
  EXPECT_EQ(FindPlugin(kObjectId), nullptr);
  // Lifts the refusal again, so the same id and arguments succeed on the next line and the refusal
  // is shown to be the only obstacle.
  HostTestRefuseRegistration(kObjectId, false);
  EXPECT_TRUE(RegisterObjectPlugin(kObjectId, String("X"), 0, &FailingInitObject::Alloc, String(), nullptr, 0));
  EXPECT_FALSE(RegisterTagPlugin(kObjectId, String("Y"), 0, &RecordingTag::Alloc, String(), nullptr, 0));  // id taken
  // The host's own types occupy their ids as plug-ins do, so a plug-in can't take the place of the
  // cube.
  EXPECT_FALSE(RegisterObjectPlugin(Ocube, String("Cube2"), 0, &FailingInitObject::Alloc, String(), nullptr, 0));
  EXPECT_FALSE(RegisterObjectPlugin(1999199, String("no allocator"), 0, nullptr, String(), nullptr, 0));
  // The registration is good and the plug-in can be found, yet a false `Init` turns the allocation
  // into a null pointer.
  EXPECT_EQ(BaseObject::Alloc(kObjectId), nullptr);  // Init failed
  EXPECT_EQ(FindPlugin(kObjectId, PLUGINTYPE_OBJECT)->GetName(), String("X"));
  EXPECT_EQ(FindPlugin(kObjectId, PLUGINTYPE_TAG), nullptr);

  const auto log = HostTestRegistrationLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].id, kObjectId);
  EXPECT_EQ(log[0].type, PLUGINTYPE_OBJECT);

  EXPECT_TRUE(RegisterDescription(kObjectId, String("Oxobject")));
  // Descriptions are refused by name and not by id, unlike the plug-ins above.
  HostTestRefuseDescription(String("Obroken"));
  EXPECT_FALSE(RegisterDescription(1999198, String("Obroken")));
  EXPECT_EQ(GetRegisteredDescription(kObjectId), String("Oxobject"));
  EXPECT_TRUE(RegisterIconFromFile(kObjectId, Filename("/res/icon.png"), 0, 0, -1, -1, 0));
  ASSERT_NE(FindIcon(kObjectId), nullptr);
  EXPECT_EQ(FindIcon(kObjectId)->file.GetString(), String("/res/icon.png"));

  HostTestResetRegistry();
  EXPECT_EQ(FindPlugin(kObjectId), nullptr);
  EXPECT_NE(FindPlugin(Ocube), nullptr);  // the host's own types stay
}

TEST_F(Registry, SceneHooksAndTagsRunWhenTheDocumentIsEvaluated) {
  ASSERT_TRUE(RegisterSceneHookPlugin(kLateHookId, String("Late"), 0, &LateHook::Alloc, 1000, 0));
  ASSERT_TRUE(RegisterSceneHookPlugin(kHookId, String("Hook"), 0, &CountingHook::Alloc, 3000, 0));
  ASSERT_TRUE(RegisterSceneHookPlugin(kSilentHookId, String("Silent"), 0, &SilentHook::Alloc, 3000, 0));
  ASSERT_TRUE(RegisterTagPlugin(kTagId, String("Recording"), TAG_EXPRESSION, &RecordingTag::Alloc, String(), nullptr, 0));
  BaseDocument* doc = BaseDocument::Alloc();
  // The hooks were registered before the document was allocated, and the document has this one
  // without anything being inserted.
  ASSERT_NE(doc->FindSceneHook(kHookId), nullptr);
  BaseObject* op = BaseObject::Alloc(Onull);
  op->SetName(String("n"));
  doc->InsertObject(op, nullptr, nullptr);
  op->MakeTag(kTagId);
  // Making the tag has logged an "init", which would otherwise stand in front of the calls of the
  // pass.
  g_calls.clear();
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  // The order follows the priorities asked for in `AddToExecution`, not the registration: the late
  // hook was registered first, with 1000, and still runs last at 10100. The 14 is the flag value
  // the hook receives when all three switches of the pass are on. The silent hook is absent
  // because it never added itself to the list.
  EXPECT_EQ((std::vector<std::string>{"hook 3000", "execute n", "late 10100 14"}), g_calls);
  g_calls.clear();
  // With only the cache switch on, neither hooks nor tags run. The pass itself still counts, which
  // makes the count below 2.
  doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(doc->GetExecutePassesCount(), 2);
  BaseDocument::Free(doc);
}

TEST_F(Registry, ExecutePassesBuildsTheCubeCache) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* cube = BaseObject::Alloc(Ocube);
  cube->SetName(String("Cube"));
  cube->SetRelPos(Vector(0, 100, 0));
  doc->InsertObject(cube, nullptr, nullptr);
  EXPECT_EQ(cube->GetCache(), nullptr);
  EXPECT_TRUE(cube->GetInfo() & OBJECT_GENERATOR);

  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  // Also gives null when the cache is some other kind of object, so the check below covers a
  // missing cache and a wrong one.
  auto* poly = dynamic_cast<PolygonObject*>(cube->GetCache());
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->GetPointCount(), 8);
  EXPECT_EQ(poly->GetPolygonCount(), 6);
  EXPECT_EQ(poly->GetCacheParent(), cube);
  // The cache is not part of the document's tree and is tied to the cube through its cache parent
  // alone, yet its global matrix follows the cube's position.
  EXPECT_EQ(poly->GetDocument(), nullptr);
  EXPECT_EQ(poly->GetMg().off, Vector(0, 100, 0));
  EXPECT_NE(poly->GetTag(Tuvw), nullptr);
  // Every face points away from the centre.
  for (Int32 i = 0; i < poly->GetPolygonCount(); ++i) {
    const CPolygon& p = poly->GetPolygonR()[i];
    const Vector* v = poly->GetPointR();
    // The cross product of the two diagonals is the face's normal. The points are local, with the
    // cube's centre at the origin, so the sum of the corners points from the centre to the face.
    // For a top face a(-100,100,-100), b(-100,100,100), c(100,100,100), d(100,100,-100) the
    // diagonals (-200,0,200) and (200,0,200) give (0,80000,0), the sum is (0,400,0), and their dot
    // product is positive.
    const Vector n = Cross(v[p.b] - v[p.d], v[p.c] - v[p.a]);
    EXPECT_GT(Dot(n, v[p.a] + v[p.b] + v[p.c] + v[p.d]), 0.0) << i;
  }
  // The radius is half the size on each axis, so this is a cube of 200 units a side.
  EXPECT_EQ(cube->GetRad(), Vector(100, 100, 100));

  // An unchanged cube keeps its cache; a changed one gets a new cache.
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  EXPECT_EQ(cube->GetCache(), poly);
  cube->SetParameter(DescID(PRIM_CUBE_SUBX), GeData(2));
  // True says that the cache no longer fits the parameters. `poly` belongs to the old cache and
  // must not be used after the next pass.
  EXPECT_TRUE(cube->CheckCache());
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  ASSERT_NE(cube->GetCache(), nullptr);
  // The four faces that run along x split in two and make 8; the two end faces stay whole, 8 + 2 =
  // 10.
  EXPECT_EQ(static_cast<PolygonObject*>(cube->GetCache())->GetPolygonCount(), 10);  // two segments along x on four faces

  // A switched-off generator has no cache.
  cube->SetDeformMode(false);
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  EXPECT_EQ(cube->GetCache(), nullptr);
  BaseDocument::Free(doc);
}

TEST_F(Registry, SphereAndPlaneCachesAndPhongNormals) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* sphere = BaseObject::Alloc(Osphere);
  BaseObject* plane = BaseObject::Alloc(Oplane);
  doc->InsertObject(sphere, nullptr, nullptr);
  doc->InsertObject(plane, nullptr, nullptr);
  sphere->SetParameter(DescID(PRIM_SPHERE_SUB), GeData(8));
  doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  auto* ball = static_cast<PolygonObject*>(sphere->GetCache());
  ASSERT_NE(ball, nullptr);
  // Eight segments around make four bands from pole to pole. Between the bands lie 3 rings of 8
  // points, and the two poles bring the 24 to 26.
  EXPECT_EQ(ball->GetPointCount(), 2 + 3 * 8);
  EXPECT_EQ(ball->GetPolygonCount(), 4 * 8);
  auto* flat = static_cast<PolygonObject*>(plane->GetCache());
  ASSERT_NE(flat, nullptr);
  // A grid of 20 by 20 quads, which needs 21 by 21 = 441 points.
  EXPECT_EQ(flat->GetPolygonCount(), 400);
  EXPECT_EQ(flat->GetPointCount(), 441);
  // Seen from above (+z up) a texture stands upright: v is 0 along the +z edge, u along +x.
  auto* uvws = static_cast<UVWTag*>(flat->GetTag(Tuvw));
  ASSERT_NE(uvws, nullptr);
  for (Int32 i = 0; i < flat->GetPolygonCount(); ++i) {
    const CPolygon& polygon = flat->GetPolygonR()[i];
    const UVWStruct uvw = uvws->GetSlow(i);
    // Three corners are enough here, since the expected mapping is linear in x and z and they do
    // not lie on one line.
    for (const auto& [point, uv] : {std::pair{polygon.a, uvw.a}, std::pair{polygon.b, uvw.b}, std::pair{polygon.c, uvw.c}}) {
      const Vector p = flat->GetPointR()[point];
      // The plane reaches from -200 to 200, so x = -200 gives u = 0, x = 0 gives 0.5 and x = 200
      // gives 1. In the line below z is turned round: z = 200 gives v = 0 and z = -200 gives 1.
      EXPECT_NEAR(uv.x, (p.x + 200.0) / 400.0, 1e-9) << i;
      EXPECT_NEAR(uv.y, (200.0 - p.z) / 400.0, 1e-9) << i;
    }
  }

  ball->MakeTag(Tphong);
  // The steps of this coarse sphere are 45 degrees, 360 / 8 around and 180 / 4 from pole to pole.
  // A limit of 89 degrees lies well above them, so the edges are smoothed and not kept sharp.
  ball->GetTag(Tphong)->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, DegToRad(89.0));
  Vector32* normals = ball->CreatePhongNormals();
  ASSERT_NE(normals, nullptr);
  // A smoothed normal at a point lies along the point's direction from the centre.
  const CPolygon& p = ball->GetPolygonR()[8];
  const Vector dir = ball->GetPointR()[p.a].GetNormalized();
  // The array holds four normals per polygon, so corner a of polygon 8 is entry 32. A dot product
  // of 0.95 allows about 18 degrees between the normal and the direction.
  EXPECT_GT(Dot(Vector(normals[8 * 4]), dir), 0.95);
  // The array from `CreatePhongNormals` belongs to the caller, who releases it with `DeleteMem`.
  DeleteMem(normals);
  BaseDocument::Free(doc);
}

// A sphere made as the menu makes it carries a Phong tag, and so does its cache, whose
// normals are then smoothed; without the tag the cache's normals are its facets'.
TEST_F(Registry, MenuPrimitivesCarryAPhongTagIntoTheirCache) {
  ASSERT_TRUE(CallCommand(Osphere));
  BaseDocument* doc = GetActiveDocument();
  BaseObject* sphere = doc->GetActiveObject();
  ASSERT_NE(sphere, nullptr);
  ASSERT_NE(sphere->GetTag(Tphong), nullptr);
  // Evaluates the document again at each call and fetches the cache anew, because the second call
  // has to see the rebuilt one. The result is the cosine between a corner's normal and the
  // direction of its point, 1 when they agree.
  const auto first_normal_along_its_point = [&] {
    doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
    auto* ball = static_cast<PolygonObject*>(sphere->GetCache());
    EXPECT_NE(ball, nullptr);
    // On its own the 0.0 would satisfy the later check for facets, but the expectation above has
    // already failed the test by then.
    if (!ball) return 0.0;
    Vector32* normals = ball->CreatePhongNormals();
    const CPolygon& p = ball->GetPolygonR()[30];
    const double along = Dot(Vector(normals[30 * 4]), ball->GetPointR()[p.a].GetNormalized());
    DeleteMem(normals);
    return along;
  };
  // 0.999 is the cosine of about 2.6 degrees, narrow enough to tell a smoothed normal from that of
  // a flat facet.
  EXPECT_GT(first_normal_along_its_point(), 0.999) << "smoothed";
  BaseTag* phong = sphere->GetTag(Tphong);
  // Taken off the sphere before it is freed, so the object keeps no link to a tag that is gone.
  phong->Remove();
  BaseTag::Free(phong);
  // Marks the sphere as changed. An unchanged generator keeps its cache, and the old cache still
  // carries the Phong tag.
  sphere->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_LT(first_normal_along_its_point(), 0.999) << "facets";
}

TEST_F(Registry, CallCommandCreatesObjectsInTheActiveDocument) {
  EXPECT_TRUE(CallCommand(Ocamera));
  BaseDocument* doc = GetActiveDocument();
  BaseObject* cam = doc->GetActiveObject();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->GetType(), Ocamera);
  // The new object is both the active one and the first in the document.
  EXPECT_EQ(doc->GetFirstObject(), cam);
  EXPECT_DOUBLE_EQ(cam->GetDataInstance()->GetFloat(CAMERA_FOCUS), 36.0);
  EXPECT_FALSE(CallCommand(1999555));

  bool ran = false;
  SetCommandHandler([&](BasePlugin* plugin, Int32 subid) {
    // Checks the plug-in and the sub-id together, so `ran` turns true only if both reach the
    // handler unchanged.
    ran = plugin->GetID() == 1999556 && subid == 3;
    return true;
  });
  PluginRegistration reg;
  reg.id = 1999556;
  reg.type = PLUGINTYPE_COMMAND;
  reg.name = String("Cmd");
  // Registered from a bare record without a command object, so it is the handler above that has to
  // answer the call.
  ASSERT_TRUE(RegisterPlugin(reg));
  EXPECT_TRUE(CallCommand(1999556, 3));
  EXPECT_TRUE(ran);
  EXPECT_EQ(FindPluginByName(String("Cmd"), PLUGINTYPE_COMMAND)->GetID(), 1999556);
}

// A reset has to remove what a test added, keep what was registered for the whole process and put
// the host's command runner back. Each of the three is checked in turn.
TEST_F(Registry, AResetLeavesTheRegistryAsAFreshHostHasIt) {
  // Registrations made once per process stay; the rest go.
  static const bool registered = HostTestRegisterForProcess(
      [] { return RegisterVideoPostPlugin(kVideoPostId, String("Kept"), 0, &PlainVideoPost::Alloc, String(), 0, 0); });
  EXPECT_TRUE(registered);
  ASSERT_TRUE(RegisterObjectPlugin(kObjectId, String("X"), 0, &FailingInitObject::Alloc, String(), nullptr, 0));
  BaseDocument* doc = BaseDocument::Alloc();
  // Done once before the reset and once after it, to show that the renderer's one-time
  // registration survives.
  ASSERT_NE(AddRendererVideoPost(doc), nullptr);
  HostTestResetRegistry();
  EXPECT_EQ(FindPlugin(kObjectId), nullptr);
  EXPECT_EQ(FindPlugin(kVideoPostId, PLUGINTYPE_VIDEOPOST)->GetName(), String("Kept"));
  BaseVideoPost* kept = BaseVideoPost::Alloc(kVideoPostId);
  EXPECT_NE(kept, nullptr);
  BaseVideoPost::Free(kept);
  EXPECT_NE(AddRendererVideoPost(doc), nullptr);  // a fixture's one-time registration
  BaseDocument::Free(doc);

  // Commands registered after a reset run through the host's own runner, also after a test
  // replaced it.
  int runs = 0;
  // A runner that refuses everything. If it outlived the reset, the command below would return
  // false and `runs` would stay at 0.
  SetCommandHandler([](BasePlugin*, Int32) { return false; });
  HostTestResetRegistry();
  // The new command is handed to the registry, and the test does not delete it.
  ASSERT_TRUE(RegisterCommandPlugin(1999557, String("Count"), 0, nullptr, String(), new CountingCommand(runs)));
  EXPECT_TRUE(CallCommand(1999557));
  EXPECT_EQ(runs, 1);
  // A null handler stands for the host's own runner, so the command still runs and the count goes
  // to 2.
  SetCommandHandler(nullptr);
  EXPECT_TRUE(CallCommand(1999557));
  EXPECT_EQ(runs, 2);
}

TEST_F(Registry, ValuesOfADataTypeOutliveItsRegistration) {
  // A plug-in may hold values of its types (in a cache, say) past the registration, as
  // through a registry reset: they are copied, compared and freed by their own class, which
  // goes with the last of them.
  int liveValues = 0;
  bool destroyed = false;
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("Counted"), 0, new CountingDataType(liveValues, destroyed), 0));
  // Builds a default value through the registered class, which makes one live value. It is held by
  // pointer so that the test can choose when it goes.
  auto value = std::make_unique<GeData>(CountingDataType::kId, DEFAULTVALUE);
  value->GetCustomDataType<CountedValue>(CountingDataType::kId)->number = 7;
  HostTestResetRegistry();
  EXPECT_EQ(FindCustomDataTypePlugin(CountingDataType::kId), nullptr);
  EXPECT_TRUE(GeData(CountingDataType::kId, DEFAULTVALUE).IsNil());  // no new values of a gone type
  // The registry no longer knows the type, so the copy has to be made by the class that the value
  // itself keeps alive. That brings the live values to 2.
  auto copy = std::make_unique<GeData>(*value);
  ASSERT_NE(copy->GetCustomDataType<CountedValue>(CountingDataType::kId), nullptr);
  EXPECT_EQ(copy->GetCustomDataType<CountedValue>(CountingDataType::kId)->number, 7);
  // Compares through the class's own `Compare`, which looks at the number, 7 in both.
  EXPECT_EQ(*copy, *value);
  EXPECT_EQ(liveValues, 2);
  value.reset();
  EXPECT_EQ(liveValues, 1);
  // One value is left, and it still needs the class for its own release.
  EXPECT_FALSE(destroyed);
  copy.reset();
  EXPECT_EQ(liveValues, 0);
  EXPECT_TRUE(destroyed);

  // Without values the class goes with the registration, and a refused registration
  // deletes it at once.
  destroyed = false;
  // The same id can be registered again, since nothing of the first class is left.
  ASSERT_TRUE(RegisterCustomDataTypePlugin(String("Counted"), 0, new CountingDataType(liveValues, destroyed), 0));
  HostTestResetRegistry();
  EXPECT_TRUE(destroyed);
  destroyed = false;
  HostTestRefuseRegistration(CountingDataType::kId);
  // The class is handed over even when the registration fails: the host deletes it, and a caller
  // that deleted it as well would free it twice.
  EXPECT_FALSE(RegisterCustomDataTypePlugin(String("Counted"), 0, new CountingDataType(liveValues, destroyed), 0));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(liveValues, 0);
}

}  // namespace

}  // namespace registry_test
