// The scene-node translator over a scene hook's own object hierarchy, and the object tag's
// ids, attributes and user parameters on a translator's node.
#include <memory>

#include "c4d_description.h"
#include "c4d_scenehook.h"
#include "plugin/render/AbstractRenderer.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/scene/SceneNodeTranslator.h"
#include "support/TranslatorFixture.h"

namespace scene_node_and_user_ids_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// The hierarchy the hook answers with; tests fill it.
BaseObject* g_sceneNodesRoot = nullptr;

// Stands in for the plugin that keeps scene nodes outside the normal object tree. Whatever root a
// test stores in the global is what a translator asking this hook receives.
struct SceneNodesHook : SceneHookData {
  static NodeData* Alloc() { return NewObjClear<SceneNodesHook>(); }
  // Returning true tells the asker that data was filled in, even when the root is null. Other
  // messages, and a request without a place to write to, go to the base class.
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (type == MSG_GET_SCENE_NODES_ROOT && data) {
      *static_cast<BaseObject**>(data) = g_sceneNodesRoot;
      return true;
    }
    return SceneHookData::Message(node, type, data);
  }
};

// Ignores the type of the element, so even plain polygon objects made by the tests get a
// translator. The last argument is the pointer registered with the factory, null here.
AbstractTranslator* AnyElementFactory(BaseList2D* element, RenderContext* context, void*) {
  return new TestTranslator(element, context, "polymesh");
}

// Adds a hierarchy document and a translator factory to the base fixture. A test builds objects
// with AddNode and then sets the global root, which has to happen before a translator's Init asks
// the hook for it.
class SceneNodeTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    // The plugin stays registered from one test to the next, so only the first SetUp registers it.
    if (!FindPlugin(kSceneNodesHookId))
      RegisterSceneHookPlugin(kSceneNodesHookId, String("Scene nodes"), 0, &SceneNodesHook::Alloc, 0, 0);
    TranslatorTest::SetUp();
    nodes = BaseDocument::Alloc();
    auto module = std::make_unique<Module>(maxon::String("scene nodes test"));
    module->SetTranslatorFactory(AnyElementFactory, nullptr);
    // The manager takes over the module; the unique_ptr must not delete it as well.
    ModuleManager::GetInstance().Add(module.release());
  }
  void TearDown() override {
    ModuleManager::GetInstance().Clear();
    // The objects behind this pointer die with the document below, and the global would otherwise
    // survive into the next test.
    g_sceneNodesRoot = nullptr;
    TranslatorTest::TearDown();
    BaseDocument::Free(nodes);
  }
  // The document owns the object as soon as it is inserted, so tests need no cleanup of their own
  // unless they take an object out again.
  BaseObject* AddNode(const char* name, BaseObject* parent = nullptr) {
    BaseObject* op = BaseObject::Alloc(Opolygon);
    op->SetName(String(name));
    if (parent) {
      op->InsertUnderLast(parent);
    } else {
      // Looks for the last top-level object so that the new one goes behind it, keeping document
      // order equal to call order.
      BaseObject* last = nodes->GetFirstObject();
      while (last && last->GetNext()) last = last->GetNext();
      nodes->InsertObject(op, nullptr, last);
    }
    return op;
  }
  // Reduces the links to their elements but keeps their order, so one comparison checks both which
  // objects were linked and in what sequence.
  std::vector<BaseList2D*> LinkedElements(const AbstractTranslator& t) const {
    std::vector<BaseList2D*> elements;
    for (AbstractTranslator* linked : t.GetLinkedTranslators()) elements.push_back(linked->GetElement());
    return elements;
  }

  BaseDocument* nodes = nullptr;
};

}  // namespace

