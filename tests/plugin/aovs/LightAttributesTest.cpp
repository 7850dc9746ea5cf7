// Where the light manager reads and writes each attribute on the four kinds of light, and
// what the grid offers for each.
#include <gtest/gtest.h>

#include <algorithm>

#include "c4d_baseshader.h"
#include "plugin/aovs/LightAttributes.h"
#include "plugin/aovs/LightManagerFixture.h"
#include "plugin/util/documents/ObjectSubContainer.h"

namespace light_attributes_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Checks ReadLightAttributes() and WriteLightAttributes() directly on scene objects, and drives
// the same attributes through the light manager's grid with scripted picks. The tests that use the
// grid put their lights into the document first and call Open() after, so that the lights have
// rows. RowOf() then turns a name into a row, and GridId() turns row and column into the gadget to
// edit or inspect. Results are read back from the object's parameters, container, tag and shaders,
// and from the document's undo steps.
Int32 Id(const char* text) { return ParamIdHash(text); }
// Every row owns 20 ids from 1000 on, so row 2, column 3 is 1000 + 40 + 3 = 1043. A column of 20
// or more would run into the next row's ids.
Int32 GridId(Int32 row, Int32 column) { return 1000 + 20 * row + column; }

TEST_F(LightManagerTest, HostLightsReadTagValuesOnlyWithTagAndEntry) {
  struct Case {
    const char* name;
    Int32 type;
    bool tag;
    Float exposure;
    Int32 samples;
    Float diffuse;
  };
  // The last four fields are what a read must give. Without a tag, or for a type that has no
  // entry, they are 0, 1 and 1 rather than the 2.5, 4 and 0.5 written below.
  const Case cases[] = {
      {"spot with tag", LIGHT_TYPE_SPOT, true, 2.5, 4, 0.5},
      {"spot without tag", LIGHT_TYPE_SPOT, false, 0, 1, 1},
      {"square spot (no entry)", 2, true, 0, 1, 1},
  };
  for (const Case& c : cases) {
    BaseObject* light = HostLight(c.name, "", c.type);
    light->SetParameter(DescID(LIGHT_BRIGHTNESS), GeData(Float(3)));
    if (c.tag) {
      BaseContainer* tag = light->MakeTag(kOstrelObjectTagId)->GetDataInstance();
      // The square spot gets these same values, so its expected defaults show that the light's
      // type decides whether the tag is read at all.
      tag->SetFloat(Id("spot_light.exposure"), 2.5);
      tag->SetInt32(Id("spot_light.samples"), 4);
      tag->SetFloat(Id("spot_light.diffuse"), 0.5);
    }
    LightAttributes read;
    ReadLightAttributes(light, read);
    EXPECT_EQ(read.type, c.type) << c.name;
    // Intensity comes from the host's own brightness parameter, so it is 3 in each case, with or
    // without a tag.
    EXPECT_EQ(read.intensity, 3) << c.name;
    EXPECT_EQ(read.exposure, c.exposure) << c.name;
    EXPECT_EQ(read.samples, c.samples) << c.name;
    EXPECT_EQ(read.diffuse, c.diffuse) << c.name;
  }
}

TEST_F(LightManagerTest, IntensityEditOfAHostLightWritesItsParameterAndMakesItsTag) {
  BaseObject* light = HostLight("lamp");
  ASSERT_EQ(light->GetTag(kOstrelObjectTagId), nullptr);
  OstrelLightManagerDialog& window = Open();
  hosttest::PickValue(window, GridId(RowOf("lamp"), kColumnIntensity), GeData(Float(4)));
  GeData intensity;
  light->GetParameter(DescID(LIGHT_BRIGHTNESS), intensity);
  EXPECT_EQ(intensity.GetFloat(), 4);
  EXPECT_NE(light->GetTag(kOstrelObjectTagId), nullptr);
  // The newest undo step starts with the light itself, ahead of anything recorded for the new tag.
  EXPECT_EQ(doc->GetUndoSteps().back().entries.front().element, light);
}

TEST_F(LightManagerTest, LightPortalsShowAndWriteOnlyEnabledAndType) {
  BaseObject* portal = RendererLight("portal", "", "light_portal");
  // A marker value: the read must not pick it up, and the later write must leave it at 7.
  portal->GetDataInstance()->SetFloat(Id("light_portal.intensity"), 7);
  LightAttributes read;
  ReadLightAttributes(portal, read);
  LightAttributes defaults;
  defaults.type = Id("light_portal");
  EXPECT_EQ(read, defaults);

  read.enabled = false;
  read.intensity = 2;
  // A copy, not a pointer, so that the entry count from before the write is still there to compare
  // with.
  const BaseContainer before = *portal->GetDataInstance();
  WriteLightAttributes(portal, read, doc);
  // Of the two edited fields only enabled arrives, as the render mode. The intensity of 2 is
  // dropped, neither replacing the 7 nor adding an entry.
  EXPECT_EQ(portal->GetRenderMode(), MODE_OFF);
  EXPECT_EQ(portal->GetDataInstance()->GetFloat(Id("light_portal.intensity")), 7);
  EXPECT_EQ(portal->GetDataInstance()->GetCount(), before.GetCount());

  // Its row: an empty camera cell, the type, empty attribute cells.
  OstrelLightManagerDialog& window = Open();
  const Int32 row = RowOf("portal");
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(row, kColumnCamera))->kind, "static");
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(row, kColumnType))->kind, "combo");
  EXPECT_EQ(hosttest::DialogGadget(window, GridId(row, kColumnIntensity))->kind, "static");
}

