// Presets of the started plug-in: shader-network material presets replacing a material's whole
// network (also from the network editor's "Load preset..."), and AOV presets of drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_testing_graphview.h"
#include "maxon/assets.h"
#include "plugin/networkeditor/ShaderEditorFixture.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/PresetLists.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "support/PresetLibrary.h"

namespace network_and_aov_preset_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using shader_editor_test::ShaderEditorTest;

const Int32 kLambertColor = static_cast<Int32>(HashName("lambert.Kd_color"));

class StartedPresets : public ShaderEditorTest {
protected:
  void TearDown() override {
    host_testing::RefuseGvConnectionsInto(kLambertColor, false);
    ShaderEditorTest::TearDown();
  }

  // The edited material's network, an image "tex" feeding a lambert "surface" at the root,
  // saved as the user preset "Materials/Matte". Fails fatally: call it inside
  // ASSERT_NO_FATAL_FAILURE.
  void SaveTexturedMattePreset() {
    GvNode* image = AddNode("image", "tex");
    GvNode* surface = AddNode("lambert", "surface", 200, 0);
    Connect(image, surface, kLambertColor);
    ConnectRoot(surface);
    ASSERT_TRUE(manager->SavePreset(material, String("Materials/Matte")));
  }
  // The identifier of the user preset of that name filed at the category path.
  String Identifier(const char* path, const char* name) {
    PresetLists lists;
    manager->FindPresets(kUserPresets, {path}, lists.user);
    const OstrelPreset* preset = lists.FindUserPresetByName(String(name));
    EXPECT_NE(preset, nullptr) << name;
    return preset ? preset->GetIdentifier() : String();
  }
  // By name: a repository lists its assets in no order of their names.
  std::vector<std::string> AovPresetNames() {
    std::vector<std::string> names;
    manager->GetAovPresetNames(names);
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> ChildNames(BaseObject* parent) {
    std::vector<std::string> names;
    for (BaseObject* child = parent->GetDown(); child; child = child->GetNext()) names.push_back(child->GetName().GetUtf8());
    return names;
  }
  BaseObject* Driver(const char* name, std::initializer_list<const char*> aovs) {
    BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
    driver->SetName(String(name));
    for (const char* aov : aovs) CreateAovObject(driver, String(aov), true);
    return driver;
  }

  testsupport::ScopedHostRoot root;
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
};

// A saved shader-network material comes back from its preset (its element document holds the
// network and the material's own data at its level) and replaces the target's network whole.
TEST_F(StartedPresets, AMaterialPresetReplacesTheWholeNetworkInOneUndoStep) {
  ASSERT_NO_FATAL_FAILURE(SaveTexturedMattePreset());
  const String matte = Identifier("Materials", "Matte");

  BaseMaterial* target = AddMaterial("Target");
  GvNodeMaster* targetMaster = OstrelShaderNetwork::GetNodeMaster(target);
  ConnectRoot(AddNode("flat", "old", 0, 0, targetMaster));
  const size_t steps = doc->GetUndoSteps().size();
  ASSERT_TRUE(manager->ApplyMaterialPreset(target, matte));
  EXPECT_EQ(NodeNames(targetMaster), (std::vector<std::string>{"tex", "surface"}));
  ASSERT_NE(RootSource(OSTREL_ROOT_PORT_SHADER, targetMaster), nullptr);
  EXPECT_EQ(RootSource(OSTREL_ROOT_PORT_SHADER, targetMaster)->GetName().GetUtf8(), "surface");
  OstrelGvShaderNetwork applied;
  applied.Read(targetMaster);
  EXPECT_EQ(applied.connections.size(), 1u) << "tex feeds surface";
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
  EXPECT_EQ(doc->GetUndoSteps().back().entries.size(), 1u);
  EXPECT_EQ(doc->GetUndoSteps().back().entries[0].element, target);

  // The network editor's "Load preset..." pastes the preset's nodes beside the edited ones.
  OstrelShaderNetworkEditor* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  GvNodeMaster* edited = editor->GetNodeMaster();
  ASSERT_NE(edited, nullptr);
  const size_t before = NodeNames(edited).size();
  GvNode* source = RootSource(OSTREL_ROOT_PORT_SHADER, edited);
  editor->LoadPreset(matte, 0, 0);
  EXPECT_EQ(NodeNames(edited).size(), before + 2);
  EXPECT_EQ(RootSource(OSTREL_ROOT_PORT_SHADER, edited), source) << "the edited root keeps its source";
}

// The network editor's "Save preset..." and "Save preset from selection..." file their presets
// below "Materials", where the load dialog and the node tree list material presets, named after
// the last part of the name.
TEST_F(StartedPresets, TheEditorSavesMaterialPresetsWhereTheMaterialListsFindThem) {
  OstrelShaderNetworkEditor* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  GvNode* surface = AddNode("lambert", "surface");
  ConnectRoot(surface);
  EXPECT_TRUE(editor->SavePreset(String("Whole"), false));
  EXPECT_EQ(hosttest::StatusText(), "User preset Whole has been saved");
  Select({surface});
  EXPECT_TRUE(editor->SavePreset(String("Picked"), true));
  PresetLists lists;
  manager->GetMaterialPresets("", lists, true);
  std::vector<std::string> names;
  for (const OstrelPreset* preset : lists.user) names.push_back(preset->GetName().GetUtf8());
  EXPECT_EQ(names, (std::vector<std::string>{"Picked", "Whole"}));
  EXPECT_FALSE(editor->SavePreset(String(), false)) << "no name, nothing saved";
}

// Whatever does not fit changes nothing; a paste that fails takes its copies out again and
// gives the old network back its root connection.
TEST_F(StartedPresets, AMaterialPresetThatCannotBeAppliedLeavesTheTargetAsItWas) {
  ASSERT_NO_FATAL_FAILURE(SaveTexturedMattePreset());
  BaseMaterial* plain = testsupport::ColourMaterial("Plain", Vector(1, 0, 0));
  ASSERT_TRUE(manager->SavePreset(plain, String("Materials/Plain")));
  BaseMaterial::Free(plain);
  BaseMaterial* nodeMaterial = OstrelShaderNetwork::AllocMaterial(0, String("Node"));
  ASSERT_NE(nodeMaterial, nullptr);
  doc->InsertMaterial(nodeMaterial);

  BaseMaterial* target = AddMaterial("Target");
  GvNodeMaster* targetMaster = OstrelShaderNetwork::GetNodeMaster(target);
  ConnectRoot(AddNode("flat", "old", 0, 0, targetMaster));
  const String matte = Identifier("Materials", "Matte");
  struct Case {
    const char* what;
    BaseMaterial* target;
    String identifier;
    bool refusePaste;
  };
  const Case cases[] = {
      {"no target", nullptr, matte, false},
      {"an unknown preset", target, String("asset:///material_missing"), false},
      {"a preset that is no shader network", target, Identifier("Materials", "Plain"), false},
      {"a node material target", nodeMaterial, matte, false},
      {"a paste whose wire is refused", target, matte, true},
  };
  for (const Case& c : cases) {
    host_testing::RefuseGvConnectionsInto(kLambertColor, c.refusePaste);
    EXPECT_FALSE(manager->ApplyMaterialPreset(c.target, c.identifier)) << c.what;
    EXPECT_EQ(NodeNames(targetMaster), std::vector<std::string>{"old"}) << c.what;
    ASSERT_NE(RootSource(OSTREL_ROOT_PORT_SHADER, targetMaster), nullptr) << c.what;
    EXPECT_EQ(RootSource(OSTREL_ROOT_PORT_SHADER, targetMaster)->GetName().GetUtf8(), "old") << c.what;
  }
}

// An AOV preset replaces the driver's AOV objects in the caller's undo step, which owns the
// replaced ones; the display driver keeps a beauty AOV first and other children stay.
TEST_F(StartedPresets, AnAovPresetReplacesTheAovsOfADriver) {
  BaseObject* source = Driver("Looks", {"diffuse", "specular"});
  ASSERT_TRUE(manager->SaveAovPreset(source, "Looks"));
  BaseObject::Free(source);
  EXPECT_EQ(AovPresetNames(), std::vector<std::string>{"Looks"});

  BaseObject* display = CreateDisplayDriverObject(doc);
  ASSERT_NE(display, nullptr);
  CreateAovObject(display, String("z"), true);
  BaseObject* kept = BaseObject::Alloc(Onull);
  kept->SetName(String("notes"));
  kept->InsertUnderLast(display);
  BaseObject* oldBeauty = FindAovObject(display, BeautyAovId());
  ASSERT_NE(oldBeauty, nullptr);
  const size_t steps = doc->GetUndoSteps().size();

  doc->StartUndo();
  ASSERT_TRUE(manager->ApplyAovPreset(display, "Looks"));
  doc->EndUndo();
  // Every child goes, the object the user put below the driver too (undoably).
  EXPECT_EQ(ChildNames(display), (std::vector<std::string>{"beauty", "diffuse", "specular"}));
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1) << "the caller's one step";
  std::vector<BaseList2D*> deleted;
  for (const UndoEntry& entry : doc->GetUndoSteps().back().entries)
    if (entry.type == UNDOTYPE_DELETEOBJ) deleted.push_back(static_cast<BaseList2D*>(entry.element));
  // Held by the undo step, they are out of the document, and links no longer reach them.
  ASSERT_EQ(deleted.size(), 3u) << "the old beauty, z and the notes, still alive for the undo step";
  EXPECT_EQ(deleted[0], oldBeauty);
  ASSERT_NE(deleted[1], nullptr);
  EXPECT_EQ(deleted[2], kept);
  for (BaseList2D* element : deleted) {
    EXPECT_EQ(element->GetDocument(), nullptr);
    BaseLink* link = BaseLink::Alloc();
    link->SetLink(element);
    EXPECT_EQ(link->ForceGetLink(), nullptr);
    BaseLink::Free(link);
  }

