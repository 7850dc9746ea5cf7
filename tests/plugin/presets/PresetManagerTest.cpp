// The preset library over the host's asset framework: saving by path, listing by category and
// source, the debug menus, loading, deleting, and the preset model's reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_assets.h"
#include "host_testing_registry.h"
#include "maxon/assets.h"
#include "plugin/presets/OstrelAssetBrowserPreset.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/PresetLists.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "support/PresetLibrary.h"

namespace preset_manager_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::ColourMaterial;

// The manager is reached through one accessor and the host's console, interface and command
// records are shared by the tests, so those are reset around the tests, while the files lie in a
// folder tree that belongs to the single test. Presets get there through Save or InstallBuiltins
// and are read back through the manager.
class PresetManagerTest : public testing::Test {
protected:
  void SetUp() override {
    hosttest::ClearConsole();
    hosttest::ResetUserInterface();
    HostTestClearCommandCalls();
  }
  void TearDown() override {
    // Switched off here so that a test which makes database loading fail cannot pass that state
    // on, even when it stops early at a fatal assertion.
    hosttest::FailAssetDatabaseLoading(false);
    HostTestResetDocuments();
    hosttest::ClearConsole();
    hosttest::ResetUserInterface();
  }

  // The result is kept before the material is freed. Freeing it is fine because the library stores
  // a copy. The name given here does not show up in the library, since the last part of the path
  // names the asset.
  bool Save(const char* name, const Vector& colour, const char* path) {
    BaseMaterial* material = ColourMaterial(name, colour);
    const bool saved = manager->SavePreset(material, String(path));
    BaseMaterial::Free(material);
    return saved;
  }

  // A fatal assertion in a helper leaves only the helper, so a failed installation is recorded but
  // the calling test still goes on.
  void InstallBuiltins(const std::vector<std::pair<const char*, Vector>>& presets) {
    ASSERT_TRUE(testsupport::InstallBuiltinDebugPresets(root, presets));
  }

  // Looks for the text inside single lines, so a message that is spread over two console lines
  // would not be found.
  static bool ConsoleHas(const std::string& text) {
    const auto lines = hosttest::ConsoleLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  // Takes over the material and frees it, so a freshly created one can be passed straight in. Null
  // gives (-1, -1, -1), a value that no expected colour has, so a failed load shows up as a wrong
  // colour.
  static Vector ColourOf(BaseMaterial* material) {
    const Vector colour = material ? material->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR) : Vector(-1, -1, -1);
    BaseMaterial::Free(material);
    return colour;
  }

  // Members are initialised in the order they are declared: root has to stay first because tree
  // refers to the folder tree inside it.
  testsupport::ScopedHostRoot root;
  TempFolderTree& tree = root.Tree();
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
};

