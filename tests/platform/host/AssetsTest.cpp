// The host's asset framework on disk: databases and repositories that survive a restart,
// material and object assets as element documents, and broken files that change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../../support/TempFolderTree.h"
#include "c4d.h"
#include "c4d_documentload.h"
#include "c4d_hyperfile.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_assets.h"
#include "maxon/assets.h"

namespace assets_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// Lets unique_ptr hand a document back through BaseDocument::Free, so a test that leaves early at
// a failed ASSERT still releases it.
struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

// Points the host at the test's own folder tree before each test and back at the former root
// afterwards. Files the host should find are made in tree; other is there just so that Restart can
// lead the host away from tree and back.
class Assets : public testing::Test {
protected:
  void SetUp() override {
    // The former root is worked out as the parent of the startup path. It has to be read before
    // the next line replaces the root, because TearDown hands it back.
    previousRoot = fs::path(GeGetStartupPath().GetString().GetUtf8()).parent_path().string();
    hosttest::SetHostFolderRoot(tree.Root());
    hosttest::ClearConsole();
    document.reset(BaseDocument::Alloc());
  }
  void TearDown() override {
    // The failure switch belongs to the host and not to the fixture, so it is cleared here too: a
    // test that stopped between setting and clearing it would otherwise spoil the tests after it.
    hosttest::FailAssetDatabaseLoading(false);
    hosttest::SetHostFolderRoot(previousRoot);
    hosttest::ClearConsole();
  }

  // The host ends and starts again on the same folders: what it knows comes from disk.
  void Restart() {
    // Works by changing the root twice. Repository handles a test took earlier stay in its hands,
    // so a test can go on using them or look the repository up afresh.
    hosttest::SetHostFolderRoot(other.Root());
    // The result is not used. Asking for the list while the other root is set makes the host turn
    // to that folder, instead of seeing its root change and change back with nothing read in
    // between.
    maxon::GetDatabases();
    hosttest::SetHostFolderRoot(tree.Root());
  }

  // Enters the folder in the database list and creates a repository on it, with an id made from
  // the folder: "lib" gives repo_lib at tree's lib folder. The checks are EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  maxon::AssetRepositoryRef MakeRepository(const std::string& folder) {
    const maxon::Url url(maxon::URLSCHEME_FILESYSTEM, maxon::String(tree.Path(folder)));
    // SetDatabases takes a whole list, so the present one is fetched and extended; passing the new
    // entry alone would drop those of earlier calls.
    auto databases = maxon::GetDatabases().GetValue();
    databases.push_back({url, true, true, false});
    EXPECT_TRUE(maxon::SetDatabases(databases).IsOk());
    auto repo = maxon::CreateRepositoryFromUrl(maxon::Id(("repo_" + folder).c_str()), maxon::REPOSITORYTYPE_DATABASE, {}, url, true, true, false);
    EXPECT_TRUE(repo.IsOk());
    return repo.GetValue();
  }

  // Looks for the text inside single console lines, so a text that spans two lines is not found.
  // Lines written since the last ClearConsole count, whichever call wrote them.
  static bool ConsoleHas(const std::string& text) {
    const auto lines = hosttest::ConsoleLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  // A red material whose colour channel links one of its shaders.
  BaseMaterial* RedMaterial() {
    // The caller owns the material and frees it. The tests do so right after storing it as an
    // asset.
    BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String("Red"));
    material->GetDataInstance()->SetVector(MATERIAL_COLOR_COLOR, Vector(1, 0, 0));
    BaseShader* shader = BaseShader::Alloc(Xbitmap);
    // The shader is put into the material before it is linked, so that the link's target belongs
    // to the material and is stored along with it.
    material->InsertShader(shader);
    material->GetDataInstance()->SetLink(MATERIAL_COLOR_SHADER, shader);
    return material;
  }

  TempFolderTree tree, other;
  std::string previousRoot;
  DocumentPtr document;
};