TEST_F(LightManagerTest, RendererLightTemperatureShowsTheTemperatureColour) {
  BaseObject* light = RendererLight("quad", "", "quad_light");
  BaseContainer* bc = light->GetDataInstance();
  // Blue is the light's plain colour. With 100100 switched on, the read has to return the vector
  // from 100102 and the 3200 from 100101 instead.
  bc->SetVector(Id("quad_light.color"), Vector(0, 0, 1));
  bc->SetBool(100100, true);
  bc->SetInt32(100101, 3200);
  bc->SetVector(100102, Vector(1, 0.5, 0.2));
  LightAttributes read;
  ReadLightAttributes(light, read);
  EXPECT_EQ(read.colorSource, kColorTemperature);
  EXPECT_EQ(read.temperature, 3200);
  EXPECT_EQ(read.color, Vector(1, 0.5, 0.2));
}

TEST_F(LightManagerTest, SwitchingToAnEmptyTextureRemovesTheOldShaderUndoably) {
  BaseObject* light = RendererLight("quad", "", "quad_light");
  BaseShader* old = BaseShader::Alloc(Xbitmap);
  light->InsertShader(old);
  BaseContainer* record = GetObjectSubContainer(light->GetDataInstance(), Id("quad_light.color"), true);
  record->SetInt32(101, kColorConstant);
  record->SetLink(103, old);

  OstrelLightManagerDialog& window = Open();
  const Int32 row = RowOf("quad");
  // The combo's entry ids are the colour source plus 900000. The source has to be switched first,
  // so that the string picked next in the colour cell is taken as a texture path.
  hosttest::PickValue(window, GridId(row, kColumnColorSource), GeData(Int32(900000 + kColorTexture)));
  hosttest::PickValue(window, GridId(row, kColumnColor), GeData(String()));

  EXPECT_EQ(light->GetFirstShader(), nullptr);
  // Fetched again, because the edits may have replaced the record that the earlier pointer refers
  // to.
  record = GetObjectSubContainer(light->GetDataInstance(), Id("quad_light.color"), false);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetInt32(101), kColorTexture);
  EXPECT_EQ(record->GetLink(103, doc), nullptr);
  // Two picks were made, so the deletion is looked for in all undo steps. The old shader is
  // compared by address only and not accessed.
  bool recordedDeleted = false;
  for (const UndoStep& step : doc->GetUndoSteps())
    for (const UndoEntry& entry : step.entries) recordedDeleted |= entry.type == UNDOTYPE_DELETEOBJ && entry.element == old;
  EXPECT_TRUE(recordedDeleted);

  // A path makes a bitmap shader of the light.
  hosttest::PickValue(window, GridId(row, kColumnColor), GeData(String("/tex/wall.png")));
  // The light had no shader left after the empty path, so the first one now must come from this
  // pick.
  BaseShader* made = light->GetFirstShader();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), Xbitmap);
  GeData path;
  made->GetParameter(DescID(BITMAPSHADER_FILENAME), path);
  EXPECT_EQ(path.GetFilename().GetString().GetUtf8(), "/tex/wall.png");
}

TEST_F(LightManagerTest, ColourSourceChoicesFollowTheKindOfLight) {
  HostLight("host");
  Sky("sky");
  RendererLight("quad", "", "quad_light");
  OstrelLightManagerDialog& window = Open();
  // Lists the colour sources that a light's combo offers, in menu order and with the 900000 taken
  // off again. GetIndexId() gives -1 past the last entry, which ends the loop.
  auto choices = [&](const char* name) {
    std::vector<Int32> ids;
    const BaseContainer menu = hosttest::DialogGadget(window, GridId(RowOf(name), kColumnColorSource))->popup;
    for (Int index = 0; menu.GetIndexId(index) != -1; ++index) ids.push_back(menu.GetIndexId(index) - 900000);
    return ids;
  };
  EXPECT_EQ(choices("host"), (std::vector<Int32>{1, 4}));
  EXPECT_EQ(choices("sky"), (std::vector<Int32>{1, 2, 3}));
  EXPECT_EQ(choices("quad"), (std::vector<Int32>{1, 2, 3, 4}));
}

}  // namespace

}  // namespace light_attributes_test