TEST_F(SceneNodeTranslatorTest, LinksTheHierarchyDepthFirst) {
  BaseObject* first = AddNode("first");
  BaseObject* firstChild = AddNode("first child", first);
  BaseObject* second = AddNode("second");
  BaseObject* secondChild = AddNode("second child", second);
  g_sceneNodesRoot = first;
  BaseSceneHook* hook = doc->FindSceneHook(kSceneNodesHookId);
  ASSERT_NE(hook, nullptr);
  // An object with a translator already is linked, not made again.
  AbstractTranslator* existing = Make(secondChild, "polymesh");
  // In the graph before Init runs, so that the walk finds it for the second child.
  graph.AddTranslator(existing);

  // Registered as a render job does, so that the graph owns it and what it links.
  auto* registered = new SceneNodeTranslator(hook, &context);
  registered->Init();
  graph.AddTranslator(registered);
  SceneNodeTranslator& translator = *registered;
  // Each object comes before its children, and the children before the next sibling, although only
  // "first" was given as the root.
  EXPECT_EQ(LinkedElements(translator), (std::vector<BaseList2D*>{first, firstChild, second, secondChild}));
  EXPECT_EQ(translator.GetLinkedTranslators().back(), existing);
  EXPECT_EQ(translator.CreateNode(), nullptr);
  EXPECT_EQ(translator.GetNode(), nullptr);
  // Five are the scene-node translator, the three made for first, its child and second, and the
  // existing one. The existing one is both linked and registered, yet counted once.
  EXPECT_EQ(graph.Size(), 5u);
}

TEST_F(SceneNodeTranslatorTest, FirstObjectGoneOrChangedMarksIt) {
  BaseObject* first = AddNode("first");
  BaseObject* child = AddNode("child", first);
  g_sceneNodesRoot = first;
  auto translator = std::make_unique<SceneNodeTranslator>(doc->FindSceneHook(kSceneNodesHookId), &context);
  translator->Init();
  // Takes the state to compare with, then drops the flags left from construction. Without both
  // steps the first check could not show that an unchanged hierarchy stays unmarked.
  translator->StoreDirtySnapshot();
  translator->SetDirtyFlags(0);
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags() & kDirtyMatrix, 0);

  child->SetDirty(DIRTYFLAGS_DATA);  // deeper changes are the linked translators' own
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags() & kDirtyMatrix, 0);

  first->SetDirty(DIRTYFLAGS_DATA);
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags() & kDirtyMatrix, kDirtyMatrix);

  // The change to the first object is taken into the snapshot, so only its disappearance can set
  // the flag again.
  translator->StoreDirtySnapshot();
  translator->SetDirtyFlags(0);
  // This translator was not handed to the graph, so the test deletes what it linked, and does so
  // while the objects still exist.
  for (AbstractTranslator* linked : translator->GetLinkedTranslators()) delete linked;
  translator->ClearLinked();
  // The object has to be unlinked from its document before it is freed, or the document would
  // still refer to it. Its child goes with it.
  first->Remove();
  BaseObject::Free(first);
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags() & kDirtyMatrix, kDirtyMatrix);
}

TEST_F(SceneNodeTranslatorTest, ARenderJobTranslatesTheHierarchy) {
  // The smallest concrete renderer: CreateTranslators is called directly below, so doRender has
  // nothing to do.
  struct CreatingRenderer : AbstractRenderer {
    Int32 doRender() override { return 0; }
  } job;
  BaseObject* first = AddNode("first");
  BaseObject* child = AddNode("child", first);
  g_sceneNodesRoot = first;
  // The job has its own context and graph, separate from the fixture's, and both must be connected
  // before translators are created.
  job.GetContext()->SetDocument(doc);
  job.GetContext()->SetTranslationGraph(&job.GetGraph());  // as the job's render does
  job.CreateTranslators();
  EXPECT_NE(job.GetContext()->FindTranslator(first), nullptr);
  // The objects are in the nodes document and not in doc, so a translator for the child proves
  // that the job went through the hook and down the hierarchy.
  EXPECT_NE(job.GetContext()->FindTranslator(child), nullptr);
}