  // Another driver keeps no beauty it had not; a second apply is a second step.
  BaseObject* exr = Driver("exr", {"albedo"});
  doc->InsertObject(exr, nullptr, nullptr);
  doc->StartUndo();
  ASSERT_TRUE(manager->ApplyAovPreset(exr, "Looks"));
  doc->EndUndo();
  EXPECT_EQ(ChildNames(exr), (std::vector<std::string>{"diffuse", "specular"}));
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 2);

  // The preset's driver itself, inserted at the top of the document in the caller's step.
  doc->StartUndo();
  EXPECT_TRUE(manager->InsertAovPreset(doc, "Looks"));
  doc->EndUndo();
  BaseObject* inserted = doc->GetFirstObject();
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(inserted->GetType(), kOstrelDriverObjectId);
  EXPECT_EQ(ChildNames(inserted), (std::vector<std::string>{"diffuse", "specular"}));
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 3);
  EXPECT_FALSE(manager->InsertAovPreset(doc, "Missing"));
  EXPECT_TRUE(manager->InsertAovPreset(nullptr, "Looks"));
  EXPECT_TRUE(manager->InsertAovPreset(doc, ""));
  EXPECT_EQ(doc->GetUndoSteps().size(), steps + 3);

  // Every preset with its loaded driver, the caller's to free.
  std::vector<std::pair<std::string, BaseObject*>> presets;
  manager->GetAovPresets(presets);
  ASSERT_EQ(presets.size(), 1u);
  EXPECT_EQ(presets[0].first, "Looks");
  ASSERT_NE(presets[0].second, nullptr);
  EXPECT_EQ(ChildNames(presets[0].second), (std::vector<std::string>{"diffuse", "specular"}));
  BaseObject::Free(presets[0].second);
}

