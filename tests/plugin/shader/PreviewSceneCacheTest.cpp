// The node space's cache of material-preview scenes: where scenes are found, what is cached
// and cloned, the codes of failed requests, and requests from other threads or during a load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_general.h"
#include "host_testing_app.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "support/ScopedHostRoot.h"

namespace preview_scene_cache_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

constexpr Int32 kLoadWatcherId = 1999511;

// Asks for a preview scene while a document is being loaded, as a preview provider would.
struct LoadWatcher : SceneHookData {
  // The statics below take the place of instance members because the host allocates the hook
  // itself, so a test has no pointer to the object that receives the messages.
  static NodeData* Alloc() { return NewObjClear<LoadWatcher>(); }
  Bool Message(GeListNode*, Int32 type, void*) override {
    // Other tests load documents too, so the hook stays quiet unless a test has set active;
    // returning true lets the load go on either way.
    if (type != MSG_DOCUMENTINFO || !active) return true;
    sawLoading = OstrelNodeSpace::GetInstance()->IsLoadingPreviewScene();
    // No test writes a scene called "Other", so a null answer alone could also mean "not found".
    // The returned code tells the two apart.
    answered = OstrelNodeSpace::GetInstance()->LoadPreviewSceneFile(String("Other"), false, &code);
    return true;
  }
  static inline bool active = false;
  static inline bool sawLoading = false;
  static inline BaseDocument* answered = nullptr;
  // Starts at a value the test does not expect, so a hook that never ran cannot pass for one that
  // got the busy answer. The null start of answered proves nothing by itself.
  static inline Int32 code = -1;
};

fs::path PreviewFolder(const Filename& root) {
  return fs::path(root.GetString().GetUtf8()) / "library" / "materialpreview";
}

// Writes the smallest scene a test needs: one null object whose name shows later which folder the
// file was read from. Both texts go into the path and the JSON unescaped, so keep them to plain
// letters and spaces.
void WriteScene(const Filename& root, const std::string& name, const std::string& objectName) {
  fs::create_directories(PreviewFolder(root));
  std::ofstream(PreviewFolder(root) / (name + ".c4d")) << R"({"objects": [{"type": "null", "name": ")" << objectName
                                                         << R"("}]})";
}

// A null document and a document without objects both give an empty text, so callers can compare
// the result without checking the pointer first.
std::string FirstObjectName(BaseDocument* doc) {
  return doc && doc->GetFirstObject() ? doc->GetFirstObject()->GetName().GetUtf8() : "";
}

// Counts lines, not occurrences: a line holding the text twice still adds one.
int ConsoleCount(const std::string& text) {
  int count = 0;
  for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
  return count;
}

class PreviewScenes : public ::testing::Test {
protected:
  // The preview scenes are written below host folders of the fixture's own.
  testsupport::ScopedHostRoot hostRoot_;
  void SetUp() override {
    // The plug-in registration outlives the single test, so it is made by the first SetUp and
    // found by the later ones.
    if (!FindPlugin(kLoadWatcherId))
      RegisterSceneHookPlugin(kLoadWatcherId, String("watcher"), 0, &LoadWatcher::Alloc, 0, 0);
    // "Sphere" lies in both folders under different object names so that the search order shows;
    // "Texture" lies only in the second folder.
    WriteScene(GeGetStartupPath(), "Sphere", "startup sphere");
    WriteScene(GeGetStartupWritePath(), "Sphere", "write sphere");
    WriteScene(GeGetStartupWritePath(), "Texture", "write texture");
    // The node space is a singleton and its cache would carry scenes or failures over from an
    // earlier test. The console is cleared last so that each test counts only its own lines.
    space()->Free();
    hosttest::ClearConsole();
  }
  void TearDown() override {
    // The watcher and the load failure are process-wide switches. They are turned off here, not at
    // the end of a test, because a failing ASSERT leaves the test body early.
    LoadWatcher::active = false;
    hosttest::FailDocumentLoads(false);
    space()->Free();
    fs::remove_all(PreviewFolder(GeGetStartupPath()));
    fs::remove_all(PreviewFolder(GeGetStartupWritePath()));
  }
  static OstrelNodeSpace* space() { return OstrelNodeSpace::GetInstance(); }
  BaseDocument* Load(const char* name, bool clone, Int32& code) {
    return space()->LoadPreviewSceneFile(String(name), clone, &code);
  }
};