// A user without the built-in presets saves and finds their own: the category path becomes
// categories below "Ostrel", the last part names the asset, and a restart keeps everything.
TEST_F(PresetManagerTest, UserPresetsAreFiledByPathAndSurviveARestartWithoutBuiltins) {
  // The three saves differ in depth: two categories below the root for Red and Oak, none for Top.
  // The lookups below depend on these positions.
  ASSERT_TRUE(Save("ignored", Vector(1, 0, 0), "Shaders/debug/Red"));
  ASSERT_TRUE(Save("Look", Vector(0, 1, 0), "Materials/wood/Oak"));
  ASSERT_TRUE(Save("Top", Vector(0, 0, 1), "Top"));
  EXPECT_FALSE(ConsoleHas("Failed")) << "no built-in repository is no error";
  EXPECT_TRUE(fs::is_directory(tree.Path("prefs/2024/Tamrik/assets/ostrel user library")));

  root.Restart();
  std::vector<PresetMenuEntry> entries;
  manager->GetDebugPresets(entries);
  ASSERT_EQ(entries.size(), 1u);
  // The id is a hash of the group and the name together, so a user preset and a built-in preset of
  // the same name keep different ids.
  EXPECT_EQ(entries[0].id, ParamIdHash("user/Red"));
  EXPECT_EQ(entries[0].label, "Red");
  EXPECT_FALSE(entries[0].builtIn);
  // A search limited to position 0 is a test for the beginning of the text: the rest of the
  // identifier is not fixed.
  EXPECT_EQ(entries[0].value.rfind("asset:///material_", 0), 0u);
  EXPECT_EQ(ColourOf(manager->LoadPresetMaterial(String(entries[0].value.c_str()))), Vector(1, 0, 0));

  PresetLists wood;
  manager->GetMaterialPresets("wood", wood, true);
  ASSERT_EQ(wood.user.size(), 1u);
  EXPECT_EQ(wood.user[0]->GetName(), String("Oak"));
  PresetLists materials;
  // The empty sub-category means the material category itself. Oak lies one level deeper, in wood,
  // so it must not turn up here.
  manager->GetMaterialPresets("", materials, true);
  EXPECT_TRUE(materials.user.empty()) << "a sub-category's presets are not those of its parent";

  const maxon::Id rootCategory = manager->GetRootCategoryId().GetValue();
  std::vector<OstrelPreset*> top;
  // Red is the one hit: the empty path does not bring in the preset saved as "Top", and the
  // unknown path does not end the search before the third one is reached.
  manager->FindPresets(kUserPresets, {"", "Nowhere/x", "Shaders/debug"}, top);
  ASSERT_EQ(top.size(), 1u) << "an unknown piece skips its path only";
  EXPECT_EQ(top[0]->GetName(), String("Red"));
  // The plain vector holds raw pointers that the caller has to release.
  for (OstrelPreset* p : top) delete p;
  EXPECT_TRUE(rootCategory.IsPopulated());
  EXPECT_EQ(maxon::GetDatabases().GetValue().size(), 1u) << "the user library is registered once";
  EXPECT_EQ(manager->GetRepositories(static_cast<PresetSource>(2)).GetValue().size(), 0u) << "a source that is neither";
}

// Built-in presets come first, each group by name; a user save reuses the built-in categories.
TEST_F(PresetManagerTest, DebugMenusListBuiltinsThenUserPresetsByName) {
  // Both groups are stored in an order that is not alphabetical (Normals before Facing, Red before
  // Blue), so a listing in the order of saving would fail.
  InstallBuiltins({{"Normals", Vector(0.5, 0.5, 1)}, {"Facing", Vector(1, 1, 1)}});
  ASSERT_TRUE(Save("x", Vector(1, 0, 0), "Shaders/debug/Red"));
  ASSERT_TRUE(Save("x", Vector(0, 0, 1), "Shaders/debug/Blue"));
  std::vector<PresetMenuEntry> entries;
  manager->GetDebugPresets(entries);
  std::vector<std::string> labels;
  for (const PresetMenuEntry& e : entries) labels.push_back(e.label + (e.builtIn ? " (builtin)" : ""));
  EXPECT_EQ(labels, (std::vector<std::string>{"Facing (builtin)", "Normals (builtin)", "Blue", "Red"}));
  EXPECT_EQ(entries[0].id, ParamIdHash("builtin/Facing"));

  BaseContainer menu;
  // The id passed after the menu is that of the current preset. Its entry gets the host's check
  // mark suffix "&c&", while the other entries keep their plain label.
  FillPresetPopupMenu(manager, entries, menu, ParamIdHash("user/Red"), true);
  EXPECT_EQ(menu.GetString(ParamIdHash("builtin/Facing")), String("Facing"));
  const BaseContainer* user = menu.GetContainerInstance(kPresetMenuUser);
  ASSERT_NE(user, nullptr);
  // By the host's convention, id 1 of a sub-menu container holds the title of the sub-menu.
  EXPECT_EQ(user->GetString(1), String("User"));
  EXPECT_EQ(user->GetString(ParamIdHash("user/Red")), String("Red&c&"));
  EXPECT_EQ(user->GetString(kPresetMenuAssetBrowser), String("Open Asset Browser..."));

  // An id that matches no preset gives an entry with id 0. It has to be recognised by that id,
  // because its builtIn flag is true like that of a real built-in preset.
  const PresetMenuEntry none = GetDebugPresetEntry(manager, 12345);
  EXPECT_EQ(none.id, 0);
  EXPECT_TRUE(none.label.empty() && none.value.empty());
  EXPECT_TRUE(none.builtIn);
  EXPECT_EQ(GetDebugPresetEntry(manager, ParamIdHash("builtin/Normals")).label, "Normals");
}