// Stores a material, restarts the host and then reaches the asset in two ways: through the
// description its repository finds, and through its URL given to LoadDocument.
TEST_F(Assets, AMaterialAssetRoundTripsThroughItsUrlAcrossARestart) {
  maxon::AssetRepositoryRef repo = MakeRepository("lib");
  BaseMaterial* material = RedMaterial();
  const maxon::Id category("category_1");
  auto created = maxon::CreateMaterialAsset(document.get(), material, {category, repo, repo}, maxon::Id("material_1"), maxon::String("Red"),
                                            maxon::String("1.0"), {}, true);
  // Freed before the result is checked, so that a failed ASSERT does not leak it, and so that
  // everything read later has to come from the stored asset.
  BaseMaterial::Free(material);
  ASSERT_TRUE(created.IsOk()) << created.GetError().GetMessage().GetUtf8();
  EXPECT_TRUE(fs::exists(tree.Path("lib/material_1.tkdoc")));
  const std::string url = created.GetValue().GetUrl().GetUrl().GetUtf8();
  EXPECT_EQ(url, "asset:///material_1");

  Restart();
  // The repository is looked up again by its folder rather than through repo, which dates from
  // before the restart. That it answers with repo_lib shows that its id was kept on disk.
  maxon::AssetRepositoryRef mounted = maxon::FindRepository(maxon::Url(maxon::URLSCHEME_FILESYSTEM, maxon::String(tree.Path("lib"))));
  ASSERT_FALSE(mounted.IsEmpty());
  EXPECT_EQ(mounted.GetId(), maxon::Id("repo_lib"));
  auto found = mounted.FindAssets(maxon::ASSETTYPE_FILE, maxon::Id(), maxon::String(), maxon::ASSET_FIND_MODE_ALL);
  ASSERT_TRUE(found.IsOk());
  // The size is asserted because the next line takes element 0. The material must be listed once,
  // although its folder also holds a document and a preview image.
  ASSERT_EQ(found.GetValue().size(), 1u);
  const maxon::AssetDescription asset = found.GetValue()[0];
  EXPECT_EQ(asset.GetMetaString(maxon::ASSETMETA_NAME).GetUtf8(), "Red");
  EXPECT_EQ(asset.GetIdAndVersion().second.GetUtf8(), "1.0");
  EXPECT_EQ(asset.GetRepositoryId(), maxon::Id("repo_lib"));
  EXPECT_EQ(asset.GetMetaData(maxon::ASSETMETA_CATEGORY).GetValue().GetId().GetValue(), category);
  EXPECT_EQ(asset.GetMetaData(maxon::ASSETMETA_SUBTYPE).GetValue().GetId().GetValue(), maxon::ASSETMETA_SUBTYPE_MATERIAL);
  EXPECT_FALSE(asset.GetMetaData(maxon::ASSETMETA_SUBTYPE).GetValue().GetUrl().IsOk()) << "an Id is not a Url";
  // The preview is recorded relative to the database: the URL's path is the asset's id followed by
  // the file name. Such a URL has no system path until Normalize, asked to go by the scheme, turns
  // it into the file in the folder of the database that holds the asset.
  const maxon::Url stored = asset.GetMetaData(maxon::ASSETMETA_PREVIEWURL).GetValue().GetUrl().GetValue();
  EXPECT_EQ(stored.GetUrl().GetUtf8(), "assetdb:///material_1/material_1.png") << "the database names its own files";
  EXPECT_FALSE(stored.GetSystemPath().IsOk());
  const maxon::Result<maxon::Url> preview = stored.Normalize(maxon::NORMALIZEFLAGS::SCHEME_BASED);
  ASSERT_TRUE(preview.IsOk()) << preview.GetError().GetMessage().GetUtf8();
  EXPECT_EQ(preview.GetValue().GetSystemPath().GetValue().GetUtf8(), tree.Path("lib/material_1.png"));
  // The preview is opened like any other image file. A pixel near the corner has to be full red
  // without green, so the picture must show the material's colour there and not an empty
  // background.
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  ASSERT_EQ(bitmap->InitFromFile(Filename(String(preview.GetValue().GetSystemPath().GetValue()))), IMAGERESULT_OK);
  std::uint16_t r = 0, g = 0, b = 0;
  bitmap->GetPixel(3, 3, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  BaseBitmap::Free(bitmap);

  // The asset URL stands where a file name is expected: LoadDocument has to resolve it to the
  // stored document itself.
  DocumentPtr loaded(LoadDocument(Filename(String(url)), 2, nullptr));
  ASSERT_NE(loaded, nullptr);
  BaseMaterial* copy = loaded->GetFirstMaterial();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), String("Red"));
  EXPECT_EQ(copy->GetDataInstance()->GetVector(MATERIAL_COLOR_COLOR), Vector(1, 0, 0));
  ASSERT_NE(copy->GetFirstShader(), nullptr);
  // The link has to lead to the shader inside the loaded copy. The shader it was first set to
  // belonged to the material freed above.
  EXPECT_EQ(copy->GetDataInstance()->GetLink(MATERIAL_COLOR_SHADER, loaded.get()), copy->GetFirstShader()) << "links are remapped";
  EXPECT_EQ(ResolveUrl(maxon::Url(maxon::String(url)), URLRESOLVE_LOCAL).GetValue().GetUtf8(), tree.Path("lib/material_1.tkdoc"));
}