TEST_F(PreviewScenes, CachedOnceClonedOnRequest) {
  Int32 code = -1;
  BaseDocument* cached = Load("Sphere", false, code);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(code, kPreviewSceneLoaded);
  EXPECT_EQ(FirstObjectName(cached), "startup sphere") << "the startup folder comes first";
  // The same pointer, not just an equal scene, shows that the second request was answered from the
  // cache.
  EXPECT_EQ(Load("Sphere", false, code), cached);

  BaseDocument* first = Load("Sphere", true, code);
  BaseDocument* second = Load("Sphere", true, code);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, cached);
  EXPECT_NE(first, second);
  EXPECT_EQ(FirstObjectName(first), "startup sphere");
  first->GetFirstObject()->SetName(String("edited"));
  EXPECT_EQ(FirstObjectName(cached), "startup sphere") << "the cached scene stays as loaded";
  // Clones belong to the caller and are freed here. The cached document stays with the node space
  // until its Free, so a test must not free it.
  BaseDocument::Free(first);
  BaseDocument::Free(second);

  EXPECT_EQ(FirstObjectName(Load("Texture", false, code)), "write texture") << "found in the startup-write folder";
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(PreviewScenes, FailedNamesAreReportedOnceAndCachedWithoutADocumentUntilFree) {
  Int32 code = -1;
  EXPECT_EQ(Load("Missing", false, code), nullptr);
  EXPECT_EQ(code, kPreviewSceneNotFound);
  // Asks for a clone this time: the cached miss has no document to copy, and the request still has
  // to end in a plain null.
  EXPECT_EQ(Load("Missing", true, code), nullptr);
  EXPECT_EQ(code, kPreviewSceneLoaded) << "a cached miss answers without a document and without an error";
  EXPECT_EQ(ConsoleCount("Material preview scene not found: Missing"), 1) << "reported once";

  // The file for "Texture" exists, so this failure comes from reading it and not from looking it
  // up, which gives a different code.
  hosttest::FailDocumentLoads();
  EXPECT_EQ(Load("Texture", false, code), nullptr);
  EXPECT_EQ(code, kPreviewSceneLoadFailed);
  hosttest::FailDocumentLoads(false);
  // Loads work again at this point, so a second read would return a document; null shows that the
  // failure itself was cached.
  EXPECT_EQ(Load("Texture", false, code), nullptr) << "not read again";
  EXPECT_EQ(code, kPreviewSceneLoaded);
  const std::string path = (PreviewFolder(GeGetStartupWritePath()) / "Texture.c4d").string();
  EXPECT_EQ(ConsoleCount("Failed to load material preview scene: " + path), 1);
  EXPECT_EQ(ConsoleCount("  error: the document could not be read"), 1);

  // Free forgets the failures: the scene is read again.
  space()->Free();
  EXPECT_NE(Load("Texture", false, code), nullptr);
  EXPECT_EQ(code, kPreviewSceneLoaded);
}

TEST_F(PreviewScenes, NamesThatLeaveThePreviewFolderAreRefused) {
  // With this file in place, "../materialpreview/inner" leads back to a scene that exists, so its
  // refusal cannot be put down to a missing file.
  WriteScene(GeGetStartupPath(), "inner", "inner");
  for (const char* name : {"../materialpreview/inner", "sub/inner", "sub\\inner", ".."}) {
    Int32 code = -1;
    EXPECT_EQ(Load(name, false, code), nullptr) << name;
    EXPECT_EQ(code, kPreviewSceneNotFound) << name;
  }
}

TEST_F(PreviewScenes, OtherThreadsGetOnlyCachedScenes) {
  Int32 code = -1;
  BaseDocument* cached = Load("Sphere", false, code);
  BaseDocument* fromWorker = nullptr;
  Int32 cachedCode = -1, uncachedCode = -1;
  // A non-null start value that is never dereferenced: the null checked below can then only come
  // from the call on the worker.
  BaseDocument* uncached = reinterpret_cast<BaseDocument*>(1);
  std::thread worker([&] {
    fromWorker = space()->LoadPreviewSceneFile(String("Sphere"), false, &cachedCode);
    uncached = space()->LoadPreviewSceneFile(String("Texture"), false, &uncachedCode);
  });
  // The worker writes to locals of this test, so they may be read only after the join.
  worker.join();
  EXPECT_EQ(fromWorker, cached);
  EXPECT_EQ(cachedCode, kPreviewSceneLoaded);
  EXPECT_EQ(uncached, nullptr);
  EXPECT_EQ(uncachedCode, kPreviewSceneNotMainThread);
  // "Texture" was refused on the worker a moment ago. Loading it now on the main thread would give
  // null if that refusal had been stored like a miss.
  EXPECT_NE(Load("Texture", false, code), nullptr) << "not cached as a failure";
}

TEST_F(PreviewScenes, ARequestDuringALoadAnswersAtOnce) {
  // Switched on just before the load, so the hook's nested request runs inside the "Sphere"
  // request below and its answers are ready when Load returns.
  LoadWatcher::active = true;
  Int32 code = -1;
  EXPECT_NE(Load("Sphere", false, code), nullptr);
  EXPECT_TRUE(LoadWatcher::sawLoading);
  EXPECT_EQ(LoadWatcher::answered, nullptr);
  EXPECT_EQ(LoadWatcher::code, kPreviewSceneBusy);
  // The loading flag seen as true inside the hook has to be down again afterwards, or later
  // requests would be answered as busy.
  EXPECT_FALSE(space()->IsLoadingPreviewScene());
}

}  // namespace

}  // namespace preview_scene_cache_test
