// Module registration and the forwarding translators that wrap module objects: kinds and
// their element types, names, dirty flags, Init, the services, instancer properties, and
// the ownership of module objects.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "api/ModuleApi.h"
#include "api/tamrik_lib.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/translators/factory/ThirdPartyTranslators.h"
#include "support/TranslatorFixture.h"

namespace forwarding_translator_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using translator_fixture::TestTranslator;

// Module objects of a test: their kind, name and answers, and a count of destructions.
struct ModuleObject : tamrik_lib::BaseTranslator {
  ModuleObject(Int32 objectKind, const char* name) : BaseTranslator(maxon::String(name)), kind(objectKind) {}
  // Counted so that tests can tell who deleted the object, and that it happened exactly once.
  ~ModuleObject() override { ++destroyed; }
  Int32 GetKind() override { return kind; }
  const char* GetNodeEntryName() override { return "polymesh"; }
  Int32 ComputeDirtyFlags() override { return dirtyBits; }
  void Init(maxon::BaseArray<BaseList2D*>& elements, bool& handled) override {
    // The elements go in by list order, which the link test relies on.
    for (BaseList2D* element : linkElements) (void)elements.Append(element);
    handled = handleInit;
  }
  // Has to agree with the length of the array that GetInstanceData allocates.
  Int32 GetInstanceCount() override { return 3; }
  void GetInstanceData(tamrik_lib::InstanceData* data, Int32) override {
    // The array is handed over with the data: this object keeps no pointer by which it could free
    // it.
    data->matrices = new Matrix[3];
    // Only the middle matrix differs from the identity, so a test can tell that the contents and
    // their order arrived.
    data->matrices[1].off = Vector(0, 2, 0);
  }

  Int32 kind;
  Int32 dirtyBits = 0;
  bool handleInit = false;
  std::vector<BaseList2D*> linkElements;
  static inline int destroyed = 0;
};

// The next object the test module's factory hands out.
ModuleObject* g_next = nullptr;
// The record last passed to the factory, by which a test checks which module was asked.
const tamrik_lib::ModuleInfo* g_recordSeen = nullptr;

// Hands out the queued object once and empties the queue, so no two translators can own the same
// object. With nothing queued it returns null, which is how a module declines.
tamrik_lib::BaseTranslator* TestFactory(BaseList2D*, RenderContext*, const tamrik_lib::ModuleInfo* info) {
  g_recordSeen = info;
  ModuleObject* next = g_next;
  g_next = nullptr;
  return next;
}

// A module of another ABI version.
struct VersionedInfo : tamrik_lib::ModuleInfo {
  // Overwrites the version that the base constructor filled in, to pose as a module built against
  // another interface.
  VersionedInfo(const char* name, Int32 abi) : ModuleInfo(maxon::String(name)) { _abiVersion = abi; }
};

// Stands in for a built-in factory: it makes a translator for whatever element it is given, so
// linked elements have something to link to.
AbstractTranslator* LinkedFactory(BaseList2D* element, RenderContext* context, void*) {
  return new TestTranslator(element, context);
}

class Forwarding : public translator_fixture::TranslatorTest {
protected:
  void SetUp() override {
    // The base fixture comes first, because the document used below is its work.
    TranslatorTest::SetUp();
    // The module list and the destruction count outlive a single test, so both are reset here.
    ModuleManager::GetInstance().Clear();
    ModuleObject::destroyed = 0;
    info.factory = TestFactory;
    material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String("Skin"));
    // The document takes over the material, which is why no test frees it.
    doc->InsertMaterial(material);
    object = Add(Onull, "Fur");
  }
  void TearDown() override {
    // The modules go before the fixture they were used with is torn down.
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }

  // The forwarding translator of a fresh module object of that kind, or null.
  std::unique_ptr<AbstractTranslator> Make(BaseList2D* element, ModuleObject* moduleObject) {
    // Queues the object and calls the forwarding factory directly, past the module list, with the
    // fixture's own record as user data.
    g_next = moduleObject;
    return std::unique_ptr<AbstractTranslator>(ThirdPartyTranslatorFactory(element, &context, &info));
  }

  tamrik_lib::ModuleInfo info{maxon::String("test module")};
  BaseMaterial* material = nullptr;
  BaseObject* object = nullptr;
};