// The material is stored first because the asset and assetdb cases depend on it: material_1 has a
// database that holds it, material_2 has none and must give an error.
TEST_F(Assets, EachSchemesHandlerNormalisesItsUrls) {
  maxon::AssetRepositoryRef repo = MakeRepository("lib");
  BaseMaterial* material = RedMaterial();
  ASSERT_TRUE(maxon::CreateMaterialAsset(document.get(), material, {maxon::Id("category_1"), repo, repo}, maxon::Id("material_1"),
                                         maxon::String("Red"), maxon::String("1.0"), {}, true)
                  .IsOk());
  BaseMaterial::Free(material);
  constexpr auto kScheme = maxon::NORMALIZEFLAGS::SCHEME_BASED;
  struct Case {
    const char* url;
    maxon::NORMALIZEFLAGS flags;
    std::string expected;  // empty: an error
  };
  const Case cases[] = {
      {"file:///a/./b//c/../d.png", kScheme, "file:///a/b/d.png"},
      {"file:///a/b/", maxon::NORMALIZEFLAGS::NONE, "file:///a/b"},
      {"assetdb:///material_1/./material_1.png", maxon::NORMALIZEFLAGS::NONE, "assetdb:///material_1/material_1.png"},
      {"assetdb:///material_1/material_1.png", kScheme, "file://" + tree.Path("lib/material_1.png")},
      {"assetdb:///material_1/gone.png", kScheme, "file://" + tree.Path("lib/gone.png")},  // a missing file is no error
      {"assetdb:///material_2/material_2.png", kScheme, ""},                                // no database holds the asset
      {"assetdb:///material_1", kScheme, ""},
      {"asset:///material_1", kScheme, "file://" + tree.Path("lib/material_1.tkdoc")},
      {"asset:///material_2", kScheme, ""},
      {"ramdisk://volumes/fog.vdb", kScheme, "ramdisk://volumes/fog.vdb"},
      {"ftp://server/a.png", kScheme, ""},
  };
  for (const Case& c : cases) {
    // Adds the URL to each failure message, since all cases fail on the same lines.
    SCOPED_TRACE(c.url);
    const maxon::Result<maxon::Url> normal = maxon::Url(maxon::String(c.url)).Normalize(c.flags);
    if (c.expected.empty()) {
      EXPECT_FALSE(normal.IsOk());
    } else {
      // ASSERT ends the whole test and not just this turn of the loop; the value below may be read
      // only from a result that is ok.
      ASSERT_TRUE(normal.IsOk()) << normal.GetError().GetMessage().GetUtf8();
      EXPECT_EQ(normal.GetValue().GetUrl().GetUtf8(), c.expected);
    }
  }
  // A URL that was never given a scheme has no handler to go to, so it is an error rather than an
  // empty result.
  EXPECT_FALSE(maxon::Url().Normalize(kScheme).IsOk());
}

