/*
 * Checks the lookup of plugin, icon, preset, preview-scene and texture folders, together with the
 * host queries, the library loading and the stereo camera test that sit beside them. The fixture
 * points the host's folders into a temporary tree, and each test creates the files and folders it
 * needs before asking for them. Plugin folders, module folder and global texture paths are shared
 * by the whole process, so they are set before each test and set again after it.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/files/PluginFolders.h"
#include "support/TempFolderTree.h"

namespace plugin_folders_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The host's folders below a temporary root: installation in app/, user folder in
// prefs/2024/.
class PluginFolders : public testing::Test {
 protected:
  void SetUp() override {
    hosttest::SetHostFolderRoot(tree.Root());
    hosttest::SetPluginFolders({});
    hosttest::SetModuleFolder("/opt/tamrik");
    hosttest::ClearConsole();
    SetGlobalTexturePaths({});
  }
  void TearDown() override {
    hosttest::SetPluginFolders({});
    // Later tests in the same process need the real plugin folder back, not the made-up
    // /opt/tamrik.
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    SetGlobalTexturePaths({});
  }
  static std::string Text(const Filename& file) { return StringToStdString(file.GetString()); }

  TempFolderTree tree;
};

}  // namespace

TEST_F(PluginFolders, UserAndIconFolders) {
  EXPECT_EQ(Text(GetUserDataFolder()), tree.Path("prefs/2024/Tamrik"));
  // The presets lie beside the versioned 2024 folder, not in it, so they do not depend on the host
  // version as the user data folder does.
  EXPECT_EQ(Text(GetUserPresetsFolder()), tree.Path("prefs/Tamrik/presets"));
  EXPECT_EQ(Text(GetIconFolder()), "/opt/tamrik/res/icons");
  EXPECT_EQ(Text(GetIconFile("tamrik.png")), "/opt/tamrik/res/icons/tamrik.png");
  // An empty or null name gives an empty result rather than the icon folder itself, which a caller
  // could mistake for a file.
  EXPECT_TRUE(GetIconFile("").IsEmpty());
  EXPECT_TRUE(GetIconFile(nullptr).IsEmpty());
  EXPECT_EQ(GetHostPath7(), GeGetC4DPath(7));
}

TEST_F(PluginFolders, FindPluginFolderInSearchOrder) {
  EXPECT_TRUE(FindPluginFolder(String("ostrel")).IsEmpty());
  // The folders are created from lowest to highest priority, so each new one must win over those
  // already there: further plugin folders, then the user's, then the installation's. The empty
  // entry in the list must not stop the search from reaching "more".
  const std::string further = tree.AddFolder("more/ostrel");
  hosttest::SetPluginFolders({"", tree.Path("more")});
  EXPECT_EQ(Text(FindPluginFolder(String("ostrel"))), further);
  const std::string user = tree.AddFolder("prefs/2024/plugins/ostrel");
  EXPECT_EQ(Text(FindPluginFolder(String("ostrel"))), user);
  const std::string installed = tree.AddFolder("app/plugins/ostrel");
  EXPECT_EQ(Text(FindPluginFolder(String("ostrel"))), installed);
  tree.AddFile("app/plugins/file_not_folder");
  // The name exists in the first place searched, but as a file, so it does not count as a plugin
  // folder.
  EXPECT_TRUE(FindPluginFolder(String("file_not_folder")).IsEmpty());
}

TEST_F(PluginFolders, PreviewSceneNames) {
  tree.AddFile("app/library/materialpreview/Sphere.C4D");
  tree.AddFile("app/library/materialpreview/readme.txt");
  tree.AddFile("app/library/materialpreview/.hidden.c4d");
  tree.AddFile("prefs/2024/library/materialpreview/Cube.c4d");
  tree.AddFile("prefs/2024/library/materialpreview/Skipped.c4d");
  std::vector<std::string> offered;
  std::set<std::string> names = {"Existing"};
  // The callback sees each candidate without its extension and decides whether it enters the set.
  // The upper-case .C4D is accepted, the text file and the hidden scene are never offered, and
  // names already in the set stay.
  CollectPreviewSceneNames(names, [&offered](const std::string& name) {
    offered.push_back(name);
    return name != "Skipped";
  });
  // The installation's scenes first, then the user's, each folder in its listing's order.
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[0], "Sphere");
  // The order within one folder depends on its listing, so the user's two scenes are compared as a
  // set; only Sphere has a fixed place.
  EXPECT_EQ(std::set<std::string>(offered.begin() + 1, offered.end()), (std::set<std::string>{"Cube", "Skipped"}));
  EXPECT_EQ(names, (std::set<std::string>{"Cube", "Existing", "Sphere"}));
}

TEST_F(PluginFolders, DocumentTextureFolders) {
  const std::string docFolder = tree.AddFolder("doc");
  tree.AddFolder("doc/tex/wood/old");
  tree.AddFolder("doc/other");
  const std::string shared = tree.AddFolder("shared");
  tree.AddFolder("shared/metal");
  // Only the first entry counts: the second is switched off and the third is on but has no path.
  SetGlobalTexturePaths({{Filename(shared.c_str()), true}, {Filename(tree.Path("off").c_str()), false},
                         {Filename(), true}});
  EXPECT_EQ(GetEnabledTexturePathStrings(Filename()), std::vector<std::string>{shared});

  BaseDocument* document = BaseDocument::Alloc();
  document->SetDocumentPath(Filename(docFolder.c_str()));
  std::vector<std::string> folders;
  CollectDocumentTextureFolders(document, folders, false);
  EXPECT_EQ(folders, (std::vector<std::string>{docFolder, docFolder + "/tex", shared}));
  folders.clear();
  // With the last argument true, each texture folder is followed by its subfolders, parents before
  // children. "doc/other" stays out in both runs, because below the document folder only "tex" is
  // used.
  CollectDocumentTextureFolders(document, folders, true);
  EXPECT_EQ(folders, (std::vector<std::string>{docFolder, docFolder + "/tex", docFolder + "/tex/wood",
                                               docFolder + "/tex/wood/old", shared, shared + "/metal"}));
  BaseDocument::Free(document);
}

TEST_F(PluginFolders, SystemQueries) {
  struct Case { Int32 type; bool netRender; } cases[] = {{4, true}, {5, true}, {2, false}, {10, false}};
  for (const Case& c : cases) {
    hosttest::SetVersionType(c.type);
    EXPECT_EQ(IsNetRenderHostVersion(), c.netRender) << c.type;
  }
  // The loop leaves the version type at 10, and TearDown does not reset it, so the interactive
  // type is set here.
  hosttest::SetVersionType(VERSIONTYPE_INTERACTIVE);
  EXPECT_EQ(GetOSName(), String("Unix"));
  EXPECT_TRUE(AlwaysTrue());

  EXPECT_FALSE(IsStereoEnabled(nullptr));
  BaseDocument* document = BaseDocument::Alloc();
  // A new document has stereo off until the flag is set in its active render data, and a null
  // document counts as off.
  EXPECT_FALSE(IsStereoEnabled(document));
  document->GetActiveRenderData()->GetDataInstance()->SetBool(RDATA_STEREO, true);
  EXPECT_TRUE(IsStereoEnabled(document));
  BaseDocument::Free(document);
}

TEST_F(PluginFolders, PrivilegedOperationsAlwaysFail) {
  // The command "true" would succeed in a shell, so a false result shows that nothing was run.
  // Each of the four calls reports failure and logs one line under its own name.
  EXPECT_FALSE(ExecuteWithAdminRights("true"));
  EXPECT_FALSE(CopyWithAdminRights(Filename("/a"), Filename("/b")));
  EXPECT_FALSE(MoveWithAdminRights(Filename("/a"), Filename("/b")));
  EXPECT_FALSE(RemoveWithAdminRights(Filename("/a")));
  EXPECT_EQ(hosttest::ConsoleLines(), (std::vector<std::string>{
                                          "[tamrik] ERROR | ExecuteWithAdminRights is not implemented",
                                          "[tamrik] ERROR | CopyWithAdminRights is not implemented",
                                          "[tamrik] ERROR | MoveWithAdminRights is not implemented",
                                          "[tamrik] ERROR | RemoveWithAdminRights is not implemented"}));
}

TEST_F(PluginFolders, DynamicLibraries) {
  // Only a lower-case .sog ending after a non-empty stem adds RTLD_GLOBAL, which lets libraries
  // loaded later use its symbols. The next cases show that upper case, a bare ".sog" and other
  // endings stay local.
  EXPECT_EQ(DynamicLibraryOpenFlags("a.sog"), RTLD_LAZY | RTLD_GLOBAL);
  EXPECT_EQ(DynamicLibraryOpenFlags("A.SOG"), RTLD_LAZY);
  EXPECT_EQ(DynamicLibraryOpenFlags(".sog"), RTLD_LAZY);
  EXPECT_EQ(DynamicLibraryOpenFlags("lib.so"), RTLD_LAZY);
  // dlopen treats a null path as the running program and returns a handle for it; this wrapper is
  // expected to return null instead.
  EXPECT_EQ(OpenDynamicLibrary(nullptr), nullptr);
  EXPECT_EQ(OpenDynamicLibrary(tree.MissingPath("lib.so").c_str()), nullptr);
  // Read straight after the failed open, while there is still an error to report.
  EXPECT_NE(GetDynamicLibraryError(), nullptr);
  void* library = OpenDynamicLibrary("libm.so.6");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(GetDynamicLibrarySymbol(library, "cos"), nullptr);
  EXPECT_EQ(CloseDynamicLibrary(library), 0);
}

TEST_F(PluginFolders, StereoCameraNeedsStereoSettingsAndATwoEyedCamera) {
  BaseDocument* document = BaseDocument::Alloc();
  CameraObject* camera = CameraObject::Alloc();
  BaseObject* light = BaseObject::Alloc(Olight);
  // Once inserted, the camera and the light belong to the document and are released with it, so
  // neither is freed separately at the end.
  document->InsertObject(camera, nullptr, nullptr);
  document->InsertObject(light, nullptr, nullptr);
  // The camera alone is ready for stereo here; the render settings must agree before it counts.
  camera->SetStereoMode(CAMERA_STEREO_OFFAXIS);
  EXPECT_FALSE(IsStereoCamera(document, camera));  // stereo off in the render settings

  document->GetActiveRenderData()->GetDataInstance()->SetBool(RDATA_STEREO, true);
  EXPECT_TRUE(IsStereoCamera(document, camera));
  EXPECT_FALSE(IsStereoCamera(document, light));
  EXPECT_FALSE(IsStereoCamera(nullptr, camera));
  EXPECT_FALSE(IsStereoCamera(document, nullptr));
  camera->SetStereoMode(CAMERA_STEREO_MONO);  // one camera is not a pair
  EXPECT_FALSE(IsStereoCamera(document, camera));
  BaseDocument::Free(document);
}

}  // namespace plugin_folders_test