TEST_F(SceneNodeTranslatorTest, WithoutHookOrHierarchyNothingIsLinked) {
  SceneNodeTranslator none(nullptr, &context);
  // Without a hook there is nobody to ask for a root, and neither call may fail. The second case
  // does have a hook, which answers with a null root.
  none.Init();
  none.ComputeDirtyFlags();
  EXPECT_TRUE(none.GetLinkedTranslators().empty());
  SceneNodeTranslator empty(doc->FindSceneHook(kSceneNodesHookId), &context);
  empty.Init();
  EXPECT_TRUE(empty.GetLinkedTranslators().empty());
}

TEST_F(TranslatorTest, ObjectTagIdsAttributesAndUserParameters) {
  BaseObject* object = Add(Onull, "Tagged");
  // Made while the object has no tag; the translator used for the exports further down is created
  // only once the tag exists.
  std::unique_ptr<TestTranslator> plain(Make(object, "polymesh"));
  plain->CreateNode();
  plain->ExportUserIds(0);  // no tag: nothing
  EXPECT_EQ(OxNodeLookUpUserParameter(plain->GetNode(), OtString("user_id")), nullptr);

  BaseTag* tag = object->MakeTag(kOstrelObjectTagId);
  ASSERT_NE(tag, nullptr);
  BaseContainer* settings = tag->GetDataInstance();
  // Written straight into the tag's live container. The value 7 stored at 102005 comes out as the
  // node's user_id, and the empty string at 102008 as toon_id.
  settings->SetBool(102004, true);
  settings->SetInt32(102005, 7);
  settings->SetBool(102007, true);
  settings->SetString(102008, String());
  std::unique_ptr<TestTranslator> t(Make(object, "polymesh"));
  t->CreateNode();
  OtNode* node = t->GetNode();
  t->ExportUserIds(0);
  EXPECT_EQ(OxNodeGetInt(node, OtString("user_id")), 7);
  EXPECT_NE(OxNodeLookUpUserParameter(node, OtString("toon_id")), nullptr);
  EXPECT_TRUE(OxNodeGetStr(node, OtString("toon_id")).empty());
  settings->SetInt32(102005, 9);
  // The parameter already exists on the node by now, so this run must change its value to 9
  // without a renderer warning.
  t->ExportUserIds(0);  // declared already: only set
  EXPECT_EQ(OxNodeGetInt(node, OtString("user_id")), 9);
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);

  BaseContainer values;
  values.SetString(1, String());
  values.SetFloat(2, 0.25);
  t->ExportUserParameter(DTYPE_STRING, &values, 1, "empty_text");
  t->ExportUserParameter(DTYPE_REAL, &values, 2, "weight");
  // The empty string is skipped while the number next to it is exported, so the skip concerns the
  // value and not the call.
  EXPECT_EQ(OxNodeLookUpUserParameter(node, OtString("empty_text")), nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("weight")), 0.25f);
}