// Stores a small hierarchy as one asset and checks that names, nesting and the order of the
// children come back.
TEST_F(Assets, ObjectAssetsKeepTheirChildren) {
  maxon::AssetRepositoryRef repo = MakeRepository("lib");
  BaseObject* parent = BaseObject::Alloc(Onull);
  parent->SetName(String("driver"));
  for (const char* name : {"a", "b"}) {
    BaseObject* child = BaseObject::Alloc(Onull);
    child->SetName(String(name));
    // Adds each child behind the ones already there, so a comes before b, which the checks at the
    // end rely on.
    child->InsertUnderLast(parent);
  }
  // The id begins like a material's on purpose or not, the subtype does not follow from it: the
  // check below expects an object, as the creating call determines. The category is left empty
  // here, which must not stop the asset from being stored.
  auto created = maxon::CreateObjectAsset(parent, document.get(), {maxon::Id(), repo, repo}, maxon::Id("material_2"), maxon::String("Set"),
                                          maxon::String("1.0"), {}, true);
  BaseObject::Free(parent);
  ASSERT_TRUE(created.IsOk());
  EXPECT_EQ(created.GetValue().GetMetaData(maxon::ASSETMETA_SUBTYPE).GetValue().GetId().GetValue(), maxon::ASSETMETA_SUBTYPE_OBJECT);
  DocumentPtr loaded(LoadDocument(Filename(String(created.GetValue().GetUrl().GetUrl())), 1, nullptr));
  ASSERT_NE(loaded, nullptr);
  BaseObject* object = loaded->GetFirstObject();
  ASSERT_NE(object, nullptr);
  // Each pointer on the way down is asserted before it is followed, so a lost child is reported as
  // a failure and does not crash the test program.
  ASSERT_NE(object->GetDown(), nullptr);
  EXPECT_EQ(object->GetDown()->GetName(), String("a"));
  ASSERT_NE(object->GetDown()->GetNext(), nullptr);
  EXPECT_EQ(object->GetDown()->GetNext()->GetName(), String("b"));
}

// Two repositories are stacked, top on base, to show that searching reaches through to the base
// while storing and erasing act on the repository they are called on.
TEST_F(Assets, RepositoriesScanTheirBasesEraseOnlyTheirOwnAndFailWhenEmpty) {
  maxon::AssetRepositoryRef base = MakeRepository("base");
  ASSERT_TRUE(base.StoreAsset(maxon::Id("category_b"), maxon::ASSETTYPE_CATEGORY).IsOk());
  const maxon::Url url(maxon::URLSCHEME_FILESYSTEM, maxon::String(tree.Path("top")));
  // Here top is created directly and not through MakeRepository, since it needs base in its list
  // of bases. It is not entered in the database list.
  auto top = maxon::CreateRepositoryFromUrl(maxon::Id("top"), maxon::REPOSITORYTYPE_DATABASE, {base}, url, true, true, false).GetValue();
  ASSERT_TRUE(top.StoreAsset(maxon::Id("category_t"), maxon::ASSETTYPE_CATEGORY).IsOk());

  const auto all = top.FindAssets(maxon::ASSETTYPE_CATEGORY, maxon::Id(), maxon::String(), maxon::ASSET_FIND_MODE_ALL).GetValue();
  // The order matters for the lines below: top's own asset comes first, followed by the one from
  // its base.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].GetRepositoryId(), maxon::Id("top"));
  EXPECT_EQ(all[1].GetRepositoryId(), maxon::Id("repo_base")) << "an inherited asset names its holder";
  // Finding an asset through top is not enough to erase it there. The same description works on
  // base in the next line, and a new search through top then no longer shows the asset.
  EXPECT_FALSE(top.EraseAsset(all[1]).IsOk()) << "top does not hold the base's asset";
  EXPECT_TRUE(base.EraseAsset(all[1]).IsOk());
  EXPECT_EQ(top.FindAssets(maxon::ASSETTYPE_CATEGORY, maxon::Id(), maxon::String(), maxon::ASSET_FIND_MODE_ALL).GetValue().size(), 1u);

  // A default-made reference stands for no repository; searching it gives an error result.
  EXPECT_FALSE(maxon::AssetRepositoryRef().FindAssets(maxon::ASSETTYPE_FILE, maxon::Id(), maxon::String(), 5).IsOk());
  // An id becomes part of a file name in the repository's folder, so one containing a path step is
  // refused before it can lead outside.
  EXPECT_FALSE(top.StoreAsset(maxon::Id("../escape"), maxon::ASSETTYPE_FILE).IsOk()) << "ids name files";
  // Two ids made from the same prefix must differ. The rfind below searches from position 0
  // backwards, so a result of 0 means that the id starts with "material_".
  const auto a = maxon::MakeUuid(maxon::String("material")).GetValue(), b = maxon::MakeUuid(maxon::String("material")).GetValue();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.ToString().GetUtf8().rfind("material_", 0), 0u);
}