TEST_F(PresetManagerTest, AMenuWithoutUserPresetsOffersTheEmptyEntry) {
  // The expected ids of the sub-menu in order: 1 for the title, the placeholder entry, and with
  // the browser also a separator (0) and the browser's entry.
  const struct {
    bool withBrowser;
    std::vector<Int32> subIds;
  } cases[] = {{false, {1, kPresetMenuNoUserPreset}}, {true, {1, kPresetMenuNoUserPreset, 0, kPresetMenuAssetBrowser}}};
  for (const auto& c : cases) {
    BaseContainer menu;
    FillPresetPopupMenu(manager, {{7, "Facing", "asset:///x", true}}, menu, 0, c.withBrowser);
    // Three items: the built-in preset, the separator and the user sub-menu, which is there even
    // without a user preset.
    ASSERT_EQ(menu.GetCount(), 3);
    EXPECT_EQ(menu.GetIndexId(0), 7);
    EXPECT_EQ(menu.GetIndexId(1), 0) << "a separator";
    const BaseContainer* user = menu.GetContainerInstance(kPresetMenuUser);
    ASSERT_NE(user, nullptr);
    std::vector<Int32> ids;
    // Walked by index because a lookup by id would show neither the order of the entries nor the
    // separator.
    for (Int i = 0; i < user->GetCount(); ++i) ids.push_back(user->GetIndexId(i));
    EXPECT_EQ(ids, c.subIds);
    EXPECT_EQ(user->GetString(kPresetMenuNoUserPreset), String("<no user shader available>")) << "enabled";
  }
}

TEST_F(PresetManagerTest, DeletingErasesUserPresetsWhereTheyLieAndRefusesBuiltins) {
  InstallBuiltins({{"Normals", Vector(0.5, 0.5, 1)}});
  ASSERT_TRUE(Save("x", Vector(1, 0, 0), "Shaders/debug/Red"));
  std::vector<PresetMenuEntry> entries;
  manager->GetDebugPresets(entries);
  ASSERT_EQ(entries.size(), 2u);
  // Built-ins are listed first, so entry 0 is the one that must not be deleted. The identifiers
  // are copied because the entries are filled again further down.
  const String builtin(entries[0].value.c_str()), user(entries[1].value.c_str());

  EXPECT_TRUE(manager->DeletePreset(String()));
  EXPECT_TRUE(manager->DeletePreset(String("asset:///material_none"))) << "nothing to delete";
  EXPECT_FALSE(manager->DeletePreset(builtin));
  EXPECT_TRUE(ConsoleHas("Failed to delete preset: " + entries[0].value));
  EXPECT_TRUE(manager->DeletePreset(user));
  // The vector still holds two entries here. A count of one afterwards shows that the call
  // replaces the contents and does not append to them.
  manager->GetDebugPresets(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].label, "Normals");
  // The identifier kept from before the deletion now leads to null and not to another preset.
  EXPECT_EQ(manager->LoadPreset(user), nullptr);
}

TEST_F(PresetManagerTest, SavingNamesTheCopyAfterThePathAndRefusesOtherElements) {
  BaseMaterial* material = ColourMaterial("Original", Vector(1, 1, 0));
  ASSERT_TRUE(manager->SaveMaterialPreset(material, String("metal/Brass")));
  EXPECT_EQ(material->GetName(), String("Original")) << "a copy is stored";
  EXPECT_FALSE(manager->SaveMaterialPreset(material, String()));
  BaseMaterial::Free(material);
  // Read after the refused save with an empty name: the text is still that of Brass, so the
  // refusal leaves the status line alone.
  EXPECT_EQ(hosttest::StatusText(), "User preset Brass has been saved");
  PresetLists metal;
  manager->GetMaterialPresets("metal", metal, false);
  ASSERT_EQ(metal.user.size(), 1u);
  EXPECT_EQ(ColourOf(metal.user[0]->CreateMaterial(true)), Vector(1, 1, 0));
  EXPECT_EQ(metal.user[0]->GetName(), String("Brass"));

  // A shader is neither a material nor an object, the two kinds of element that these tests store.
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  shader->SetName(String("Tex"));
  EXPECT_FALSE(manager->SavePreset(shader, String("Materials/Tex")));
  EXPECT_TRUE(ConsoleHas("Failed to save asset Tex: asset type is not supported"));
  BaseShader::Free(shader);
  // The two calls treat null differently: SavePreset takes it as nothing to do and succeeds,
  // SaveMaterialPreset reports a failure.
  EXPECT_TRUE(manager->SavePreset(nullptr, String("Materials/None")));
  EXPECT_FALSE(manager->SaveMaterialPreset(nullptr, String("x")));
}