TEST_F(TranslatorTest, UserDataBecomesConstantUserParameters) {
  BaseObject* object = Add(Onull, "With user data");
  DynamicDescription* userData = object->GetDynamicDescription();
  struct Entry {
    Int32 dataType;
    const char* name;
    GeData value;
  };
  // One entry for each handled data type, plus an empty string, a name with characters a parameter
  // name cannot keep, and a link that must be left out.
  const Entry entries[] = {
      {DTYPE_REAL, "Weight hi!", GeData(0.5)},
      {DTYPE_LONG, "count", GeData(Int32(3))},
      {DTYPE_BOOL, "on", GeData(true)},
      {DTYPE_STRING, "label", GeData(String("left"))},
      {DTYPE_STRING, "empty", GeData(String())},
      {DTYPE_TIME, "when", GeData(BaseTime(3.0, 4.0))},
      {DTYPE_VECTOR, "offset", GeData(Vector(1, 2, 3))},
      {DTYPE_BASELISTLINK, "target", GeData(Int32(0))},  // not passed on
  };
  for (const Entry& entry : entries) {
    BaseContainer settings = GetCustomDataTypeDefault(entry.dataType);
    settings.SetString(DESC_NAME, String(entry.name));
    // Alloc only describes the user data entry and returns its id; the value is stored separately
    // with SetParameter.
    const DescID id = userData->Alloc(settings);
    ASSERT_TRUE(object->SetParameter(id, entry.value));
  }
  std::unique_ptr<TestTranslator> t(Make(object, "polymesh"));
  t->CreateNode();
  OtNode* node = t->GetNode();
  t->ExportElementValueParameter();

  struct Expected {
    const char* name;
    uint8_t type;
  };
  // "Weight hi!" turns into "Weight_hi_", as the space and the "!" each become an underscore. The
  // empty string is declared too, unlike one passed to ExportUserParameter.
  for (const Expected& e : {Expected{"Weight_hi_", OX_TYPE_FLOAT}, Expected{"count", OX_TYPE_INT},
                            Expected{"on", OX_TYPE_BOOLEAN}, Expected{"label", OX_TYPE_STRING},
                            Expected{"empty", OX_TYPE_STRING}, Expected{"when", OX_TYPE_FLOAT},
                            Expected{"offset", OX_TYPE_VECTOR}}) {
    const OtUserParamEntry* param = OxNodeLookUpUserParameter(node, OtString(e.name));
    ASSERT_NE(param, nullptr) << e.name;
    EXPECT_EQ(OxUserParamGetType(param), e.type) << e.name;
  }
  EXPECT_EQ(OxNodeLookUpUserParameter(node, OtString("target")), nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("Weight_hi_")), 0.5f);
  EXPECT_EQ(OxNodeGetInt(node, OtString("count")), 3);
  EXPECT_TRUE(OxNodeGetBool(node, OtString("on")));
  EXPECT_EQ(std::string(OxNodeGetStr(node, OtString("label")).c_str()), "left");
  EXPECT_TRUE(OxNodeGetStr(node, OtString("empty")).empty());
  // A time is exported as a float in seconds: BaseTime(3, 4) is 3/4, so 0.75.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("when")), 0.75f);
  const OtVector offset = OxNodeGetVec(node, OtString("offset"));
  // Stays +3: a user vector is passed on as it is, without the z mirroring that object matrices
  // get.
  EXPECT_FLOAT_EQ(offset.z, 3.0f);
}

TEST_F(TranslatorTest, UserDataOfACopyAndWithoutValues) {
  BaseObject* object = Add(Onull, "Plain");
  std::unique_ptr<TestTranslator> t(Make(object, "polymesh"));
  t->CreateNode();
  // A null container is an accepted argument and must not stop the export that follows.
  t->ExportValueParameter(nullptr);
  BaseContainer settings = GetCustomDataTypeDefault(DTYPE_REAL);
  settings.SetString(DESC_NAME, String("gain"));
  const DescID id = object->GetDynamicDescription()->Alloc(settings);
  t->ExportElementValueParameter();  // an entry without a stored value: no user data container yet
  EXPECT_EQ(OxNodeLookUpUserParameter(t->GetNode(), OtString("gain")), nullptr);

  ASSERT_TRUE(object->SetParameter(id, GeData(2.0)));
  // The clone has to carry both halves of the user data, the description and the stored value.
  // They are checked one after the other before the export, so a failure shows which half was
  // lost.
  BaseObject* copy = static_cast<BaseObject*>(object->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  GeData value;
  ASSERT_TRUE(copy->GetParameter(id, value));
  EXPECT_DOUBLE_EQ(value.GetFloat(), 2.0);
  ASSERT_NE(copy->GetDynamicDescription()->Find(id), nullptr);
  std::unique_ptr<TestTranslator> c(Make(copy, "polymesh"));
  c->CreateNode();
  c->ExportElementValueParameter();
  EXPECT_FLOAT_EQ(OxNodeGetFlt(c->GetNode(), OtString("gain")), 2.0f);
  // The translator goes before its element, so it never refers to a freed object. The clone was
  // not inserted into a document, so the test frees it itself.
  c.reset();
  BaseObject::Free(copy);
}

}  // namespace scene_node_and_user_ids_test
