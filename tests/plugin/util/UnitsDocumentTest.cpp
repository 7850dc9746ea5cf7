/*
 * Checks the conversion between centimetres and the host's length units, and the choice of a
 * texture sequence's frame from the document time. The functions read unit, frame rate and time
 * from the document, so each test sets these before it calls them. Results for a null document are
 * fixed too.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/DocFixture.h"
#include "c4d_customdata.h"
#include "plugin/util/maths/Units.h"

namespace units_document_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

namespace {

// The host allocates this data, so it has to go back through the host's Free and not through
// delete.
struct UnitScaleDeleter {
  void operator()(UnitScaleData* data) const { UnitScaleData::Free(data); }
};
using UnitScalePtr = std::unique_ptr<UnitScaleData, UnitScaleDeleter>;

UnitScalePtr MakeUnit(Float scale, DOCUMENT_UNIT unit) {
  UnitScalePtr data(UnitScaleData::Alloc());
  data->SetUnitScale(scale, unit);
  return data;
}

// The settings are changed in a local container, so they take effect only once they are written
// back.
void SetDocumentUnit(BaseDocument* doc, DOCUMENT_UNIT unit) {
  BaseContainer general = doc->GetDocumentData(DOCUMENTSETTINGS_GENERAL);
  general.SetData(DOCUMENT_DOCUNIT, GeData(CUSTOMDATATYPE_UNITSCALE, *MakeUnit(1.0, unit)));
  doc->SetDocumentData(DOCUMENTSETTINGS_GENERAL, general);
}

}  // namespace

class UnitsDocumentTest : public DocTest {};

TEST(UnitScales, CentimetresToUnitsAndBack) {
  struct Case {
    Float centimeters;
    DOCUMENT_UNIT unit;
    Float scale;
  };
  const Case cases[] = {{30.48, DOCUMENT_UNIT_FOOT, 1.0},       {250.0, DOCUMENT_UNIT_M, 2.5},
                        {0.10000001, DOCUMENT_UNIT_MM, 1.0},      {0.1001, DOCUMENT_UNIT_M, 0.001001},
                        {100000.00005, DOCUMENT_UNIT_KM, 1.0},    {1e-7, DOCUMENT_UNIT_NM, 1.0},
                        {160934.4, DOCUMENT_UNIT_M, 1609.344}};
  for (const Case& c : cases) {
    UnitScalePtr value(CentimetersToUnit(c.centimeters));
    ASSERT_NE(value, nullptr);
    Float scale = 0;
    DOCUMENT_UNIT unit = DOCUMENT_UNIT_KM;
    value->GetUnitScale(scale, unit);
    EXPECT_EQ(unit, c.unit) << c.centimeters;
    // The tolerance is tighter than the input's error: 100000.00005 cm is 1.0000000005 km, so the
    // scale has to be rounded to 1 to pass.
    EXPECT_NEAR(scale, c.scale, 1e-12) << c.centimeters;
  }
  UnitScalePtr feet(CentimetersToUnit(30.48));
  EXPECT_STREQ(GetUnitName(feet.get()), "ft");
  // Missing unit data stands for one metre, in the name as in the 100 cm below.
  EXPECT_STREQ(GetUnitName(nullptr), "m");
  EXPECT_DOUBLE_EQ(UnitScaleToCentimeters(MakeUnit(2.0, DOCUMENT_UNIT_INCH).get()), 5.08);
  EXPECT_DOUBLE_EQ(UnitScaleToCentimeters(nullptr), 100.0);
}

TEST_F(UnitsDocumentTest, ScaleFactorsAndApertures) {
  EXPECT_DOUBLE_EQ(GetUnitScaleFactor(doc, nullptr, 0), 0.01);  // centimetres, the host's default
  SetDocumentUnit(doc, DOCUMENT_UNIT_MM);
  EXPECT_DOUBLE_EQ(GetUnitScaleFactor(doc, nullptr, 0), 0.001);
  BaseContainer data;
  EXPECT_DOUBLE_EQ(GetUnitScaleFactor(doc, &data, 7), 0.001);
  data.SetData(7, GeData(CUSTOMDATATYPE_UNITSCALE, *MakeUnit(1.0, DOCUMENT_UNIT_CM)));
  // The document's unit is divided by the container's own: 0.001 / 0.01 = 0.1. A missing entry
  // counts as one metre, and so does a null document, giving 1 / 0.01 = 100.
  EXPECT_DOUBLE_EQ(GetUnitScaleFactor(doc, &data, 7), 0.1);
  EXPECT_DOUBLE_EQ(GetUnitScaleFactor(nullptr, &data, 7), 100.0);

  SetDocumentUnit(doc, DOCUMENT_UNIT_CM);
  // The radius is focal length / (2 × f-number): 50 / 4 = 12.5 mm, which is 1.25 cm, or 0.0125 m
  // without a document.
  EXPECT_DOUBLE_EQ(ApertureRadius(doc, 50.0, 2.0), 1.25);
  EXPECT_DOUBLE_EQ(ApertureRadius(nullptr, 50.0, 2.0), 0.0125);
}

TEST_F(UnitsDocumentTest, TextureSequenceFrames) {
  doc->SetFps(25);
  doc->SetTime(BaseTime(23.0, 25.0));
  const BaseTime zero;
  // At document frame 23, mode 1 loops over ten frames and gives 23 mod 10 = 3, while mode 0 holds
  // the last frame, 9.
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 1, 0, 0, 9, zero, 25.0, zero, 0), 3);
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 0, 0, 0, 9, zero, 25.0, zero, 0), 9);
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 0, 0, 5, 40, zero, 25.0, zero, 0), 28);
  // Ping-pong over 0..9: 23 = 2 × 9 + 5 → forward again at 5.
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 2, 0, 0, 9, zero, 25.0, zero, 0), 5);
  doc->SetTime(BaseTime(14.0, 25.0));
  // Frame 14 lies on the way back: 2 × 9 - 14 = 4.
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 2, 0, 0, 9, zero, 25.0, zero, 0), 4);
  // By seconds at the texture's own rate.
  doc->SetTime(BaseTime(1.0));
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 1, 1, 0, 99, zero, 10.0, zero, 0), 10);
  // Stretched over a range of two seconds holding frames 0..10 once.
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 0, 2, 0, 10, BaseTime(0.0), 25.0, BaseTime(2.0), 0), 5);
  // The document stands at one second. That is before this range, so the first frame is shown; the
  // next range has already ended, so its last frame stays.
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 0, 2, 0, 10, BaseTime(2.0), 25.0, BaseTime(3.0), 0), 0);
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 0, 2, 0, 10, BaseTime(0.0), 25.0, BaseTime(0.5), 0), 10);
  // An unknown mode falls back to the first frame, as does a null document.
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 7, 0, 0, 10, zero, 25.0, zero, 0), 0);
  EXPECT_EQ(ComputeTextureSequenceFrame(nullptr, 1, 0, 4, 10, zero, 25.0, zero, 0), 4);
}

// These ranges have length zero: a ping-pong from 6 to 6 has a period of 2 × 0 frames, and a span
// from 1 s to 1 s lasts no time. Dividing by either must be avoided, and the first frame is
// returned.
TEST_F(UnitsDocumentTest, DegenerateRangesGiveDefinedFrames) {
  doc->SetFps(25);
  doc->SetTime(BaseTime(7.0, 25.0));
  const BaseTime zero;
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 2, 0, 6, 6, zero, 25.0, zero, 0), 6);   // one-frame ping-pong
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 1, 0, 6, 5, zero, 25.0, zero, 0), 6);   // empty loop
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 1, 2, 3, 3, BaseTime(0.0), 25.0, BaseTime(1.0), 0), 3);
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 0, 2, 3, 8, BaseTime(1.0), 25.0, BaseTime(1.0), 0), 3);
  doc->SetTime(BaseTime(1e12));
  // At 25 frames per second this time is 2.5e13 frames.
  EXPECT_EQ(ComputeTextureSequenceFrame(doc, 1, 0, 0, 9, zero, 25.0, zero, 0), 0);  // beyond 32 bits
}

}  // namespace units_document_test
