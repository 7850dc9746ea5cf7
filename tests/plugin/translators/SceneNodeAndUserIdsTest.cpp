// The scene-node translator over a scene hook's own object hierarchy, and the object tag's
// ids, attributes and user parameters on a translator's node.
#include <memory>

#include "c4d_scenehook.h"
#include "plugin/registry/ModuleManager.h"
#include "plugin/translators/SceneNodeTranslator.h"
#include "support/TranslatorFixture.h"

using namespace translator_fixture;

namespace {

// The hierarchy the hook answers with; tests fill it.
BaseObject* g_sceneNodesRoot = nullptr;

// Plays the plugin that owns a separate object hierarchy. It answers one message by handing out
// the global root and leaves all other messages to the base class.
struct SceneNodesHook : SceneHookData {
  static NodeData* Alloc() { return NewObjClear<SceneNodesHook>(); }
  // The asker passes the address of a BaseObject pointer in data, and the root is written through
  // it. A null root still returns true, so "answered, but with no hierarchy" is a case of its own;
  // a null data pointer falls through to the base class.
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (type == MSG_GET_SCENE_NODES_ROOT && data) {
      *static_cast<BaseObject**>(data) = g_sceneNodesRoot;
      return true;
    }
    return SceneHookData::Message(node, type, data);
  }
};

// Accepts whatever element it is given, so each object in the hierarchy can get a translator
// without a real plugin entry behind it.
AbstractTranslator* AnyElementFactory(BaseList2D* element, RenderContext* context, void*) {
  return new TestTranslator(element, context, "polymesh");
}

class SceneNodeTranslatorTest : public TranslatorTest {
protected:
  // Plugin registration outlives a single test while SetUp runs before each one, so the FindPlugin
  // check keeps the id from being registered twice.
  void SetUp() override {
    if (!FindPlugin(kSceneNodesHookId))
      RegisterSceneHookPlugin(kSceneNodesHookId, String("Scene nodes"), 0, &SceneNodesHook::Alloc, 0, 0);
    TranslatorTest::SetUp();
    nodes = BaseDocument::Alloc();
    auto module = std::make_unique<Module>(maxon::String("scene nodes test"));
    module->SetTranslatorFactory(AnyElementFactory, nullptr);
    // release() gives up the unique_ptr's ownership, so from here on the module is the manager's;
    // TearDown empties the manager again.
    ModuleManager::GetInstance().Add(module.release());
  }
  // The root is reset because the global would otherwise carry a pointer to a freed object into
  // the next test. The document holding the hierarchy is freed last, after the base fixture has
  // been torn down.
  void TearDown() override {
    ModuleManager::GetInstance().Clear();
    g_sceneNodesRoot = nullptr;
    TranslatorTest::TearDown();
    BaseDocument::Free(nodes);
  }
  // Siblings end up in the order of the calls, which the depth-first expectations rely on. At the
  // top level the loop finds the last object to insert behind; in an empty document that is null
  // and the object becomes the first.
  BaseObject* AddNode(const char* name, BaseObject* parent = nullptr) {
    BaseObject* op = BaseObject::Alloc(Opolygon);
    op->SetName(String(name));
    if (parent) {
      op->InsertUnderLast(parent);
    } else {
      BaseObject* last = nodes->GetFirstObject();
      while (last && last->GetNext()) last = last->GetNext();
      nodes->InsertObject(op, nullptr, last);
    }
    return op;
  }
  std::vector<BaseList2D*> LinkedElements(const AbstractTranslator& t) const {
    std::vector<BaseList2D*> elements;
    for (AbstractTranslator* linked : t.GetLinkedTranslators()) elements.push_back(linked->GetElement());
    return elements;
  }

  // Kept apart from the fixture's doc, so its objects can be reached only through the hook's
  // answer.
  BaseDocument* nodes = nullptr;
};

}  // namespace

TEST_F(SceneNodeTranslatorTest, LinksTheHierarchyDepthFirst) {
  BaseObject* first = AddNode("first");
  BaseObject* firstChild = AddNode("first child", first);
  BaseObject* second = AddNode("second");
  BaseObject* secondChild = AddNode("second child", second);
  // Only the first top-level object is handed out; "second" has to be reached as its next sibling.
  g_sceneNodesRoot = first;
  BaseSceneHook* hook = doc->FindSceneHook(kSceneNodesHookId);
  ASSERT_NE(hook, nullptr);
  // An object with a translator already is linked, not made again.
  AbstractTranslator* existing = Make(secondChild, "polymesh");
  // Has to happen before Init, which looks for a translator the object already has.
  graph.AddTranslator(existing);

  SceneNodeTranslator translator(hook, &context);
  translator.Init();
  EXPECT_EQ(LinkedElements(translator), (std::vector<BaseList2D*>{first, firstChild, second, secondChild}));
  EXPECT_EQ(translator.GetLinkedTranslators().back(), existing);
  EXPECT_EQ(translator.CreateNode(), nullptr);
  EXPECT_EQ(translator.GetNode(), nullptr);
  // The translators that Init made were not added to the graph here, so the test deletes them. The
  // existing one was handed to the graph and is left alone.
  for (AbstractTranslator* linked : translator.GetLinkedTranslators())
    if (linked != existing) delete linked;
}