// What a preset reads from its asset: key, validity, object and preview.
TEST_F(PresetManagerTest, ThePresetModelReadsItsAsset) {
  ASSERT_TRUE(Save("x", Vector(1, 0, 0), "Materials/Red"));
  PresetLists lists;
  manager->GetMaterialPresets("", lists, true);
  ASSERT_EQ(lists.user.size(), 1u);
  auto* preset = static_cast<OstrelAssetBrowserPreset*>(lists.user[0]);
  EXPECT_EQ(preset->GetKey(), PresetKeyOf(preset->GetAssetId().GetCString()));
  EXPECT_NE(preset->GetKey(), 0);
  EXPECT_EQ(lists.FindByKey(preset->GetKey()), preset);
  EXPECT_EQ(lists.FindByName(String("Red")), preset);
  // Key 0 is the key of an empty preset, so a search for it finds nothing.
  EXPECT_EQ(lists.FindByKey(0), nullptr);
  EXPECT_TRUE(preset->IsValid());
  EXPECT_EQ(preset->LoadObject(), nullptr) << "a material asset holds no object";

  BaseBitmap* preview = preset->GetPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetBw(), 64);
  BaseBitmap::Free(preview);
  // The address in the asset's metadata is resolved to a system path, so that the test can spoil
  // and then remove the very file that GetPreview reads.
  const std::string previewFile =
      preset->GetAssetDescription().GetMetaData(maxon::ASSETMETA_PREVIEWURL).GetValue().GetUrl().GetValue()
          .Normalize(maxon::NORMALIZEFLAGS::SCHEME_BASED).GetValue().GetSystemPath().GetValue().GetUtf8();
  // AddFile is given a path relative to the tree, hence the conversion. It replaces the image with
  // text that cannot be decoded.
  tree.AddFile(fs::relative(previewFile, tree.Root()).string(), "not an image");
  preview = preset->GetPreview();
  ASSERT_NE(preview, nullptr) << "an undecodable preview still gives its bitmap";
  // A width of 0 tells an undecoded preview from a real one: a check for null alone would not
  // notice it.
  EXPECT_EQ(preview->GetBw(), 0);
  BaseBitmap::Free(preview);
  fs::remove(previewFile);
  EXPECT_EQ(preset->GetPreview(), nullptr);

  const OstrelAssetBrowserPreset empty{maxon::AssetDescription()};
  EXPECT_EQ(empty.GetKey(), 0);
  EXPECT_TRUE(empty.GetName().IsEmpty() && empty.GetIdentifier().IsEmpty());
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.CreateMaterial(true), nullptr);
  EXPECT_EQ(empty.GetPreview(), nullptr);
  // Neither the removed file nor the empty description is worth a message. Only the erased asset
  // below gives one.
  EXPECT_FALSE(ConsoleHas("Failed to read asset preview"));

  // Once its asset is erased the database's handler no longer knows where the preview lay.
  ASSERT_TRUE(manager->DeletePreset(preset->GetIdentifier()));
  EXPECT_EQ(preset->GetPreview(), nullptr);
  // The preset keeps its description after the asset is gone, which is why the message can still
  // name it.
  EXPECT_TRUE(ConsoleHas("Failed to read asset preview: " + preset->GetIdentifier().GetUtf8()));
}

