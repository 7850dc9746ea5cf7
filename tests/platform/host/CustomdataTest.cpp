// The host's own custom data types in containers: in/exclude lists, curves, gradients.
#include <gtest/gtest.h>
#include "c4d.h"
#include "host_testing.h"

// The list sits in the light's container and names the cube. Cloning the whole document must turn
// that link into one to the cube's copy, and freeing the cube must turn the original's link into
// null without dropping the entry.
TEST(HostCustomData, InExcludeListFollowsClonesAndDeletedElements) {
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* light = BaseObject::Alloc(Olight);
  light->SetName(String("light"));
  BaseObject* cube = BaseObject::Alloc(Ocube);
  doc->InsertObject(light, nullptr, nullptr);
  doc->InsertObject(cube, nullptr, nullptr);
  InExcludeData list;
  EXPECT_TRUE(list.InsertObject(cube, 1 | 4));
  // Refused although the flags differ, so the entry keeps 1 | 4 = 5, which the copy is checked for
  // below.
  EXPECT_FALSE(list.InsertObject(cube, 1));  // listed once
  light->GetDataInstance()->SetData(1135, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));

  auto* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_DOCUMENT, nullptr));
  // The light's copy is a different object, so it is looked up by name. The cube needs no name:
  // inserted last and without a predecessor, it stands first in its document.
  BaseObject* copiedLight = copy->SearchObject(light->GetName());
  ASSERT_NE(copiedLight, nullptr);
  auto* copied = static_cast<InExcludeData*>(copiedLight->GetDataInstance()->GetCustomDataType(1135, CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->GetObjectCount(), 1);
  EXPECT_EQ(copied->ObjectFromIndex(copy, 0), copy->GetFirstObject());  // the cube's copy
  EXPECT_EQ(copied->GetFlags(0), 5);

  auto* original = static_cast<InExcludeData*>(light->GetDataInstance()->GetCustomDataType(1135, CUSTOMDATATYPE_INEXCLUDE_LIST));
  // Taken out of the document before it is freed, so that freeing the document at the end does not
  // meet it again.
  cube->Remove();
  BaseObject::Free(cube);
  EXPECT_EQ(original->ObjectFromIndex(doc, 0), nullptr);  // gone, entry kept
  EXPECT_TRUE(original->DeleteObject(0));
  EXPECT_EQ(original->GetObjectCount(), 0);
  BaseDocument::Free(copy);
  BaseDocument::Free(doc);
}

TEST(HostCustomData, SplineGradientAndUnitScale) {
  SplineData* curve = SplineData::Alloc();
  curve->MakeLinearSplineLinear(2);
  EXPECT_DOUBLE_EQ(curve->GetPoint(0.25).y, 0.25);
  EXPECT_DOUBLE_EQ(curve->GetPoint(-1.0).y, 0.0);
  // The new knot falls between the two end knots, hence index 1.
  const Int32 i = curve->InsertKnot(0.5, 1.0);
  EXPECT_EQ(i, 1);
  // With straight segments the knots (0, 0), (0.5, 1) and (1, 1) give 1 at 0.75, and 0.5 at 0.25,
  // halfway up the first segment.
  curve->GetKnot(i)->interpolation = CustomSplineKnotInterpolationLinear;
  EXPECT_DOUBLE_EQ(curve->GetPoint(0.75).y, 1.0);
  EXPECT_DOUBLE_EQ(curve->GetPoint(0.25).y, 0.5);

  BaseContainer bc;
  bc.SetData(1, GeData(CUSTOMDATATYPE_SPLINE, *curve));
  HyperFile hf;
  hf.WriteContainer(bc);
  hf.Rewind();
  BaseContainer back;
  ASSERT_TRUE(hf.ReadContainer(&back, true));
  EXPECT_EQ(back, bc);
  SplineData::Free(curve);

  Gradient g;
  GradientKnot k;
  k.col = Vector(1, 0, 0);
  // The right end goes in before the left one; the pixel at 0.5 must still be an equal mix of red
  // and blue.
  k.pos = 1.0;
  g.InsertKnot(k);
  k.col = Vector(0, 0, 1);
  k.pos = 0.0;
  g.InsertKnot(k);
  GradientRenderData* rd = g.PrepareRenderData();
  EXPECT_EQ(rd->CalcGradientPixel(0.5), Vector(0.5, 0, 0.5));
  Gradient::FreeRenderData(rd);

  GeData unit(CUSTOMDATATYPE_UNITSCALE, DEFAULTVALUE);
  // Neither start value is an expected one, so the checks below show that GetUnitScale fills in
  // both.
  Float scale = 0;
  DOCUMENT_UNIT u = DOCUMENT_UNIT_UNDEFINED;
  unit.GetCustomDataType<UnitScaleData>(CUSTOMDATATYPE_UNITSCALE)->GetUnitScale(scale, u);
  EXPECT_DOUBLE_EQ(scale, 1.0);
  EXPECT_EQ(u, DOCUMENT_UNIT_M);
}

// Render settings keep their output profile; a new one is the default sRGB profile.
TEST(HostCustomData, ColourProfileDefaultsToSrgbAndSurvivesAFile) {
  RenderData* rd = RenderData::Alloc();
  const auto* output =
      static_cast<const ColorProfileData*>(rd->GetDataInstance()->GetCustomDataType(RDATA_OUTPUT_PROFILE, CUSTOMDATATYPE_COLORPROFILE));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->GetProfile(), ColorProfile::GetDefaultSRGB());
  // The profile belongs to the container of these settings, so it has to be read before they are
  // freed.
  RenderData::Free(rd);

  ColorProfileData linear;
  linear.SetProfile(ColorProfile::GetDefaultLinearRGB());
  BaseContainer bc;
  bc.SetData(1, GeData(CUSTOMDATATYPE_COLORPROFILE, linear));
  bc.SetData(2, GeData(CUSTOMDATATYPE_COLORPROFILE, ColorProfileData()));
  HyperFile hf;
  hf.WriteContainer(bc);
  hf.Rewind();
  BaseContainer back;
  ASSERT_TRUE(hf.ReadContainer(&back, true));
  EXPECT_EQ(back, bc);
  EXPECT_EQ(static_cast<const ColorProfileData*>(back.GetCustomDataType(1, CUSTOMDATATYPE_COLORPROFILE))->GetProfile(),
            ColorProfile::GetDefaultLinearRGB());
  // An equality that ignored the profile would also pass the container comparison above; two
  // entries with different profiles must differ.
  EXPECT_FALSE(back.GetData(1) == back.GetData(2));
}
