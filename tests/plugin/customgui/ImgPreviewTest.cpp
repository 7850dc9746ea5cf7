// Image previews: the thumbnail an entry is made of, the cache with its loaders (one load
// per key, entries that stay valid for whoever holds them, every loader joined by the cache)
// and the gadget's fetch cycle through the reload event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "host_testing_registry.h"
#include "hostapp/host.h"
#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/customgui/OstrelImgPreviewCustomGui.h"
#include "plugin/customgui/OstrelImgPreviewThread.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "support/TempFolderTree.h"

namespace img_preview_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Id of the first preview gadget in the dialog below; the second one takes the next id, 1201.
constexpr Int32 kGadget = 1200;

// A picture of the size with its left half red and its right half blue.
std::string WritePicture(TempFolderTree& folders, const std::string& name, Int32 width, Int32 height) {
  const std::string path = folders.Path(name);
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  bitmap->Init(width, height, 24);
  // The split falls on whole pixels: in a picture 64 wide, columns 0 to 31 are red and 32 to 63
  // blue. Tests sample well away from that edge, where scaling mixes the two colours.
  for (Int32 y = 0; y < height; ++y)
    for (Int32 x = 0; x < width; ++x) bitmap->SetPixel(x, y, x < width / 2 ? 255 : 0, 0, x < width / 2 ? 0 : 255);
  // PNG keeps the pixels without loss, so a colour that differs in a thumbnail comes from the
  // preview code and not from the file.
  EXPECT_EQ(bitmap->Save(Filename(path.c_str()), FILTER_PNG), IMAGERESULT_OK);
  BaseBitmap::Free(bitmap);
  return path;
}

// Reads into 16-bit channels and widens them to Int32, so that a pixel compares directly with a
// literal such as {250, 10, 0}.
std::vector<Int32> Rgb(const BaseBitmap* bitmap, Int32 x, Int32 y) {
  std::uint16_t r = 0, g = 0, b = 0;
  bitmap->GetPixel(x, y, &r, &g, &b);
  return {r, g, b};
}

// Counts the events posted since the last ResetEvents that match both the id and the first
// parameter; events of other kinds do not disturb the count.
Int32 CountPosted(Int32 id, UInt64 p1) {
  const auto events = hosttest::PostedSpecialEvents();
  return static_cast<Int32>(
      std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.id == id && e.p1 == p1; }));
}

// Each finished load posts one reload event.
Int32 LoaderEnds() { return CountPosted(kOstrelImgPreviewCustomGui, kImgPreviewRedrawMessage); }

// Waits until the loaders of the test have finished.
void WaitForLoaderEnds(Int32 count) {
  // The count is a total since the last ResetEvents, not the number of new loads: a test that
  // waited for 1 and then starts another load waits for 2. The equality check after the wait also
  // catches a surplus load. A failing ASSERT leaves this helper but not the calling test.
  EXPECT_TRUE(hosttest::WaitForPostedSpecialEvents(kOstrelImgPreviewCustomGui, kImgPreviewRedrawMessage, count, 4000));
  ASSERT_EQ(LoaderEnds(), count);
}

// Each test starts and ends without a shared registry, queued events or open dialogs. The picture
// folder is a member and so outlives TearDown, by which time the release has joined the loaders
// that read from it.
class ImgPreviewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Kept because some tests point the module folder at the plug-in to find its icon; TearDown
    // puts it back for the tests that follow.
    previousFolder = GeGetPluginPath().GetString().GetUtf8();
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetDialogs();
    hosttest::ResetEvents();
    ReleaseImgPreviewRegistry();
  }
  void TearDown() override {
    // The release comes first: it joins the loaders, so none of them can post an event after the
    // queue is emptied or look for a GUI while the host state is reset.
    ReleaseImgPreviewRegistry();
    hostapp::DeliverSpecialEvents();
    hosttest::ResetEvents();
    hosttest::ResetDialogs();
    HostTestResetRegistry();
    hosttest::SetModuleFolder(previousFolder);
  }
  std::string previousFolder;
  TempFolderTree folders;
};

TEST(ImgPreviewValue, PixelSizesOfTheChoicesAndOfStoredSizes) {
  // The ids 2000 to 2004 are read as choices, so 2001 means 60 pixels and not 2001. Other values
  // count as pixels: 77 stays 77, zero and negative sizes fall back to 90, and larger ones stop at
  // 4096, even the largest Int32.
  const struct {
    Int32 size;
    Int32 pixels;
  } cases[] = {{2000, 120}, {2001, 60}, {2002, 90}, {2003, 120}, {2004, 150}, {77, 77},
               {-5, 90},    {0, 90},    {4096, 4096}, {2147483647, 4096}};
  for (const auto& c : cases) {
    OstrelImgPreviewData value;
    value.size = c.size;
    EXPECT_EQ(GetImgPreviewPixelSize(value), c.pixels) << c.size;
  }
}

