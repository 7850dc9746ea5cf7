// The AOV registry: core and shader AOVs, the name rules, AOVs of documents, and the
// layer records built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/RegistryFixture.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/OstrelAovData.h"
#include "support/RendererElements.h"

namespace aov_registry_test {  // this file's helpers and tests, apart from its neighbours'

using namespace renderer_elements;

namespace {

// Records are found by the hash of their name. An unknown name gives null, so tests assert on the
// result before they read fields of a record that may be missing.
C4DOxAovInfo* Aov(const char* name) {
  return static_cast<C4DOxAovInfo*>(C4DOxAovs::GetInstance(true)->Find(ParamIdHash(name)));
}

// Each test gets an empty document of its own; the renderer elements are registered first, so that
// objects and tags of those types can be allocated for it.
class AovDocumentTest : public RegistryTest {
protected:
  void SetUp() override {
    RegistryTest::SetUp();
    RegisterRendererElements();
    doc = BaseDocument::Alloc();
  }
  void TearDown() override {
    // The document goes first, while the types of the objects and tags in it are still registered.
    BaseDocument::Free(doc);
    RegistryTest::TearDown();
  }
  // The document owns the inserted object, so callers must not free it separately while it stays
  // there.
  BaseObject* AddNull(const char* name) {
    BaseObject* object = BaseObject::Alloc(Onull);
    object->SetName(String(name));
    doc->InsertObject(object, nullptr, nullptr);
    return object;
  }
  BaseDocument* doc = nullptr;
};

}  // namespace

TEST(AovNamesTest, NormalisedNamesAndTagTypeTables) {
  // "beauty" becomes "RGBA" only as a whole word: "beauty_key" changes, "beautyX" does not, and
  // the match is case-sensitive. A space or a star turns into an underscore, "#" is dropped and
  // "/" is kept, so "my aov#1" gives "my_aov1".
  const std::pair<const char*, const char*> names[] = {
      {"beauty", "RGBA"},  {"beauty_key", "RGBA_key"}, {"beauty*", "RGBA_"}, {"beautyX", "beautyX"},
      {"Beauty", "Beauty"}, {"my aov#1", "my_aov1"},   {"", ""},              {"diffuse/direct", "diffuse/direct"},
  };
  for (const auto& [name, expected] : names) EXPECT_EQ(NormalizeAovName(name), expected) << name;
  EXPECT_EQ(NormalizeAovName(nullptr), "");

  struct Row {
    Int32 tag, index, type;
  };
  // Rows read tag, index, type. An index outside the tag's list gives type 5, and so does a tag id
  // that is neither of the two kinds, even for index 4.
  const Row toType[] = {
      {kOstrelCustomAovTagId, 1, 1}, {kOstrelCustomAovTagId, 2, 5}, {kOstrelCustomAovTagId, 3, 5},
      {kOstrelCustomAovTagId, 4, 4}, {kOstrelCustomAovTagId, 5, 5}, {kOstrelCustomAovTagId, 6, 6},
      {kOstrelCustomAovTagId, 0, 5}, {kOstrelObjectMaskTagId, 0, 4}, {kOstrelObjectMaskTagId, 1, 5},
      {kOstrelObjectMaskTagId, 2, 6}, {kOstrelObjectMaskTagId, 3, 5}, {5600, 4, 5},
  };
  for (const Row& row : toType) EXPECT_EQ(GetTagAovType(row.index, row.tag), row.type) << row.tag << " " << row.index;
  // The columns keep their order, but here the type is the input and the index the result. This is
  // no exact inverse: indices 2, 3 and 5 of the custom tag all give type 5, while type 5 always
  // leads back to index 5. Types without an entry give index 0.
  const Row toIndex[] = {
      {kOstrelCustomAovTagId, 1, 1}, {kOstrelCustomAovTagId, 0, 2}, {kOstrelCustomAovTagId, 0, 3},
      {kOstrelCustomAovTagId, 4, 4}, {kOstrelCustomAovTagId, 5, 5}, {kOstrelCustomAovTagId, 6, 6},
      {kOstrelCustomAovTagId, 0, 7}, {kOstrelObjectMaskTagId, 0, 4}, {kOstrelObjectMaskTagId, 1, 5},
      {kOstrelObjectMaskTagId, 2, 6}, {kOstrelObjectMaskTagId, 0, 1}, {5600, 0, 6},
  };
  for (const Row& row : toIndex)
    EXPECT_EQ(GetTagAovTypeIndex(row.type, row.tag), row.index) << row.tag << " " << row.type;
}

TEST_F(RegistryTest, CoreAndShaderAovs) {
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  ASSERT_NE(Aov("RGBA"), nullptr);
  EXPECT_STREQ(Aov("RGBA")->GetDisplayName(), "beauty");
  EXPECT_EQ(Aov("RGBA")->filter, "");
  EXPECT_TRUE(Aov("RGBA")->persistent);
  for (const char* skipped : {"A", "AA_offset", "ZBack", "RGBA_denoise", "shader", "object"})
    EXPECT_FALSE(aovs->Contains(skipped)) << skipped;
  for (const char* starred : {"volume", "volume_opacity", "volume_Z", "volume_albedo", "volume_direct",
                              "volume_indirect", "Pref", "motionvector", "shadow_matte"})
    EXPECT_EQ(Aov(starred)->label, std::string(starred) + "*");
  EXPECT_STREQ(Aov("Z")->GetDisplayName(), "Z");
  EXPECT_EQ(Aov("Z")->filter, "closest_filter");
  EXPECT_EQ(Aov("Z")->type, OX_TYPE_FLOAT);
  EXPECT_TRUE(Aov("direct")->hasExpression);
  EXPECT_EQ(Aov("direct")->expression, "C[DSV]L");
  EXPECT_FALSE(Aov("N")->hasExpression);

  // cryptomatte's "aov_" parameters: "default" metadata, then the default value, then the
  // parameter name; a parameter without "aov.type" declares nothing.
  const Int32 crypto = ParamIdHash("cryptomatte");
  for (const char* declared : {"crypto_object", "crypto_material", "crypto_asset"}) {
    ASSERT_NE(Aov(declared), nullptr) << declared;
    EXPECT_EQ(Aov(declared)->type, OX_TYPE_RGBA);
    // The declaring shader is recorded by the hash of its node name, which links the AOV back to
    // the shader that writes it.
    EXPECT_EQ(Aov(declared)->shaderEntryIds, std::vector<Int32>{crypto});
  }
  EXPECT_FALSE(aovs->Contains("not_an_aov"));
  EXPECT_FALSE(aovs->Contains("crypto_notes"));

  EXPECT_EQ(aovs->GetAovType(ParamIdHash("N")), OX_TYPE_VECTOR);
  // An id that is not registered gives 0, so callers need no lookup beforehand.
  EXPECT_EQ(aovs->GetAovType(12345), 0);
  EXPECT_FALSE(aovs->Contains(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(C4DOxAovs::LessByName(*Aov("N"), *Aov("P")));
  EXPECT_FALSE(C4DOxAovs::LessByName(*Aov("Z"), *Aov("N")));
  // The choice list uses the same name hash as its key but shows the display name.
  EXPECT_EQ(aovs->GetChoices()->GetString(ParamIdHash("RGBA")), String("beauty"));
}

TEST_F(RegistryTest, ShaderAovsDeclaredTwiceListBothEntries) {
  // Loaded metadata stays with the core for the process: names used only here.
  AddMetadata(R"(
node image
param filename
aov.type INT 1
node aov_write_float
param aov_name
aov.type INT 4
default STRING "shared_aov"
node aov_write_int
param aov_name
aov.type INT 1
default STRING "shared_aov"
)");
  // "filename" does not start with "aov_" and declares nothing.
  std::vector<Int32> declaring = Aov("shared_aov")->shaderEntryIds;
  // The order in which declaring shaders are listed is not part of the contract, so both lists are
  // sorted before they are compared.
  std::sort(declaring.begin(), declaring.end());
  std::vector<Int32> expected = {ParamIdHash("aov_write_float"), ParamIdHash("aov_write_int")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(declaring, expected);
  EXPECT_FALSE(C4DOxAovs::GetInstance(true)->Contains("filename"));
}

TEST_F(AovDocumentTest, DocumentAovsAreRegisteredAndDroppedByRebuild) {
  BaseObject* driver = AllocDriver("exr", "driver_exr");
  doc->InsertObject(driver, nullptr, nullptr);
  AllocAovObject("beauty", 6)->InsertUnderLast(driver);
  BaseObject* depth = AllocAovObject("my depth", 4);
  depth->GetDataInstance()->SetString(AOV_OBJECT_EXPRESSION, String("C.*"));
  depth->InsertUnderLast(driver);
  // This AOV object gets no type, which the registry later reports as 255.
  AllocAovObject("unset")->InsertUnderLast(driver);
  BaseObject* holder = AddNull("Holder");
  // The number is the tag's type index, not the type itself: index 3 of a custom tag means type 5,
  // which is registered as RGB.
  AddCustomAovTag(holder, "tag aov", 3);
  AddObjectMaskTag(holder, "mask", 0);
  BaseTag* byObject = AddObjectMaskTag(holder, "ignored", 2);
  // Mode 1 names the AOV after the tagged object, so "Holder" is registered and the tag's own name
  // "ignored" is not used. Index 2 of a mask tag is type 6, hence RGBA.
  byObject->GetDataInstance()->SetInt32(OBJECT_MASK_MODE, 1);

  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  // Counted before the first rebuild with a document, so it covers just the entries that must
  // survive every rebuild.
  const size_t before = [&] {
    size_t count = 0;
    aovs->ForEach([&](const NodeEntryInfo*) { ++count; });
    return count;
  }();
  aovs->RebuildIndex(doc);

  // "beauty" is the core's RGBA and adds nothing.
  EXPECT_TRUE(Aov("RGBA")->persistent);
  ASSERT_NE(Aov("my_depth"), nullptr);
  EXPECT_FALSE(Aov("my_depth")->persistent);
  // Type 4 is registered as float, and this float AOV also gets the closest filter; the RGB one
  // further down has none.
  EXPECT_EQ(Aov("my_depth")->type, OX_TYPE_FLOAT);
  EXPECT_EQ(Aov("my_depth")->filter, "closest_filter");
  EXPECT_EQ(Aov("my_depth")->expression, "C.*");
  EXPECT_EQ(Aov("unset")->type, 255);
  EXPECT_EQ(Aov("tag_aov")->type, OX_TYPE_RGB);
  EXPECT_EQ(Aov("tag_aov")->filter, "");
  EXPECT_EQ(Aov("mask")->type, OX_TYPE_FLOAT);
  EXPECT_EQ(Aov("Holder")->type, OX_TYPE_RGBA);

  // A record held across a rebuild stays readable until the next reset.
  const C4DOxAovInfo* held = Aov("my_depth");
  // One AOV object and one tag go, the mask tag stays: the next rebuild must drop exactly the two
  // names that lost their source.
  BaseObject::Free(depth);
  holder->KillTag(kOstrelCustomAovTagId);
  aovs->RebuildIndex(doc);
  EXPECT_FALSE(aovs->Contains("my_depth"));
  EXPECT_FALSE(aovs->Contains("tag_aov"));
  EXPECT_TRUE(aovs->Contains("mask"));
  // The rebuild has already removed the entry, so this reads the old record through the pointer
  // taken before it.
  EXPECT_EQ(held->name, "my_depth");

  BaseDocument* empty = BaseDocument::Alloc();
  aovs->RebuildIndex(empty);
  BaseDocument::Free(empty);
  size_t after = 0;
  aovs->ForEach([&](const NodeEntryInfo*) { ++after; });
  // An empty document leaves only the persistent entries, so the count is back where it began and
  // nothing from the earlier document has piled up.
  EXPECT_EQ(after, before);
  // A null document is allowed and keeps the core AOVs.
  aovs->RebuildIndex(nullptr);
  EXPECT_TRUE(aovs->Contains("RGBA"));
}

TEST_F(AovDocumentTest, TagAovNamesByTagKindAndMode) {
  BaseObject* object = AddNull("Cube #2");
  BaseTag* custom = AddCustomAovTag(object, "my aov", 1);
  BaseTag* mask = AddObjectMaskTag(object, "mask aov", 0);
  EXPECT_EQ(GetTagAovName(custom), String("my_aov"));
  EXPECT_EQ(GetTagAovName(mask), String("mask_aov"));
  // From here the name comes from elsewhere, the later source winning: the object's name, then the
  // source name stored on the object, then the one stored on the tag. Each is normalised, so "Cube
  // #2" becomes "Cube_2".
  mask->GetDataInstance()->SetInt32(OBJECT_MASK_MODE, 1);
  EXPECT_EQ(GetTagAovName(mask), String("Cube_2"));
  object->GetDataInstance()->SetString(RENDER_COPY_SOURCE_NAME, String("Source"));
  EXPECT_EQ(GetTagAovName(mask), String("Source"));
  mask->GetDataInstance()->SetString(RENDER_COPY_SOURCE_NAME, String("Tag Source"));
  EXPECT_EQ(GetTagAovName(mask), String("Tag_Source"));
  mask->GetDataInstance()->SetInt32(OBJECT_MASK_MODE, 2);
  // Mode 2 gives no name at all, even though the tag still carries a source name.
  EXPECT_EQ(GetTagAovName(mask), String());
  EXPECT_EQ(GetTagAovName(nullptr), String());
  // Unlike the mask tag, this uses the object's real name although a source name is stored on it.
  EXPECT_EQ(GetAovObjectName(object), String("Cube_2"));
  EXPECT_EQ(GetAovId(nullptr), 0);
}

TEST_F(AovDocumentTest, LayerRecordsTakeTheirTypeFromObjectOrRegistry) {
  const OstrelAovData plain(nullptr, "N", "normals");
  EXPECT_EQ(plain.id, ParamIdHash("N"));
  EXPECT_EQ(plain.layerName, "normals");
  EXPECT_EQ(plain.GetTypeCode(), OX_TYPE_VECTOR);
  // A name the registry does not know falls back to type 5.
  EXPECT_EQ(OstrelAovData(nullptr, "unknown", "unknown").GetTypeCode(), 5);
  EXPECT_EQ(OstrelAovData(nullptr, "RGBA", "beauty").GetTypeCode(), 6);

  BaseObject* object = AllocAovObject("beauty", 4);
  // With one name given, it serves as the layer name unchanged, and its normalised form as the AOV
  // name. The type comes from the object, so 4 wins over what the registry says about the beauty
  // AOV.
  const OstrelAovData fromObject(object, "beauty_key");
  EXPECT_EQ(fromObject.aovName, "RGBA_key");
  EXPECT_EQ(fromObject.layerName, "beauty_key");
  EXPECT_EQ(fromObject.GetObject(), object);
  EXPECT_EQ(fromObject.GetTypeCode(), 4);

  OstrelAovData parent(nullptr, "RGBA", "beauty");
  parent.children.push_back(fromObject);
  OstrelAovData copy = parent;
  // Children are held by value, so changing the copy must not reach the parent.
  copy.children[0].layerName = "changed";
  EXPECT_EQ(parent.children[0].layerName, "beauty_key");
  EXPECT_FALSE(copy.fromImager);
  // The two still compare equal although a child's layer name now differs: equality does not look
  // at that.
  EXPECT_EQ(copy, parent);
  // This object was never put into the document, so the test frees it, after the last use of the
  // records that point to it.
  BaseObject::Free(object);
}

TEST_F(AovDocumentTest, RenderThreadsReadWhileTheMainThreadRebuilds) {
  BaseObject* driver = AllocDriver("exr", "driver_exr");
  doc->InsertObject(driver, nullptr, nullptr);
  AllocAovObject("extra", 4)->InsertUnderLast(driver);
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  std::atomic<bool> stop = false;
  // The reader looks up one AOV that every rebuild keeps and one that comes from the document.
  // Only the first is checked inside the loop, since "N" must be found at any moment, while the
  // result for "extra" is merely read.
  std::thread reader([&] {
    while (!stop) {
      EXPECT_EQ(aovs->GetAovType(ParamIdHash("N")), OX_TYPE_VECTOR);
      (void)OstrelAovData(nullptr, "extra", "extra").GetTypeCode();
    }
  });
  for (int i = 0; i < 200; ++i) aovs->RebuildIndex(doc);
  // The flag must be set before the join, or the reader would loop forever; the join in turn must
  // come before the locals it captured by reference go away.
  stop = true;
  reader.join();
  EXPECT_EQ(aovs->GetAovType(ParamIdHash("extra")), OX_TYPE_FLOAT);
}

}  // namespace aov_registry_test
