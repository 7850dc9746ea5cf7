#include <gtest/gtest.h>

#include "support/CoreFixture.h"

namespace array_test {  // this file's helpers and tests, apart from its neighbours'

using CoreArray = CoreTest;

TEST_F(CoreArray, ElementOfKeyIsAtIndexPlusKeyTimesElements) {
  OtArray* a = OxArrayAllocate(3, 2, OX_TYPE_VECTOR);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(OxArrayGetNumElements(a), 3u);
  EXPECT_EQ(OxArrayGetNumKeys(a), 2);
  EXPECT_EQ(OxArrayGetDataSize(a), 3u * 2u * 12u);
  for (uint32_t k = 0; k < 2; ++k)
    for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(OxArraySetVec(a, i + k * 3, OtVector{float(i), float(k), 0}));
  // The mapped data holds the values in index order.
  const auto* v = static_cast<const OtVector*>(OxArrayMap(a));
  EXPECT_EQ(v[4], (OtVector{1, 1, 0}));
  OxArrayUnmap(a);
  EXPECT_EQ(OxArrayGetVec(a, 5), (OtVector{2, 1, 0}));

  OtArray* copy = OxArrayCopy(a);
  OxArraySetVec(a, 0, OtVector{9, 9, 9});
  EXPECT_EQ(OxArrayGetVec(copy, 0), (OtVector{0, 0, 0}));
  OxArrayDestroy(copy);
  OxArrayDestroy(a);
}

TEST_F(CoreArray, OutOfRangeAndMismatchedTypesAreErrors) {
  OtArray* a = OxArrayAllocate(2, 1, OX_TYPE_STRING);
  EXPECT_FALSE(OxArraySetStr(a, 2, "x"));
  EXPECT_FALSE(OxArraySetFlt(a, 0, 1.0f));
  EXPECT_TRUE(OxArraySetStr(a, 1, "RGBA RGBA filter driver"));
  EXPECT_STREQ(OxArrayGetStr(a, 1).c_str(), "RGBA RGBA filter driver");
  EXPECT_TRUE(OxArrayGetStr(a, 0).IsNull());
  EXPECT_EQ(Errors(), 2);
  OxArrayDestroy(a);
  EXPECT_EQ(OxArrayAllocate(1, 1, OX_TYPE_CLOSURE), nullptr);
}

TEST_F(CoreArray, NumbersConvert) {
  OtArray* a = OxArrayAllocate(2, 1, OX_TYPE_UINT);
  OxArraySetInt(a, 0, 7);
  EXPECT_EQ(OxArrayGetUInt(a, 0), 7u);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(a, 0), 7.0f);
  ASSERT_TRUE(OxArrayConvert(a, OX_TYPE_FLOAT));
  EXPECT_EQ(OxArrayGetType(a), OX_TYPE_FLOAT);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(a, 0), 7.0f);
  EXPECT_FALSE(OxArrayConvert(a, OX_TYPE_STRING));
  OxArrayDestroy(a);
}

TEST_F(CoreArray, NodeTakesTheArrayAndKeysCarryMotion) {
  OtNode* mesh = OxNode(universe_, "polymesh", "/mesh");
  OtArray* m = OxArrayAllocate(1, 2, OX_TYPE_MATRIX);
  OxArraySetMtx(m, 0, OxM4Identity());
  OxArraySetMtx(m, 1, OxM4Translation({1, 2, 3}));
  OxNodeSetArray(mesh, "matrix", m);
  EXPECT_EQ(OxNodeGetArray(mesh, "matrix"), m);
  EXPECT_EQ(OxNodeGetMatrix(mesh, "matrix"), OxM4Identity());  // a scalar read takes key 0
  EXPECT_EQ(OxArrayGetMtx(OxNodeGetArray(mesh, "matrix"), 1)[3][2], 3.0f);

  // The parameter's own array, filled in place and set again, stays (the sanitizer build
  // checks it is not freed) and counts as a write.
  OxTestingResetParameterWrites();
  OxArraySetMtx(m, 1, OxM4Translation({1, 2, 7}));
  OxNodeSetArray(mesh, "matrix", m);
  EXPECT_EQ(OxNodeGetArray(mesh, "matrix"), m);
  EXPECT_EQ(OxArrayGetMtx(OxNodeGetArray(mesh, "matrix"), 1)[3][2], 7.0f);
  EXPECT_EQ(OxTestingParameterWrites(mesh), 1);

  // An array of another type is refused (and freed, which the sanitizer build checks).
  OxNodeSetArray(mesh, "vlist", OxArrayAllocate(1, 1, OX_TYPE_FLOAT));
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(mesh, "vlist")), 0u);
  EXPECT_EQ(Warnings(), 1);

  // A null array resets to the default: one identity key.
  OxNodeSetArray(mesh, "matrix", nullptr);
  const OtArray* reset = OxNodeGetArray(mesh, "matrix");
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(OxArrayGetNumElements(reset), 1u);
  EXPECT_EQ(OxArrayGetNumKeys(reset), 1);
  EXPECT_EQ(OxArrayGetMtx(reset, 0), OxM4Identity());

  // A single matrix set on the array parameter becomes one element of one key.
  OxNodeSetMatrix(mesh, "matrix", OxM4Translation({4, 5, 6}));
  const OtArray* single = OxNodeGetArray(mesh, "matrix");
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(OxArrayGetNumKeys(single), 1);
  EXPECT_EQ(OxArrayGetMtx(single, 0)[3][1], 5.0f);
}