TEST_F(Forwarding, KindsChooseTheBaseAndElementTypesAreChecked) {
  // One row pairs a kind with the sort of element it is tried on, and gives the class or error
  // expected.
  struct Case {
    Int32 kind;
    bool onMaterial;
    const char* className;  // null: no translator
    const char* error;
  };
  // Kind 0 accepts either element, 1 to 3 belong on objects and 4 on materials. A mismatch is
  // reported, while the unknown kinds 5 and -1 are refused without a message. The quoted
  // translator name is empty because the objects are created with the name "".
  const Case cases[] = {
      {0, false, "ThirdPartyTranslator", nullptr},
      {0, true, "ThirdPartyTranslator", nullptr},
      {1, false, "ThirdPartyGeometryTranslator", nullptr},
      {2, false, "ThirdPartyInstancerTranslator", nullptr},
      {3, false, "ThirdPartyObjectGeneratorTranslator", nullptr},
      {4, true, "ThirdPartyMaterialTranslator", nullptr},
      {2, true, nullptr, "Third-party translator '' type is Geometry, but the C4D node 'Skin' is not an object"},
      {4, false, nullptr, "Third-party translator '' type is Material, but the C4D node 'Fur' is not a material"},
      {5, false, nullptr, nullptr},
      {-1, true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    hosttest::ClearConsole();
    rendererMessages.clear();
    // Reset for each row, so that the counts below are 0 or 1 for this object alone.
    ModuleObject::destroyed = 0;
    auto* moduleObject = new ModuleObject(c.kind, "");
    std::unique_ptr<AbstractTranslator> translator =
        Make(c.onMaterial ? static_cast<BaseList2D*>(material) : object, moduleObject);
    if (c.className) {
      ASSERT_NE(translator, nullptr) << c.kind;
      EXPECT_EQ(translator->GetClassName(), c.className);
      // The link runs both ways: the module object knows the translator that adopted it.
      EXPECT_EQ(moduleObject->GetTranslator(), translator.get());
      EXPECT_EQ(ModuleObject::destroyed, 0);
      translator.reset();
      EXPECT_EQ(ModuleObject::destroyed, 1) << "the translator deletes its module object";
    } else {
      // A refused object has no owner left, so the factory itself must delete it or it would leak.
      EXPECT_EQ(translator, nullptr) << c.kind;
      EXPECT_EQ(ModuleObject::destroyed, 1) << "an object not adopted is deleted, kind " << c.kind;
    }
    const std::vector<std::string> expected =
        c.error ? std::vector<std::string>{std::string("[tamrik] ERROR | ") + c.error} : std::vector<std::string>{};
    // Compared on success too, where the console has to stay empty.
    EXPECT_EQ(hosttest::ConsoleLines(), expected) << c.kind;
    EXPECT_TRUE(rendererMessages.empty()) << c.kind;
  }
  g_next = nullptr;
  // Nothing is queued, so the module's factory returns null and no translator is made.
  EXPECT_EQ(ThirdPartyTranslatorFactory(object, &context, &info), nullptr);  // the module declines
  EXPECT_EQ(ThirdPartyTranslatorFactory(object, &context, nullptr), nullptr);
}

TEST_F(Forwarding, ModuleObjectNameIsTheMostDerivedClassName) {
  std::unique_ptr<AbstractTranslator> translator = Make(object, new ModuleObject(1, "FurTranslator"));
  ASSERT_NE(translator, nullptr);
  // A named module object adds its own class on top of the forwarding one, and the base classes
  // still answer IsA. With an empty name, as in the table above, the forwarding class name shows
  // through.
  EXPECT_EQ(translator->GetClassName(), "FurTranslator");
  EXPECT_TRUE(translator->IsA("ThirdPartyGeometryTranslator"));
  EXPECT_TRUE(translator->IsA("AbstractGeometryTranslator"));
  EXPECT_STREQ(translator->GetNodeEntryName(), "polymesh");
}

TEST_F(Forwarding, ModuleDirtyBitsAreAddedToTheFlags) {
  auto* moduleObject = new ModuleObject(0, "");
  std::unique_ptr<AbstractTranslator> translator = Make(object, moduleObject);
  translator->SetDirtyFlags(0x2);
  // The module reports 0 here, which must leave the flag already set as it is.
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags(), 0x2);
  // 0x1 and 0x4 make 0x5; joined with the 0x2 already set, the result is 0x7.
  moduleObject->dirtyBits = 0x1 | 0x4;
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags(), 0x7);
}

