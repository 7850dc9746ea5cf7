/*
 * Renders a small document through `RenderDocument` and checks which calls reach a video post, in
 * what order and at which frame. `MakeDocument` registers the recorder once per process and parses
 * a document that uses it, and each test then sets a frame range and renders into a bitmap. The
 * recorder writes its calls to a shared log and paints the image, so the tests compare the log and
 * the pixels. The log is not cleared by a fixture, so each test empties it before rendering.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing_registry.h"
#include "hostapp/document_json.h"

namespace render_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kRecorderId = 1060100;
std::vector<std::string> g_calls;

// A video post that records its calls and paints the image on the last inner call.
class RecorderVideoPost : public VideoPostData {
 public:
  static NodeData* Alloc() { return NewObjClear<RecorderVideoPost>(); }
  Bool AllocateBuffers(BaseVideoPost*, void* render, BaseDocument*) override {
    // The renderer arrives as an untyped pointer and has to be cast first. The number returned for
    // the buffer goes into the log, where the first one shows as "allocate 0".
    alphaBuffer = static_cast<Render*>(render)->AllocateBufferFX(VPBUFFER_POSTEFFECT, "alpha", 32, true);
    g_calls.push_back("allocate " + std::to_string(alphaBuffer));
    return true;
  }
  RENDERRESULT Execute(BaseVideoPost*, VideoPostStruct* vps) override {
    g_calls.push_back(std::to_string(vps->vp) + (vps->open ? " open" : " close") + " frame " +
                      std::to_string(vps->doc->GetTime().GetFrame(vps->doc->GetFps())));
    if (vps->vp == VIDEOPOSTCALL_INNER && !vps->open) {
      MultipassBitmap* rgba = vps->render->GetBuffer(VPBUFFER_RGBA, -1);
      // One line of four floats per pixel, 32 for a width of 8, is reused for each row.
      const std::vector<Float32> line(static_cast<std::size_t>(rgba->GetBw()) * 4, 0.5f);
      for (Int32 y = 0; y < rgba->GetBh(); ++y) rgba->SetLine(0, y, rgba->GetBw(), line.data());
      // A test switches this on to make the render fail. The code is returned after the painting,
      // so the image is filled even then.
      if (vps->render->GetRenderData().GetBool(90000)) return static_cast<RENDERRESULT>(5);
    }
    return RENDERRESULT_OK;
  }
  Int32 alphaBuffer = -1;
};

// Documents are released through `BaseDocument::Free`, so the smart pointer needs this in place of
// a plain delete.
struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};

std::unique_ptr<BaseDocument, DocumentDeleter> MakeDocument() {
  static const bool registered = HostTestRegisterForProcess(
      [] { return RegisterVideoPostPlugin(kRecorderId, "Recorder", 0, &RecorderVideoPost::Alloc, "", 0, 0); });
  EXPECT_TRUE(registered);
  std::string error;
  // The recorder is registered before this, as the text refers to it by its id, 1060100. The
  // second video post is disabled and must leave no calls in the log.
  BaseDocument* doc = hostapp::ParseDocumentJson(
      R"({"renderData": [{"parameters": {"5008": 8, "5009": 4, "5300": 1060100},
                           "videoPosts": [{"type": 1060100}, {"type": 1060100, "enabled": false}]}]})",
      "/tmp", &error);
  EXPECT_NE(doc, nullptr) << error;
  return std::unique_ptr<BaseDocument, DocumentDeleter>(doc);
}

TEST(RenderDocument, CallsEachEnabledVideoPostPerFrame) {
  auto doc = MakeDocument();
  ASSERT_NE(doc, nullptr);
  g_calls.clear();
  BaseContainer settings = *doc->GetActiveRenderData()->GetDataInstance();
  settings.SetTime(RDATA_FRAMEFROM, BaseTime(2, doc->GetFps()));
  settings.SetTime(RDATA_FRAMETO, BaseTime(3, doc->GetFps()));
  MultipassBitmap* image = MultipassBitmap::Alloc(1, 1, COLORMODE_ARGBf);
  ASSERT_EQ(RenderDocument(doc.get(), settings, nullptr, nullptr, image, RENDERFLAGS_EXTERNAL, nullptr), RENDERRESULT_OK);
  // The calls nest: 1 encloses the whole sequence, 2 each frame and 5 the work within it. Call 1
  // opens at frame 0 because the time has not yet moved to the first frame, 2, and closes at frame
  // 3, where the sequence ended. The buffer is allocated once, not per frame.
  const std::vector<std::string> expected = {
      "allocate 0",         "1 open frame 0",     "2 open frame 2",  "5 open frame 2", "5 close frame 2",
      "2 close frame 2",    "2 open frame 3",     "5 open frame 3",  "5 close frame 3", "2 close frame 3",
      "1 close frame 3",
  };
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(image->GetBw(), 8);  // sized from the render settings
  EXPECT_EQ(image->GetBh(), 4);
  Float32 r, g, b;
  // The last pixel of the 8 by 4 image, so the painting has reached the far corner.
  image->GetPixelFloat(7, 3, &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 0.5f);
  ASSERT_EQ(image->GetLayerCount(), 1);
  EXPECT_EQ(image->GetLayerNum(0)->GetName(), String("alpha"));
  EXPECT_EQ(doc->GetTime().GetFrame(doc->GetFps()), 0);  // a copy of the document was rendered
  MultipassBitmap::Free(image);
}

TEST(RenderDocument, AFailureStopsTheSequenceAndPlainBitmapsGetThePixels) {
  auto doc = MakeDocument();
  ASSERT_NE(doc, nullptr);
  BaseContainer settings = *doc->GetActiveRenderData()->GetDataInstance();
  settings.SetTime(RDATA_FRAMEFROM, BaseTime(0, doc->GetFps()));
  settings.SetTime(RDATA_FRAMETO, BaseTime(5, doc->GetFps()));
  settings.SetBool(90000, true);  // the recorder fails its render
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  g_calls.clear();
  EXPECT_EQ(RenderDocument(doc.get(), settings, nullptr, nullptr, bitmap, RENDERFLAGS_NODOCUMENTCLONE, nullptr),
            static_cast<RENDERRESULT>(5));
  // The range goes up to frame 5, but the failure comes in frame 0 and no later frame is started.
  EXPECT_EQ(g_calls.back(), "1 close frame 0");  // the sequence is still closed
  EXPECT_EQ(bitmap->GetBw(), 8);
  // Without a document the call returns an error code and does not try to render.
  EXPECT_EQ(RenderDocument(nullptr, settings, nullptr, nullptr, bitmap, 0, nullptr), RENDERRESULT_IMAGEBUFFERERROR);
  BaseBitmap::Free(bitmap);
}

}  // namespace

}  // namespace render_test
