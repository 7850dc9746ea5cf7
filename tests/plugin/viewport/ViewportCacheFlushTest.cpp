// The viewport texture cache keeps a file until someone clears it: the core message 112008
// and the flush-caches command of the started plug-in make an edited file be read anew.
#include "ViewportShaderFixture.h"
#include "hostapp/host.h"
#include "plugin/commands/OstrelFlushCachesCommand.h"
#include "support/TempFolderTree.h"

namespace viewport_cache_flush_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class ViewportCacheFlush : public ViewportShaderTest {
protected:
  void Write(const Vector& color) {
    BaseBitmap* picture = BaseBitmap::Alloc();
    ASSERT_EQ(picture->Init(2, 2, 24), IMAGERESULT_OK);
    picture->Clear(static_cast<Int32>(color.x * 255), static_cast<Int32>(color.y * 255),
                   static_cast<Int32>(color.z * 255));
    ASSERT_EQ(picture->Save(Filename(String(file)), FILTER_PNG), IMAGERESULT_OK);
    BaseBitmap::Free(picture);
  }
  TempFolderTree tree;
  std::string file = tree.Path("edited.png");
};

TEST_F(ViewportCacheFlush, AnEditedFileIsReadAnewAfterTheMessageAndAfterTheCommand) {
  Write(Vector(1, 0, 0));
  GvNode* image = Add("image");
  Data(image).SetFilename(Id("image.filename"), Filename(String(file)));
  Data(image).SetString(Id("image.color_space"), String("linear"));
  SetFloat(image, "image.sscale", 1);
  SetFloat(image, "image.tscale", 1);
  SetColor(image, "image.multiply", Vector(1, 1, 1));
  ToRoot(image);
  Init(0);
  EXPECT_EQ(Sample(), Vector(1, 0, 0));

  Write(Vector(0, 1, 0));
  Init(0);
  EXPECT_EQ(Sample(), Vector(1, 0, 0)) << "kept until a clear";
  ASSERT_TRUE(SpecialEventAdd(112008, 0, 0));
  hostapp::DeliverSpecialEvents();
  Init(0);
  EXPECT_EQ(Sample(), Vector(0, 1, 0));

  Write(Vector(0, 0, 1));
  CommandData* flush = Command(kFlushCachesCommandId);
  ASSERT_NE(flush, nullptr);
  EXPECT_TRUE(flush->Execute(doc, nullptr));
  Init(0);
  EXPECT_EQ(Sample(), Vector(0, 0, 1));
}

}  // namespace

}  // namespace viewport_cache_flush_test