TEST_F(Forwarding, InitLinksTheListedElements) {
  // Linking looks for a translator for each listed element, so a module that can make one has to
  // be registered first.
  auto* linked = new Module(maxon::String("linked"));
  linked->SetTranslatorFactory(LinkedFactory, nullptr);
  ModuleManager::GetInstance().Add(linked);
  BaseObject* first = Add(Onull, "A");
  BaseObject* second = Add(Onull, "B");

  auto* moduleObject = new ModuleObject(0, "");
  // Tells the forwarding translator that the module has dealt with Init and that its list is to be
  // used.
  moduleObject->handleInit = true;
  moduleObject->linkElements = {first, second};
  std::unique_ptr<AbstractTranslator> translator = Make(object, moduleObject);
  translator->Init();
  ASSERT_EQ(translator->GetLinkedTranslators().size(), 2u);
  EXPECT_EQ(translator->GetLinkedTranslators()[0]->GetElement(), first);
  EXPECT_EQ(translator->GetLinkedTranslators()[1]->GetElement(), second);
  // The linked translators refer back to the one about to go, so the links are undone before it is
  // destroyed.
  for (AbstractTranslator* other : translator->GetLinkedTranslators()) other->RemoveLinker(translator.get());
  // A copy, because the list belongs to the translator that the next line destroys.
  std::vector<AbstractTranslator*> owned = translator->GetLinkedTranslators();
  translator.reset();
  // The links do not own their targets, so the test deletes them.
  for (AbstractTranslator* other : owned) delete other;
}