TEST_F(StartedPresets, AovPresetsAreFoundByNameAndInvalidInputIsNothingToDo) {
  BaseObject* driver = Driver("d", {"diffuse"});
  doc->InsertObject(driver, nullptr, nullptr);
  BaseObject* notADriver = BaseObject::Alloc(Onull);
  doc->InsertObject(notADriver, nullptr, nullptr);
  struct Case {
    const char* what;
    std::function<Bool()> call;
    Bool result;
  };
  const Case cases[] = {
      {"save without a driver", [&] { return manager->SaveAovPreset(nullptr, "x"); }, true},
      {"save of another object", [&] { return manager->SaveAovPreset(notADriver, "x"); }, true},
      {"save without a name", [&] { return manager->SaveAovPreset(driver, ""); }, true},
      {"apply without a name", [&] { return manager->ApplyAovPreset(driver, ""); }, true},
      {"apply to another object", [&] { return manager->ApplyAovPreset(notADriver, "x"); }, true},
      {"apply of an unknown preset", [&] { return manager->ApplyAovPreset(driver, "Missing"); }, false},
      {"delete without a name", [&] { return manager->DeleteAovPreset(""); }, true},
      {"delete of an unknown preset", [&] { return manager->DeleteAovPreset("Missing"); }, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.result) << c.what;
  EXPECT_TRUE(AovPresetNames().empty()) << "nothing was saved";
  EXPECT_EQ(ChildNames(driver), std::vector<std::string>{"diffuse"});

  ASSERT_TRUE(manager->SaveAovPreset(driver, "Mine"));
  ASSERT_TRUE(manager->SaveAovPreset(driver, "Other"));
  EXPECT_EQ(AovPresetNames(), (std::vector<std::string>{"Mine", "Other"}));
  EXPECT_TRUE(manager->DeleteAovPreset("Mine"));
  EXPECT_EQ(AovPresetNames(), std::vector<std::string>{"Other"});
}

// Built-in AOV presets are listed and found before the user's, for deleting too: a built-in
// preset is refused, and a user's preset of the same name stays behind it.
TEST_F(StartedPresets, BuiltInAovPresetsComeFirstAndCannotBeDeleted) {
  root.Tree().AddFolder("app/assets/Ostrel");
  const auto derived = maxon::GetBuiltinRepository().GetDerived();
  ASSERT_FALSE(derived.empty());
  const maxon::AssetRepositoryRef& builtIn = derived[0];
  maxon::Id parent;
  for (const char* name : {"Ostrel", "AOVs"}) {
    const maxon::Id id(("category_builtin_" + std::string(name)).c_str());
    const auto category = builtIn.StoreAsset(id, maxon::ASSETTYPE_CATEGORY);
    ASSERT_TRUE(category && category.GetValue().StoreMetaString(maxon::ASSETMETA_NAME, maxon::String(name)) &&
                category.GetValue().StoreMetaData(maxon::ASSETMETA_CATEGORY, maxon::AssetMetaValue(parent)));
    parent = id;
  }
  for (const auto& [name, aov] : {std::pair<const char*, const char*>{"Standard", "diffuse"}, {"Shared", "albedo"}}) {
    BaseObject* driver = Driver(name, {aov});
    ASSERT_TRUE(maxon::CreateObjectAsset(driver, doc, {parent, builtIn, builtIn}, maxon::Id((std::string("material_builtin_") + name).c_str()),
                                         maxon::String(name), maxon::String("1.0"), {}, true));
    BaseObject::Free(driver);
  }
  for (const auto& [name, aov] : {std::pair<const char*, const char*>{"Shared", "specular"}, {"Mine", "z"}}) {
    BaseObject* driver = Driver(name, {aov});
    ASSERT_TRUE(manager->SaveAovPreset(driver, name));
    BaseObject::Free(driver);
  }
  std::vector<std::string> names;
  manager->GetAovPresetNames(names);
  ASSERT_EQ(names.size(), 4u);
  std::sort(names.begin(), names.begin() + 2);
  std::sort(names.begin() + 2, names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Shared", "Standard", "Mine", "Shared"})) << "built-in ones first";

  BaseObject* target = Driver("target", {"x"});
  doc->InsertObject(target, nullptr, nullptr);
  ASSERT_TRUE(manager->ApplyAovPreset(target, "Shared"));
  EXPECT_EQ(ChildNames(target), std::vector<std::string>{"albedo"}) << "the built-in preset of the name";

  EXPECT_FALSE(manager->DeleteAovPreset("Shared")) << "the built-in preset of the name, which stays";
  EXPECT_FALSE(manager->DeleteAovPreset("Standard")) << "built-in presets stay";
  EXPECT_TRUE(manager->DeleteAovPreset("Mine"));
  EXPECT_EQ(AovPresetNames(), (std::vector<std::string>{"Shared", "Shared", "Standard"}));
  ASSERT_TRUE(manager->ApplyAovPreset(target, "Shared"));
  EXPECT_EQ(ChildNames(target), std::vector<std::string>{"albedo"});
}

}  // namespace

}  // namespace network_and_aov_preset_test