// Versions of an asset lie beside each other ("<id>@<version>.asset"), in this repository or a
// base: the latest is the newest by the version's numbers, or the one asked for.
TEST_F(Assets, TheLatestAssetIsTheNewestVersionInTheRepositoryOrItsBases) {
  // The records are written as files by hand, which lets the test lay out the versions exactly as
  // they may lie on disk.
  maxon::AssetRepositoryRef base = MakeRepository("base");
  // Builds the text of one asset record: a format line, then lines of tab-separated fields. The
  // meta line holds key, value type, language and value. The id is category_v every time, whatever
  // file the record is put in.
  const auto record = [](const std::string& version, const std::string& name) {
    return "tamrik asset 1\nid\tcategory_v\nversion\t" + version + "\ntype\tnet.maxon.assettype.category\nmeta\t" +
           "net.maxon.object.base.name\tstring\ten-US\t" + name + "\n";
  };
  tree.AddFile("base/category_v.asset", record("2024-9", "nine"));
  // Ten must beat nine although "2024-10" sorts before "2024-9" as text: the parts are compared as
  // numbers, 2024 with 2024 and then 10 with 9.
  tree.AddFile("base/category_v@2024-10.asset", record("2024-10", "ten"));
  const maxon::Url url(maxon::URLSCHEME_FILESYSTEM, maxon::String(tree.Path("top")));
  // The top repository gets the oldest version, 2024-1, so the expected "ten" also shows that a
  // newer version in a base wins over an older one close at hand.
  auto top = maxon::CreateRepositoryFromUrl(maxon::Id("top"), maxon::REPOSITORYTYPE_DATABASE, {base}, url, true, true, false).GetValue();
  tree.AddFile("top/category_v.asset", record("2024-1", "one"));
  tree.AddFile("top/category_w@3.asset", record("3", "misfiled"));  // names another asset

  const maxon::Id type = maxon::ASSETTYPE_CATEGORY, id("category_v");
  const struct {
    const char* version;
    const char* name;
  } lookups[] = {{"", "ten"}, {"2024-9", "nine"}, {"2024-1", "one"}, {"7", nullptr}};
  for (const auto& lookup : lookups) {
    SCOPED_TRACE(lookup.version);
    auto found = top.FindLatestAsset(type, id, maxon::String(lookup.version), maxon::ASSET_FIND_MODE_LATEST);
    // A version nobody has is not an error: the call succeeds with an empty description, which is
    // why the two are checked apart.
    ASSERT_TRUE(found.IsOk());
    if (!lookup.name) {
      EXPECT_TRUE(found.GetValue().IsEmpty());
      continue;
    }
    EXPECT_EQ(found.GetValue().GetMetaString(maxon::ASSETMETA_NAME, maxon::String("en-US")).GetUtf8(), lookup.name);
  }
  EXPECT_TRUE(top.FindLatestAsset(type, maxon::Id("category_none"), maxon::String(), 1).GetValue().IsEmpty());
  EXPECT_FALSE(maxon::AssetRepositoryRef().FindLatestAsset(type, id, maxon::String(), 1).IsOk());

  // Metadata stored on a further version is written to its own file; erasing it leaves the others.
  const maxon::AssetDescription ten = top.FindLatestAsset(type, id, maxon::String(), 1).GetValue();
  // The description was found through top but its file lies in base, so the new German name has to
  // be written there, into the file of version 2024-10.
  ASSERT_TRUE(ten.StoreMetaString(maxon::ASSETMETA_NAME, maxon::String("zehn"), maxon::String("de-DE")).IsOk());
  // After this the German name can come only from disk. The handles top and base are used on, so
  // they have to work across a restart as well.
  Restart();
  const maxon::AssetDescription again = top.FindLatestAsset(type, id, maxon::String(), 1).GetValue();
  EXPECT_EQ(again.GetMetaString(maxon::ASSETMETA_NAME, maxon::String("de-DE")).GetUtf8(), "zehn");
  EXPECT_TRUE(base.EraseAsset(again).IsOk());
  // With 2024-10 gone the newest is base's 2024-9, ahead of top's 2024-1. This also shows that
  // erasing one version left the plain category_v.asset beside it alone.
  EXPECT_EQ(top.FindLatestAsset(type, id, maxon::String(), 1).GetValue().GetIdAndVersion().second.GetUtf8(), "2024-9");
}