// Results without a text of their own give an empty string, which a caller has to expect even
// though the load failed.
TEST(ImgPreviewValue, FailureTextsOfTheImageResults) {
  EXPECT_EQ(ImgPreviewFailureText(IMAGERESULT_NOTEXISTING).GetUtf8(), "File does not exist");
  EXPECT_EQ(ImgPreviewFailureText(IMAGERESULT_OUTOFMEMORY).GetUtf8(), "Out of memory error");
  EXPECT_EQ(ImgPreviewFailureText(IMAGERESULT_FILEERROR).GetUtf8(), "File error");
  EXPECT_TRUE(ImgPreviewFailureText(IMAGERESULT_WRONGTYPE).IsEmpty());
  EXPECT_TRUE(ImgPreviewFailureText(IMAGERESULT_FILESTRUCTURE).IsEmpty());
}

TEST_F(ImgPreviewTest, AReadableFileBecomesAThumbnailWithItsResolutionModeAndProfile) {
  const std::string picture = WritePicture(folders, "wood.png", 64, 32);
  const ImgPreviewEntryRef entry = MakeImgPreviewEntry(Filename(picture.c_str()), 60);
  ASSERT_TRUE(entry && entry->bitmap);
  EXPECT_FALSE(entry->failed);
  // Width and height describe the file, 64 x 32, while the bitmap is a square of the requested 60
  // pixels.
  EXPECT_EQ(entry->width, 64);
  EXPECT_EQ(entry->height, 32);
  EXPECT_EQ(entry->colorMode, COLORMODE_RGB);
  EXPECT_EQ(entry->info.GetUtf8(), "Resolution 64 x 32, RGB (8-bit), " + entry->profileName.GetUtf8());
  EXPECT_FALSE(entry->profileName.IsEmpty());
  EXPECT_EQ(entry->bitmap->GetBw(), 60);
  EXPECT_EQ(entry->bitmap->GetBh(), 60);
  // Row 30 is the middle of the square and columns 5 and 55 lie far from the colour edge. The
  // limit of 200 instead of 255 leaves room for scaling and colour conversion.
  EXPECT_GT(Rgb(entry->bitmap.get(), 5, 30)[0], 200) << "the left half stays red";
  EXPECT_GT(Rgb(entry->bitmap.get(), 55, 30)[2], 200) << "the right half stays blue";
}

TEST_F(ImgPreviewTest, AMissingFileIsAFramedBlackSquareAndAnEmptyPathABlackOne) {
  // A missing file still gives an entry with a bitmap, so a caller can draw it without a special
  // case; the failed flag and the text tell it from a real thumbnail. At size 90 the last column
  // is 89, which is why the frame is sampled there.
  const ImgPreviewEntryRef missing = MakeImgPreviewEntry(Filename(folders.Path("none.png").c_str()), 90);
  EXPECT_TRUE(missing->failed);
  EXPECT_EQ(missing->info.GetUtf8(), "File does not exist");
  EXPECT_EQ(missing->width, 0);
  EXPECT_EQ(Rgb(missing->bitmap.get(), 0, 0), (std::vector<Int32>{250, 10, 0}));
  EXPECT_EQ(Rgb(missing->bitmap.get(), 89, 45), (std::vector<Int32>{250, 10, 0}));
  EXPECT_EQ(Rgb(missing->bitmap.get(), 45, 45), (std::vector<Int32>{0, 0, 0}));

  const ImgPreviewEntryRef empty = MakeImgPreviewEntry(Filename(), 90);
  // No path is not an error: the square has neither frame nor text, and the corner pixel is what
  // tells it from the missing file.
  EXPECT_FALSE(empty->failed);
  EXPECT_TRUE(empty->info.IsEmpty());
  EXPECT_EQ(Rgb(empty->bitmap.get(), 0, 0), (std::vector<Int32>{0, 0, 0}));
}