TEST_F(Forwarding, ServicesReachTheRenderJob) {
  // The position (1, 2, 3) has a different number on each axis, so a swapped axis would show as
  // well as a wrong sign.
  object->SetMg(Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  auto* moduleObject = new ModuleObject(1, "");
  std::unique_ptr<AbstractTranslator> translator = Make(object, moduleObject);
  // The services go through the installed translator library, so it is installed alone and taken
  // out again at the end of the test.
  hosttest::ResetLibrariesAndPreferences();
  ASSERT_TRUE(InstallModuleApiTranslators());
  EXPECT_EQ(moduleObject->GetElement(), object);
  EXPECT_EQ(moduleObject->GetDocument(), doc);
  EXPECT_EQ(moduleObject->GetUnitScale(), context.GetUnitScale());
  // The handedness flip: z changes sign on the way to the renderer.
  const OtVector v = moduleObject->ConvertVector(Vector(1, 2, 3));
  EXPECT_EQ(v, (OtVector{1, 2, -3}));
  const OtMatrix m = moduleObject->ConvertMatrix(object->GetMg());
  // The renderer's matrix keeps the translation in row 3; x is unchanged and z is negated, as for
  // the vector above.
  EXPECT_EQ(m[3][0], 1.0f);
  EXPECT_EQ(m[3][2], -3.0f);
  // The base service gives the matrix in the host's own form, without the flip.
  EXPECT_EQ(moduleObject->BaseGetGlobalMatrix(), object->GetMg());
  EXPECT_TRUE(moduleObject->BaseIsEnabled());
  // The node is created first, so that the comparison is made with a real node.
  translator->EnsureNode();
  EXPECT_EQ(moduleObject->GetNode(), translator->GetNode());
  EXPECT_EQ(moduleObject->GetElementNode(material), nullptr);  // no translator in the job
  hosttest::ResetLibrariesAndPreferences();
}

TEST_F(Forwarding, InstancerPropertiesTakeWhatTheModuleFilled) {
  auto* moduleObject = new ModuleObject(2, "");
  std::unique_ptr<AbstractTranslator> translator = Make(object, moduleObject);
  // The instance calls belong to the instancer class and cannot be reached through the abstract
  // pointer.
  auto* instancer = dynamic_cast<ThirdPartyInstancerTranslator*>(translator.get());
  ASSERT_NE(instancer, nullptr);
  EXPECT_EQ(instancer->GetInstanceCount(), 3);
  std::unique_ptr<OstrelInstanceProperties> properties = instancer->GetInstanceProperties(0);
  ASSERT_NE(properties, nullptr);
  // The count comes from GetInstanceCount and the contents from GetInstanceData; the two have to
  // fit together.
  EXPECT_EQ(properties->matrices.count, 3u);
  EXPECT_EQ(properties->matrices.As<Matrix>()[1].off, Vector(0, 2, 0));
  // The module filled in matrices and nothing else, so no further properties may appear.
  EXPECT_TRUE(properties->properties.empty());
}

TEST_F(Forwarding, RegistrationsKeepTheirRecordsAndRefuseOtherVersions) {
  hosttest::ClearConsole();
  // Records are kept for the whole process, so the count is compared with its value at the start
  // rather than with 0.
  const size_t kept = KeptModuleRecordCount();
  const VersionedInfo old("Old", 0);
  const VersionedInfo future("Future", 2);
  RegisterModuleRecord(&old);
  RegisterModuleRecord(&future);
  // The plug-in's version is 1: version 0 is too old and the module has to be updated, version 2
  // is too new and Tamrik has to be. Each message names the side that lags behind.
  EXPECT_EQ(hosttest::ConsoleLines(),
            (std::vector<std::string>{
                "[tamrik] ERROR | Module 'Old' is not compatible, ignoring. Please update Old. (module ABI version: 0, "
                "Tamrik ABI version: 1, Tamrik version: 4.7.7.1)",
                "[tamrik] ERROR | Module 'Future' is not compatible, ignoring. Please update Tamrik. (module ABI "
                "version: 2, Tamrik ABI version: 1, Tamrik version: 4.7.7.1)"}));
  EXPECT_EQ(ModuleManager::GetInstance().Size(), 0u);
  // A refused module leaves nothing behind, neither a list entry nor a kept record.
  EXPECT_EQ(KeptModuleRecordCount(), kept);

  // Two modules, one after the other: each factory still gets its own record.
  tamrik_lib::ModuleInfo first(maxon::String("First"));
  first.factory = TestFactory;
  first.pluginSearchPath = maxon::String("/a;/b");
  tamrik_lib::ModuleInfo second(maxon::String("Second"));  // no factory
  RegisterModuleRecord(&first);
  // Changed after registration: the name must still read "First" below, so the registration has to
  // work on its own copy.
  first.name = maxon::String("changed by the module");
  RegisterModuleRecord(&second);
  ASSERT_EQ(ModuleManager::GetInstance().Size(), 2u);
  const Module& a = **ModuleManager::GetInstance().begin();
  const Module& b = **(ModuleManager::GetInstance().begin() + 1);
  EXPECT_EQ(a.GetName().GetUtf8(), "First");
  EXPECT_EQ(a.GetPluginSearchPath(), "/a;/b");
  // A module without a factory shows none, rather than a forwarding factory with nothing to call.
  EXPECT_EQ(b.GetTranslatorFactory(), nullptr);
  EXPECT_EQ(b.GetPluginSearchPath(), "");
  g_next = new ModuleObject(1, "");
  g_recordSeen = nullptr;
  // Goes through the module list this time. Second has no factory, so the queued object can only
  // come from First.
  std::unique_ptr<AbstractTranslator> translator(CreateTranslator(object, &context, false));
  ASSERT_NE(translator, nullptr);
  ASSERT_NE(g_recordSeen, nullptr);
  // The same address, not merely equal contents: the factory is given the record kept for its own
  // module.
  EXPECT_EQ(g_recordSeen, a.GetFactoryUserData());
  EXPECT_EQ(g_recordSeen->name.GetUtf8(), "First");
}

// Registrations may come late, from any thread: translator creation and the folder walk
// read the list meanwhile.
TEST_F(Forwarding, LateRegistrationsWhileTheListIsRead) {
  tamrik_lib::ModuleInfo late(maxon::String("Late"));
  late.factory = TestFactory;
  late.pluginSearchPath = maxon::String("/late");
  std::atomic<bool> done{false};
  std::thread registrar([&] {
    // The same record is registered 200 times; repeats are not merged, so each one adds a module.
    for (int i = 0; i < 200; ++i) RegisterModuleRecord(&late);
    // Set after the last registration, so the loop below keeps reading for as long as the list may
    // grow.
    done = true;
  });
  size_t folders = 0;
  while (!done) {
    // The test factory declines (no object queued); the walk sees a consistent list.
    EXPECT_EQ(CreateTranslator(object, &context, false), nullptr);
    // Adding up the lengths makes the walk really read each module's string while the other thread
    // registers.
    ModuleManager::GetInstance().Visit([&](const Module& module) { folders += module.GetPluginSearchPath().size(); });
  }
  // Joined before the final count; destroying a thread that is still joinable would end the
  // process.
  registrar.join();
  EXPECT_EQ(ModuleManager::GetInstance().Size(), 200u);
}

}  // namespace

}  // namespace forwarding_translator_test