// A preset saved without colour management, applied in a colour-managed document, comes in
// with its colours converted; without the conversion flag, or into a document without colour
// management, it keeps them. The colours land in the document's rendering space, here ACEScg,
// whose primaries differ from the legacy ones.
TEST_F(PresetManagerTest, AMaterialPresetTakesTheColourManagementOfTheActiveDocument) {
  ASSERT_TRUE(Save("x", Vector(0.5, 0.5, 0.5), "Materials/Grey"));
  ASSERT_TRUE(Save("y", Vector(1, 0, 0), "Materials/Red"));
  PresetLists lists;
  manager->GetMaterialPresets("", lists, true);
  ASSERT_EQ(lists.user.size(), 2u);
  // The list is sorted by name, so index 0 is Grey and index 1 is Red in all the checks below.
  ASSERT_EQ(lists.user[1]->GetName(), String("Red"));
  BaseDocument* doc = BaseDocument::Alloc();
  InsertBaseDocument(doc);
  SetActiveDocument(doc);
  // The document has no colour settings yet, so the value stays at 0.5 although conversion is
  // asked for.
  EXPECT_DOUBLE_EQ(ColourOf(lists.user[0]->CreateMaterial(true)).x, 0.5);
  BaseContainer colour;
  colour.SetInt32(50050, 1);
  colour.SetFilename(50030, Filename(String((std::string(TAMRIK_SOURCE_DIR) + "/platform/core/ocio/config.ocio").c_str())));
  colour.SetString(50033, String("ACEScg"));
  colour.SetString(50035, String("sRGB - Display"));
  colour.SetString(50034, String("Un-tone-mapped"));
  colour.SetString(50036, String("Un-tone-mapped"));
  doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetContainer(99998880, colour);
  // The sRGB curve gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.2140. A neutral grey stays neutral
  // when the primaries change, so one channel is enough.
  EXPECT_NEAR(ColourOf(lists.user[0]->CreateMaterial(true)).x, 0.2140, 1e-3) << "sRGB 0.5 in the managed document";
  const Vector red = ColourOf(lists.user[1]->CreateMaterial(true));
  // The curve alone would leave pure red at (1, 0, 0). The shares in green and blue come from the
  // change of primaries, which the grey cannot show.
  EXPECT_NEAR(red.x, 0.613, 2e-3) << "sRGB red in ACEScg";
  EXPECT_NEAR(red.y, 0.070, 2e-3);
  EXPECT_NEAR(red.z, 0.021, 2e-3);
  EXPECT_DOUBLE_EQ(ColourOf(lists.user[0]->CreateMaterial(false)).x, 0.5);
}

TEST_F(PresetManagerTest, ObjectAssetsAreNoMaterialPresets) {
  BaseObject* driver = BaseObject::Alloc(Onull);
  driver->SetName(String("driver"));
  ASSERT_TRUE(manager->SavePreset(driver, String("AOVs/Set")));
  BaseObject::Free(driver);
  std::vector<OstrelPreset*> found;
  manager->FindPresets(kUserPresets, {"AOVs"}, found);
  ASSERT_EQ(found.size(), 1u);
  // Validity asks for a material, so this preset counts as invalid although its object loads
  // without trouble.
  EXPECT_FALSE(found[0]->IsValid());
  BaseObject* loaded = found[0]->LoadObject();
  ASSERT_NE(loaded, nullptr);
  // The asset is filed as "Set", yet the object that comes out of it still has its own name.
  EXPECT_EQ(loaded->GetName(), String("driver"));
  BaseObject::Free(loaded);
  RemoveInvalidPresets(found);
  EXPECT_TRUE(found.empty());
}

TEST_F(PresetManagerTest, PresetKeysAndNameOrder) {
  EXPECT_EQ(PresetKeyOf(""), 5381);  // an empty description has key 0 without hashing
  EXPECT_EQ(PresetKeyOf("material_1"), PresetKeyOf("material_1"));
  // The hash starts at 5381 and takes in a character as hash * 33 + code: for "a" that is 177573 +
  // 97 = 177670.
  EXPECT_EQ(PresetKeyOf("a"), 5381 * 33 + 'a');
  // The address of the tree merely serves as a pointer that is not null. The comparison must
  // decide from the null side alone, without reading the other one, and puts null first.
  EXPECT_TRUE(ComparePresetsByName(nullptr, reinterpret_cast<OstrelPreset*>(&tree)));
  EXPECT_FALSE(ComparePresetsByName(reinterpret_cast<OstrelPreset*>(&tree), nullptr));
  // An empty first part adds no slash, while an empty second part leaves the slash at the end.
  EXPECT_EQ(JoinPresetPath("", "x"), "x");
  EXPECT_EQ(JoinPresetPath("Materials", ""), "Materials/");
}

TEST_F(PresetManagerTest, TheAssetBrowserEntryRunsTheHostsBrowser) {
  manager->OpenAssetBrowser(String("debug"), 1);
  const auto calls = HostTestCommandCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The recorded call has the command's id and a zero: neither the text "debug" nor the 1 passed
  // above appears in it.
  EXPECT_EQ(calls[0], std::make_pair(Int32(1054225), Int32(0)));
}

}  // namespace

}  // namespace preset_manager_test