TEST_F(SceneNodeTranslatorTest, FirstObjectGoneOrChangedMarksIt) {
  BaseObject* first = AddNode("first");
  BaseObject* child = AddNode("child", first);
  g_sceneNodesRoot = first;
  auto translator = std::make_unique<SceneNodeTranslator>(doc->FindSceneHook(kSceneNodesHookId), &context);
  translator->Init();
  // Snapshot first, then cleared flags: this gives a baseline against which ComputeDirtyFlags
  // should find no change.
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

  // A new baseline, so the flag checked at the end can only come from the removal and not from the
  // earlier SetDirty.
  translator->StoreDirtySnapshot();
  translator->SetDirtyFlags(0);
  // The linked translators go before their objects are freed, and the list is cleared so that it
  // keeps no dangling pointers.
  for (AbstractTranslator* linked : translator->GetLinkedTranslators()) delete linked;
  translator->ClearLinked();
  first->Remove();
  BaseObject::Free(first);
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags() & kDirtyMatrix, kDirtyMatrix);
}

TEST_F(SceneNodeTranslatorTest, WithoutHookOrHierarchyNothingIsLinked) {
  // A null hook must get through both Init and ComputeDirtyFlags. The second translator has a
  // hook, but the root is still null because this test never sets it.
  SceneNodeTranslator none(nullptr, &context);
  none.Init();
  none.ComputeDirtyFlags();
  EXPECT_TRUE(none.GetLinkedTranslators().empty());
  SceneNodeTranslator empty(doc->FindSceneHook(kSceneNodesHookId), &context);
  empty.Init();
  EXPECT_TRUE(empty.GetLinkedTranslators().empty());
}

TEST_F(TranslatorTest, ObjectTagIdsAttributesAndUserParameters) {
  BaseObject* object = Add(Onull, "Tagged");
  std::unique_ptr<TestTranslator> plain(Make(object, "polymesh"));
  plain->CreateNode();
  plain->ExportUserIds(0);  // no tag: nothing
  EXPECT_EQ(OxNodeLookUpUserParameter(plain->GetNode(), OtString("user_id")), nullptr);

  BaseTag* tag = object->MakeTag(kOstrelObjectTagId);
  ASSERT_NE(tag, nullptr);
  // This is the tag's own container, not a copy, so the later change from 7 to 9 reaches the next
  // export without being written back.
  BaseContainer* settings = tag->GetDataInstance();
  settings->SetBool(102004, true);
  settings->SetInt32(102005, 7);
  settings->SetBool(102007, true);
  settings->SetString(102008, String());
  std::unique_ptr<TestTranslator> t(Make(object, "polymesh"));
  t->CreateNode();
  OtNode* node = t->GetNode();
  t->ExportUserIds(0);
  EXPECT_EQ(OxNodeGetInt(node, OtString("user_id")), 7);
  // An empty string still declares the parameter here, so its presence and its empty value are
  // checked separately.
  EXPECT_NE(OxNodeLookUpUserParameter(node, OtString("toon_id")), nullptr);
  EXPECT_TRUE(OxNodeGetStr(node, OtString("toon_id")).empty());
  settings->SetInt32(102005, 9);
  t->ExportUserIds(0);  // declared already: only set
  EXPECT_EQ(OxNodeGetInt(node, OtString("user_id")), 9);
  // A second declaration of the same parameter would be the likely source of a warning, so the
  // repeated export must leave the count at 0.
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);

  BaseContainer values;
  values.SetString(1, String());
  values.SetFloat(2, 0.25);
  t->ExportUserParameter(DTYPE_STRING, &values, 1, "empty_text");
  t->ExportUserParameter(DTYPE_REAL, &values, 2, "weight");
  // Unlike the toon_id above, an empty string passed through ExportUserParameter declares nothing.
  EXPECT_EQ(OxNodeLookUpUserParameter(node, OtString("empty_text")), nullptr);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("weight")), 0.25f);
}