// A category asset is created, stored and filed under its parent; a name is read in the
// language asked for, else the default language's, else the English one.
TEST_F(Assets, CategoryAssetsAreFiledAndNamedPerLanguage) {
  maxon::AssetRepositoryRef repo = MakeRepository("lib");
  // The new category has no id or repository yet; it gets both from StoreAsset, whose result is
  // the description that the later calls need.
  auto created = maxon::CategoryAssetInterface::Create();
  ASSERT_TRUE(created.IsOk());
  auto stored = repo.StoreAsset(maxon::Id("category_child"), created.GetValue());
  ASSERT_TRUE(stored.IsOk());
  EXPECT_EQ(stored.GetValue().GetTypeId(), maxon::ASSETTYPE_CATEGORY);
  ASSERT_TRUE(maxon::CategoryAssetInterface::SetAssetCategory(stored.GetValue(), maxon::Id("category_parent")).IsOk());
  // An empty description names no asset to file, so the call must fail.
  EXPECT_FALSE(maxon::CategoryAssetInterface::SetAssetCategory(maxon::AssetDescription(), maxon::Id("x")).IsOk());
  const maxon::AssetDescription asset = stored.GetValue();
  EXPECT_EQ(asset.GetMetaData(maxon::ASSETMETA_CATEGORY).GetValue().GetText().GetUtf8(), "category_parent");

  const maxon::Id key = maxon::ASSETMETA_NAME;
  const maxon::String de("de-DE"), fr("fr-FR"), none;
  // The third argument is what comes back when no language has a name.
  EXPECT_EQ(asset.GetMetaString(key, de, maxon::String("id")).GetUtf8(), "id") << "no name at all";
  // The names are added from the last resort upwards, so each read shows one step of the fallback:
  // German first gets the English name, then its own. French later gets the default name rather
  // than the English one, although English was stored earlier.
  ASSERT_TRUE(asset.StoreMetaString(key, maxon::String("English"), maxon::String("en-US")).IsOk());
  EXPECT_EQ(asset.GetMetaString(key, de).GetUtf8(), "English");
  ASSERT_TRUE(asset.StoreMetaString(key, maxon::String("Deutsch"), de).IsOk());
  EXPECT_EQ(asset.GetMetaString(key, de).GetUtf8(), "Deutsch");
  ASSERT_TRUE(asset.StoreMetaString(key, maxon::String("Default"), none).IsOk());
  EXPECT_EQ(asset.GetMetaString(key, fr).GetUtf8(), "Default");
  EXPECT_EQ(asset.GetMetaString(key, de).GetUtf8(), "Deutsch");
}

TEST_F(Assets, DatabaseListsSurviveARestartAndLoadingCanFail) {
  // The space in the folder's name has to survive being written to the list and read back.
  const maxon::Url url(maxon::URLSCHEME_FILESYSTEM, maxon::String(tree.Path("db one")));
  // The list given here replaces whatever was there, so exactly one entry is expected after the
  // restart. An entry that is not active must still be kept.
  ASSERT_TRUE(maxon::SetDatabases({{url, false, true, false}}).IsOk());
  Restart();
  const auto databases = maxon::GetDatabases().GetValue();
  ASSERT_EQ(databases.size(), 1u);
  EXPECT_EQ(databases[0]._dbUrl, url);
  EXPECT_FALSE(databases[0]._active);
  EXPECT_TRUE(maxon::FindRepository(url).IsEmpty()) << "no repository was ever created for it";

  // Loading fails for as long as the switch is set and works again once it is cleared, so a
  // failure is not remembered.
  hosttest::FailAssetDatabaseLoading(true);
  EXPECT_FALSE(maxon::WaitForDatabaseLoading().IsOk());
  hosttest::FailAssetDatabaseLoading(false);
  EXPECT_TRUE(maxon::WaitForDatabaseLoading().IsOk());
}