namespace {
OtArray* Strings(std::initializer_list<const char*> texts) {
  OtArray* a = OxArrayAllocate(static_cast<uint32_t>(texts.size()), 1, OX_TYPE_STRING);
  uint32_t i = 0;
  for (const char* text : texts) OxArraySetStr(a, i++, text);
  return a;
}
}  // namespace

TEST_F(CoreArray, ArraysOfArraysOwnTheirElements) {
  const long before = OxTestingLiveArrayCount();
  OtArray* lists = OxArrayAllocate(3, 1, OX_TYPE_ARRAY);
  ASSERT_NE(lists, nullptr);
  OtArray* first = Strings({"glass", "shadow"});
  EXPECT_TRUE(OxArraySetArray(lists, 0, first));
  EXPECT_TRUE(OxArraySetArray(lists, 2, Strings({"fog"})));
  EXPECT_EQ(OxArrayGetArray(lists, 0), first);
  EXPECT_EQ(OxArrayGetArray(lists, 1), nullptr);  // unset
  EXPECT_STREQ(OxArrayGetStr(OxArrayGetArray(lists, 2), 0).c_str(), "fog");
  // Replacing an element destroys the one it held.
  EXPECT_TRUE(OxArraySetArray(lists, 0, Strings({"glass"})));
  EXPECT_EQ(OxTestingLiveArrayCount(), before + 3);

  // A copy is deep: changing the original's inner array leaves the copy's.
  OtArray* copy = OxArrayCopy(lists);
  ASSERT_NE(OxArrayGetArray(copy, 2), OxArrayGetArray(lists, 2));
  OxArraySetStr(OxArrayGetArray(lists, 2), 0, "mist");
  EXPECT_STREQ(OxArrayGetStr(OxArrayGetArray(copy, 2), 0).c_str(), "fog");
  OxArrayDestroy(copy);
  OxArrayDestroy(lists);
  EXPECT_EQ(OxTestingLiveArrayCount(), before);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(CoreArray, ArraysOfArraysRefuseOtherValuesAndCycles) {
  const long before = OxTestingLiveArrayCount();
  OtArray* lists = OxArrayAllocate(1, 1, OX_TYPE_ARRAY);
  OtArray* inner = OxArrayAllocate(1, 1, OX_TYPE_ARRAY);
  OtArray* strings = Strings({"a"});
  EXPECT_FALSE(OxArraySetInt(lists, 0, 1));           // a scalar in an array of arrays
  EXPECT_FALSE(OxArraySetArray(strings, 0, inner));   // an array in an array of strings
  EXPECT_FALSE(OxArraySetArray(lists, 1, inner));     // out of range
  EXPECT_FALSE(OxArraySetArray(lists, 0, lists));     // itself
  EXPECT_TRUE(OxArraySetArray(lists, 0, inner));
  EXPECT_FALSE(OxArraySetArray(inner, 0, lists));     // a cycle through its element
  EXPECT_EQ(OxArrayGetArray(strings, 0), nullptr);
  EXPECT_FALSE(OxArrayConvert(lists, OX_TYPE_INT));
  EXPECT_EQ(Errors(), 6);
  OxArrayDestroy(strings);
  OxArrayDestroy(lists);
  EXPECT_EQ(OxTestingLiveArrayCount(), before);
}

}  // namespace array_test
