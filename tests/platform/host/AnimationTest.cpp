// Animation tracks as documents play them: a curve's value between its keys by the earlier
// key's interpolation, the animation pass setting parameters at the document's time, and
// copies of elements and documents carrying their tracks.
#include <gtest/gtest.h>

#include <memory>

#include "c4d.h"
#include "c4d_animation.h"

namespace animation_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

const DescID kPositionX{DescLevel(ID_BASEOBJECT_REL_POSITION), DescLevel(VECTOR_X)};

// Keys at frames 0, 10 and 20 (30 fps) with values 0, 100 and 50, all of one interpolation;
// spline keys get flat tangents a third of a segment long.
CTrack* Animate(BaseList2D* element, CINTERPOLATION interpolation) {
  CTrack* track = CTrack::Alloc(element, kPositionX);
  EXPECT_TRUE(InsertTrackSorted(element, track));
  CCurve* curve = track->GetCurve();
  const Float values[] = {0.0, 100.0, 50.0};
  for (Int32 i = 0; i < 3; ++i) {
    CKey* key = curve->AddKey(BaseTime(10 * i, 30));
    key->SetValue(curve, values[i]);
    key->SetInterpolation(curve, interpolation);
    key->SetTimeLeft(curve, BaseTime(-10.0 / 90.0));
    key->SetTimeRight(curve, BaseTime(10.0 / 90.0));
  }
  return track;
}

// The animated object's x position after the animation pass at that frame.
Float PositionAt(CINTERPOLATION interpolation, Int32 frame) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* null = BaseObject::Alloc(Onull);
  doc->InsertObject(null, nullptr, nullptr);
  Animate(null, interpolation);
  doc->SetTime(BaseTime(frame, 30));
  doc->ExecutePasses(nullptr, true, false, false, BUILDFLAGS_NONE);
  const Float x = null->GetRelPos().x;
  BaseDocument::Free(doc);
  return x;
}

TEST(Animation, CurvesTakeTheEarlierKeysInterpolation) {
  struct Case {
    CINTERPOLATION interpolation;
    Int32 frame;
    Float expected;
  };
  const Case cases[] = {
      {CINTERPOLATION_LINEAR, -5, 0.0},  {CINTERPOLATION_LINEAR, 5, 50.0},  {CINTERPOLATION_LINEAR, 15, 75.0},
      {CINTERPOLATION_LINEAR, 30, 50.0}, {CINTERPOLATION_STEP, 5, 0.0},     {CINTERPOLATION_STEP, 19, 100.0},
      {CINTERPOLATION_SPLINE, 5, 50.0},  {CINTERPOLATION_SPLINE, 10, 100.0}, {CINTERPOLATION_SPLINE, 20, 50.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PositionAt(c.interpolation, c.frame), c.expected, 1e-6) << c.interpolation << " at frame " << c.frame;
  // Flat spline tangents ease out of a key: slower than linear near the start of a segment.
  const Float early = PositionAt(CINTERPOLATION_SPLINE, 2);
  EXPECT_GT(early, 0.0);
  EXPECT_LT(early, 20.0);
}

TEST(Animation, TheAnimationPassMovesObjectsInDocumentsAndTheirCopies) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* parent = BaseObject::Alloc(Onull);
  BaseObject* child = BaseObject::Alloc(Onull);
  doc->InsertObject(parent, nullptr, nullptr);
  child->InsertUnder(parent);
  Animate(child, CINTERPOLATION_LINEAR);
  child->SetRelPos(Vector(0, 7, 0));

  doc->SetTime(BaseTime(5, 30));
  doc->ExecutePasses(nullptr, false, true, true, BUILDFLAGS_NONE);
  EXPECT_EQ(child->GetRelPos().x, 0.0) << "no animation pass asked for";
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  EXPECT_NEAR(child->GetRelPos().x, 50.0, 1e-9);
  EXPECT_EQ(child->GetRelPos().y, 7.0) << "the other components stay";

  BaseDocument* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_DOCUMENT, nullptr));
  ASSERT_NE(copy, nullptr);
  BaseObject* copied = copy->GetFirstObject()->GetDown();
  ASSERT_NE(FindCTrack(copied, kPositionX), nullptr);
  copy->SetTime(BaseTime(15, 30));
  copy->ExecutePasses(nullptr, true, false, false, BUILDFLAGS_NONE);
  EXPECT_NEAR(copied->GetRelPos().x, 75.0, 1e-9);
  EXPECT_NEAR(child->GetRelPos().x, 50.0, 1e-9) << "the original keeps its own time";
  BaseDocument::Free(copy);
  BaseDocument::Free(doc);
}

}  // namespace

}  // namespace animation_test
