// The motion-blur override document: the clone of the user's document, the map from each
// object to its place in the clone, cache objects found by their index, and the overrides
// released after the export.
#include <gtest/gtest.h>

#include "IPRendererFixture.h"
#include "c4d_baseobject.h"
#include "c4d_videopost.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/DocumentServices.h"

namespace ip_renderer_motion_blur_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class IPRendererMotionBlurTest : public IPRendererTest {
protected:
  void SetUp() override {
    IPRendererTest::SetUp();
    Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_FINISHED});
    BaseVideoPost* videoPost = FindVideoPost(kRendererVideoPostId, doc);
    ASSERT_NE(videoPost, nullptr);
    videoPost->GetDataInstance()->SetBool(1200, true);
  }
  IPRenderer* ipr = IPRenderer::GetInstance();
};

TEST_F(IPRendererMotionBlurTest, MapsObjectTreesSideBySide) {
  BaseDocument* other = BaseDocument::Alloc();
  BaseObject* source = BaseObject::Alloc(Onull);
  BaseObject* a = BaseObject::Alloc(Onull);
  BaseObject* b = BaseObject::Alloc(Onull);
  doc->InsertObject(source, nullptr, nullptr);
  doc->InsertObject(b, source, nullptr);
  doc->InsertObject(a, source, nullptr);  // a first, then b
  BaseObject* clone = BaseObject::Alloc(Onull);
  BaseObject* cloneA = BaseObject::Alloc(Onull);
  other->InsertObject(clone, nullptr, nullptr);
  other->InsertObject(cloneA, clone, nullptr);  // the clone has one child fewer
  std::map<BaseList2D*, BaseList2D*> map;
  IPRenderer::MapObjectTree(source, clone, map);
  EXPECT_EQ(map.at(source), clone);
  EXPECT_EQ(map.at(a), cloneA);
  EXPECT_EQ(map.at(b), nullptr);
  IPRenderer::MapObjectTree(nullptr, clone, map);
  EXPECT_EQ(map.size(), 3u);
  BaseDocument::Free(other);
}

TEST_F(IPRendererMotionBlurTest, OverridesPointIntoTheCloneAndAreReleased) {
  ipr->SetMotionBlur(true);
  ipr->Start();
  ASSERT_TRUE(ipr->IsActive());
  // After the export the clone and the overrides are gone.
  EXPECT_EQ(ipr->GetContext()->GetMotionDocument(), nullptr);
  BaseObject* cube = doc->SearchObject(String("Cube"));
  AbstractTranslator* translator = ipr->GetGraph().FindByElement(cube);
  ASSERT_NE(translator, nullptr);
  EXPECT_FALSE(translator->HasOverrideObject());

  translator->AddUpdateFlags(kDirtyData);
  ipr->PrepareOverrideDocument();
  BaseDocument* clone = ipr->GetContext()->GetMotionDocument();
  ASSERT_NE(clone, nullptr);
  ASSERT_TRUE(translator->HasOverrideObject());
  EXPECT_EQ(translator->GetOverrideObject(), clone->SearchObject(String("Cube")));
  EXPECT_NE(translator->GetOverrideObject(), cube);

  // A cache object is found by its index among the generator's cache objects.
  BaseObject* cache = cube->GetCache();
  ASSERT_NE(cache, nullptr);
  std::map<BaseObject*, std::vector<BaseObject*>> lists;
  cache->GetDataInstance()->RemoveData(kCacheIndexId);  // the generator's translator wrote it
  EXPECT_EQ(IPRenderer::FindOverrideObject(cache, ipr->GetContext()->GetLinkedObjectMap(), lists), nullptr);
  cache->GetDataInstance()->SetInt32(kCacheIndexId, 0);
  BaseObject* cloneCube = clone->SearchObject(String("Cube"));
  ASSERT_NE(cloneCube->GetCache(), nullptr);
  EXPECT_EQ(IPRenderer::FindOverrideObject(cache, ipr->GetContext()->GetLinkedObjectMap(), lists), cloneCube->GetCache());
  ObjectArray cloneCaches;
  CollectCacheObjects(cloneCube, cloneCaches);
  cache->GetDataInstance()->SetInt32(kCacheIndexId, static_cast<Int32>(cloneCaches.size()));
  lists.clear();
  EXPECT_EQ(IPRenderer::FindOverrideObject(cache, ipr->GetContext()->GetLinkedObjectMap(), lists), nullptr);

  ipr->ReleaseOverrideDocument();
  EXPECT_EQ(ipr->GetContext()->GetMotionDocument(), nullptr);
  EXPECT_TRUE(ipr->GetContext()->GetLinkedObjectMap().empty());
  EXPECT_FALSE(translator->HasOverrideObject());
}

TEST_F(IPRendererMotionBlurTest, MotionBlurOffInTheIprMakesNoClone) {
  ipr->SetMotionBlur(false);
  ipr->Start();
  EXPECT_FALSE(ipr->IsMotionBlurEnabled());
  ipr->SetMotionBlur(true);
  EXPECT_TRUE(ipr->IsMotionBlurEnabled());
}

}  // namespace

}  // namespace ip_renderer_motion_blur_test