TEST_F(ImgPreviewTest, AMissAnswersThePlaceholderAndLoadsTheKeyOnceOffTheCallingThread) {
  const Filename picture(WritePicture(folders, "tile.png", 16, 16).c_str());
  ImgPreviewRegistry& registry = GetImgPreviewRegistry();
  // An empty path answers null instead of the placeholder and starts no loader; the exact count of
  // one further down would otherwise fail.
  EXPECT_EQ(registry.GetPreview(Filename(), 120, true), nullptr);
  // Many misses of one key from several threads at once start one loader.
  std::vector<std::thread> askers;
  // Sized before the threads start, so that each thread writes its own element and the vector
  // never reallocates under them.
  std::vector<ImgPreviewEntryRef> answers(8);
  for (size_t i = 0; i < answers.size(); ++i)
    askers.emplace_back([&, i] { answers[i] = registry.GetPreview(picture, 120, true); });
  // The askers must have ended before the answers are read, as nothing else guards the vector.
  for (std::thread& asker : askers) asker.join();
  WaitForLoaderEnds(1);
  for (const ImgPreviewEntryRef& answer : answers) {
    ASSERT_TRUE(answer);
    if (answer->info.GetUtf8() != "Loading the texture...") {
      EXPECT_EQ(answer->width, 16) << "a late miss sees the load";
    }
  }
  EXPECT_EQ(CountPosted(kOstrelImgPreviewCustomGui, kImgPreviewRedrawMessage), 1);
  const ImgPreviewEntryRef loaded = registry.GetPreview(picture, 120, true);
  EXPECT_EQ(loaded->width, 16);
  EXPECT_EQ(LoaderEnds(), 1) << "a hit starts nothing";
  // Another size is another key.
  registry.GetPreview(picture, 60, true);
  // The total is now two: one load for size 120 and one for size 60.
  WaitForLoaderEnds(2);
  EXPECT_TRUE(registry.Contains(picture, 60));
  EXPECT_TRUE(registry.Contains(picture, 120));
}

TEST_F(ImgPreviewTest, TheCacheJoinsEveryLoaderItStartedWhetherOrNotTheHostDeliversItsEvents) {
  const Filename picture(WritePicture(folders, "joined.png", 8, 8).c_str());
  // Compared with a baseline instead of zero, since the process may hold threads that this test
  // did not start.
  const Int32 threadsBefore = hosttest::UnjoinedThreadCount();
  ImgPreviewRegistry& registry = GetImgPreviewRegistry();
  // A finished loader is joined at the next use of the cache; no event needs delivering.
  registry.GetPreview(picture, 30, true);
  WaitForLoaderEnds(1);
  // The loader has posted its event and is done, yet it still counts until the cache is used
  // again.
  EXPECT_EQ(registry.LoaderCount(), 1);
  EXPECT_EQ(registry.GetPreview(picture, 30, true)->width, 8);
  EXPECT_EQ(registry.LoaderCount(), 0);
  EXPECT_EQ(hosttest::UnjoinedThreadCount(), threadsBefore);
  // Finished loaders whose events a closing host drops, and one that may still run, are
  // joined by the release.
  registry.GetPreview(picture, 20, true);
  registry.GetPreview(picture, 10, true);
  WaitForLoaderEnds(3);
  // Not waited for, and large enough that the release may meet it still running.
  registry.GetPreview(Filename(WritePicture(folders, "last.png", 512, 512).c_str()), 40, true);
  // Dropping the queued events before the release shows that joining does not depend on their
  // delivery.
  hosttest::ResetEvents();
  ReleaseImgPreviewRegistry();
  EXPECT_EQ(hosttest::UnjoinedThreadCount(), threadsBefore);
}

TEST_F(ImgPreviewTest, ThePlaceholderComesFromThePluginsIconAndSaysTheFileIsLoading) {
  // The icon is looked up from the module folder, which has to be set before the placeholder is
  // first made.
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  const ImgPreviewEntryRef placeholder = GetImgPreviewRegistry().GetLoadingEntry();
  EXPECT_EQ(placeholder->info.GetUtf8(), "Loading the texture...");
  EXPECT_FALSE(placeholder->failed) << "the icon is part of the plug-in";
  EXPECT_EQ(placeholder->bitmap->GetBw(), 120);
  // The placeholder is made once and shared, so a second request answers the same entry.
  EXPECT_EQ(GetImgPreviewRegistry().GetLoadingEntry(), placeholder);
}