// Each folder under app/assets becomes a repository named after the folder, without any entry
// being made in the database list. The folders are made before the builtin repository is asked for
// them.
TEST_F(Assets, TheBuiltinRepositoryDerivesTheInstallationsDatabases) {
  tree.AddFolder("app/assets/Ostrel");
  tree.AddFolder("app/assets/Other");
  const auto derived = maxon::GetBuiltinRepository().GetDerived();
  ASSERT_EQ(derived.size(), 2u);
  EXPECT_EQ(derived[0].GetRepositoryName().GetValue().GetUtf8(), "Ostrel");
  // A derived repository takes new assets and finds them again like one made from a URL.
  EXPECT_TRUE(derived[0].StoreAsset(maxon::Id("category_x"), maxon::ASSETTYPE_CATEGORY).IsOk());
  EXPECT_EQ(derived[0].FindAssets(maxon::ASSETTYPE_CATEGORY, maxon::Id(), maxon::String(), 5).GetValue().size(), 1u);
}

// Covers damage in two places: documents that LoadDocument must refuse with a reason, and asset
// records that a search must pass over.
TEST_F(Assets, BrokenFilesAreNamedAndChangeNothing) {
  maxon::AssetRepositoryRef repo = MakeRepository("lib");
  BaseMaterial* material = RedMaterial();
  // The intact asset serves twice: its document supplies the bytes that are cut short below, and
  // its record is the one the search at the end must still list.
  auto created = maxon::CreateMaterialAsset(document.get(), material, {maxon::Id(), repo, repo}, maxon::Id("material_ok"), maxon::String("Ok"),
                                            maxon::String("1.0"), {}, true);
  BaseMaterial::Free(material);
  ASSERT_TRUE(created.IsOk());
  std::ifstream in(tree.Path("lib/material_ok.tkdoc"), std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function.
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  // HyperFile is used just to encode the number the way the host's documents do.
  HyperFile counts;
  counts.WriteInt32(1000000);  // a million materials in a few bytes
  const std::string hugeCount(counts.GetBytes().begin(), counts.GetBytes().end());
  // Each case gets a step further into the reader. The first has another format mark, the second
  // keeps the right mark but ends halfway, and the third has the right mark and then a count that
  // the few bytes behind it cannot fill.
  const struct {
    std::string bytes;
    const char* reason;
  } documents[] = {
      {"TKELDOC9 something else", "not valid JSON"},  // another format goes to the JSON reader
      {good.substr(0, good.size() / 2), "truncated"},
      {"TKELDOC1" + hugeCount, "impossible count"},
  };
  for (const auto& c : documents) {
    SCOPED_TRACE(c.reason);
    // Cleared for each case, so after the loop the console holds the messages of the last one; the
    // check below the loop therefore looks for its reason, "impossible count".
    hosttest::ClearConsole();
    const std::string path = tree.AddFile("broken.tkdoc", c.bytes);
    maxon::String error;
    DocumentPtr doc(LoadDocument(Filename(String(path)), 2, nullptr, &error));
    EXPECT_EQ(doc, nullptr);
    EXPECT_NE(error.GetUtf8().find(c.reason), std::string::npos) << error.GetUtf8();
  }
  EXPECT_TRUE(ConsoleHas("broken.tkdoc\" not loaded: impossible count"));

  // A damaged record is named and skipped; the rest are listed.
  tree.AddFile("lib/material_bad.asset", "tamrik asset 1\nid\tmaterial_bad\nbogus\n");
  // Every line of this record can be read, but its id would lead out of the repository's folder,
  // so the id itself has to be checked.
  tree.AddFile("lib/material_evil.asset", "tamrik asset 1\nid\t../../etc\ntype\tnet.maxon.assettype.file\n");
  hosttest::ClearConsole();
  const auto found = repo.FindAssets(maxon::ASSETTYPE_FILE, maxon::Id(), maxon::String(), 5).GetValue();
  // The search as a whole still succeeds, and neither bad record takes the good one with it.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].GetIdAndVersion().first, maxon::Id("material_ok"));
  EXPECT_TRUE(ConsoleHas("material_bad.asset skipped: unknown line \"bogus\""));
  EXPECT_TRUE(ConsoleHas("material_evil.asset skipped: invalid asset id"));
}

}  // namespace

}  // namespace assets_test