TEST_F(ImgPreviewTest, EntriesStayValidForTheirHoldersWhateverTheCacheDoes) {
  const Filename picture(WritePicture(folders, "held.png", 8, 8).c_str());
  ImgPreviewRegistry& registry = GetImgPreviewRegistry();
  // With false as the last argument a miss is read on the calling thread, so the answer is the
  // real thumbnail and no wait is needed.
  const ImgPreviewEntryRef held = registry.GetPreview(picture, 30, false);
  ASSERT_TRUE(held);
  EXPECT_EQ(registry.GetPreview(picture, 30, false), held) << "a synchronous miss keeps what it read";
  registry.Insert(picture, 30, MakeImgPreviewEntry(picture, 30));
  EXPECT_NE(registry.GetPreview(picture, 30, false), held) << "an insert replaces the key's entry";
  registry.Remove(picture, 30);
  EXPECT_FALSE(registry.Contains(picture, 30));
  // Puts the key back after the removal, so that Clear has something to drop.
  registry.AddLoadedPreview(picture, 30);
  registry.Clear();
  EXPECT_FALSE(registry.Contains(picture, 30));
  ReleaseImgPreviewRegistry();
  // The reference keeps the entry and its bitmap alive although the registry that made it is gone.
  EXPECT_EQ(held->bitmap->GetBw(), 30);
  EXPECT_GT(Rgb(held->bitmap.get(), 2, 2)[0], 200);
}

TEST_F(ImgPreviewTest, ALoaderEndingAfterTheReleaseKeepsAndPostsNothing) {
  const Filename picture(WritePicture(folders, "late.png", 8, 8).c_str());
  // A registry of its own, with a loader that is never started: calling FinishLoad by hand after
  // JoinLoaders gives the late ending every time, without a race between threads.
  ImgPreviewRegistry registry;
  OstrelImgPreviewThread loader(registry, picture, 30);
  registry.JoinLoaders();
  registry.FinishLoad(&loader, picture, 30, MakeImgPreviewEntry(picture, 30));
  EXPECT_FALSE(registry.Contains(picture, 30));
  EXPECT_TRUE(hosttest::PostedSpecialEvents().empty());
  // After JoinLoaders a miss still answers the placeholder, so callers need no check for a
  // registry that is shutting down.
  EXPECT_EQ(registry.GetPreview(picture, 30, true)->info.GetUtf8(), "Loading the texture...");
  EXPECT_TRUE(hosttest::PostedSpecialEvents().empty()) << "a released registry starts no loader";
}

TEST_F(ImgPreviewTest, TheReleaseJoinsRunningLoadersAndALaterUseMakesANewRegistry) {
  const Filename picture(WritePicture(folders, "big.png", 1024, 1024).c_str());
  ImgPreviewRegistry* first = &GetImgPreviewRegistry();
  // Taken before the load, so that the count below covers threads started from here on and ignores
  // older ones.
  const std::uint64_t mark = hostapp::ThreadStartMark();
  first->GetPreview(picture, 120, true);
  ReleaseImgPreviewRegistry();
  // Whether the loader had finished or not, nothing of it runs any more.
  EXPECT_EQ(hostapp::RunningThreadCountSince(mark), 0) << "the release joined its loader";
  // Zero or one, depending on whether the loader finished before the release; the test accepts
  // both and then checks that the number stays put.
  const Int32 ends = LoaderEnds();
  EXPECT_LE(ends, 1);
  hostapp::DeliverSpecialEvents();
  EXPECT_FALSE(GetImgPreviewRegistry().Contains(picture, 120));
  EXPECT_EQ(LoaderEnds(), ends);
  EXPECT_FALSE(GetImgPreviewRegistry().Contains(picture, 120)) << "no loader fills the new registry";
}

// A dialog holding image-preview gadgets, as an attribute view shows two parameters.
class PreviewDialog : public GeDialog {
public:
  // The GUI has to be registered before the dialog opens, or the gadgets come back null and the
  // layout fails.
  Bool CreateLayout() override {
    for (Int32 i = 0; i < 2; ++i) {
      gadgets[i] = static_cast<iOstrelImgPreviewCustomGui*>(
          AddCustomGui(kGadget + i, kOstrelImgPreviewCustomGui, String(), BFH_LEFT, 0, 0, BaseContainer()));
      // The expanded layout, the one that shows the thumbnail.
      if (gadgets[i]) gadgets[i]->SetLayoutMode(LAYOUTMODE_MAXIMIZED);
    }
    return gadgets[0] && gadgets[1];
  }
  iOstrelImgPreviewCustomGui* gadgets[2] = {nullptr, nullptr};
};

// The size may be a choice or plain pixels: 2001 gives a thumbnail of 60, 90 one of 90.
GeData PreviewValue(const std::string& file, Int32 size) {
  OstrelImgPreviewData value;
  SetImgPreviewFile(value, Filename(file.c_str()));
  value.size = size;
  return GeData(kOstrelImgPreviewDataType, value);
}

TEST_F(ImgPreviewTest, TwoGadgetsOfOneFileLoadItOnceAndBothShowItAfterTheReloadEvent) {
  ASSERT_TRUE(RegisterImgPreviewGui());
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  const std::string picture = WritePicture(folders, "both.png", 40, 40);
  PreviewDialog dialog;
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  for (iOstrelImgPreviewCustomGui* gadget : dialog.gadgets) {
    gadget->SetData(PreviewValue(picture, 2001));
    EXPECT_EQ(gadget->GetArea().GetImageWidth(), 60) << "a new size rebuilds the thumbnail";
    EXPECT_EQ(gadget->GetArea().GetWidth(), 60) << "and the host lays it out at that size";
    EXPECT_EQ(gadget->GetArea().GetHeight(), 60);
    EXPECT_EQ(gadget->GetArea().file.GetString().GetUtf8(), picture);
    // Drawing is what asks the cache for the picture, so both gadgets are drawn before the wait;
    // the second draw must join the first one's load or find it done.
    hosttest::RedrawUserArea(gadget->GetArea());
  }
  WaitForLoaderEnds(1);
  Int32 red = 0, green = 0, blue = 0;
  // The first draw found nothing yet (the second may have found the load already done).
  hosttest::UserAreaPixel(dialog.gadgets[0]->GetArea(), 5, 30, red, green, blue);
  EXPECT_LT(red, 200) << "the placeholder shows until the reload event";
  // Noted before the delivery, so that a later rise can be put down to the reload event.
  const Int32 redraws = hosttest::UserAreaRedrawRequests(dialog.gadgets[0]->GetArea());
  hostapp::DeliverSpecialEvents();
  for (iOstrelImgPreviewCustomGui* gadget : dialog.gadgets) {
    // Drawn again by hand, since a redraw request alone does not change the pixels read next.
    hosttest::RedrawUserArea(gadget->GetArea());
    hosttest::UserAreaPixel(gadget->GetArea(), 5, 30, red, green, blue);
    EXPECT_GT(red, 200);
    hosttest::UserAreaPixel(gadget->GetArea(), 55, 30, red, green, blue);
    EXPECT_GT(blue, 200);
  }
  EXPECT_GT(hosttest::UserAreaRedrawRequests(dialog.gadgets[0]->GetArea()), redraws) << "the event asked for a redraw";
  EXPECT_EQ(LoaderEnds(), 1);
  dialog.Close();
}

TEST_F(ImgPreviewTest, TheGadgetAnswersTheTooltipSwallowsTheRightButtonAndKeepsItsValue) {
  ASSERT_TRUE(RegisterImgPreviewGui());
  const std::string picture = WritePicture(folders, "tip.png", 20, 10);
  PreviewDialog dialog;
  ASSERT_TRUE(dialog.Open(DLG_TYPE::ASYNC, 1));
  iOstrelImgPreviewCustomGui& gadget = *dialog.gadgets[0];
  gadget.SetData(PreviewValue(picture, 90));
  EXPECT_EQ(gadget.GetArea().GetImageWidth(), 90);
  // Fills the cache on this thread, so the tooltip has the resolution at once, with no loader to
  // wait for.
  GetImgPreviewRegistry().AddLoadedPreview(gadget.GetArea().file, 90);
  BaseContainer request(BFM_GETCURSORINFO), answer;
  gadget.Message(request, answer);
  EXPECT_EQ(answer.GetId(), BFM_GETCURSORINFO);
  // Finding the text at position 0 means the tooltip starts with it; the colour mode and profile
  // name that follow are left open.
  EXPECT_EQ(answer.GetString(2).GetUtf8().rfind("Resolution 20 x 10, ", 0), 0u) << answer.GetString(2).GetUtf8();

  BaseContainer rightClick(BFM_INPUT);
  rightClick.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
  rightClick.SetInt32(BFM_INPUT_CHANNEL, BFM_INPUT_MOUSERIGHT);
  BaseContainer ignored;
  // True means the click is consumed, so the host does not handle it further.
  EXPECT_TRUE(gadget.Message(rightClick, ignored));

  // The value comes back as it was given, with 90 as the stored size.
  const GeData value = gadget.GetData();
  const auto* given = static_cast<const OstrelImgPreviewData*>(value.GetCustomDataType(kOstrelImgPreviewDataType));
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->file.GetString().GetUtf8(), picture);
  EXPECT_EQ(given->size, 90);
  // Collapsed, the gadget shows no thumbnail; expanded again, it does.
  gadget.SetLayoutMode(1);
  EXPECT_FALSE(hosttest::DialogGadget(gadget, 1001).has_value());
  gadget.SetLayoutMode(2);
  EXPECT_TRUE(hosttest::DialogGadget(gadget, 1001).has_value());
  dialog.Close();
}

}  // namespace

}  // namespace img_preview_test
