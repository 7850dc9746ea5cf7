// Render-settings tests, device lists, legacy visibility and pixel rectangles.
#include <gtest/gtest.h>

#include "c4d_basecontainer.h"
#include "plugin/util/documents/RenderSettingsQueries.h"

TEST(RenderSettingsQueries, GpuAndProgressiveTests) {
  EXPECT_FALSE(IsGpuRenderDevice(nullptr));
  EXPECT_FALSE(UsesGpuRendering(nullptr));
  BaseContainer settings;
  EXPECT_FALSE(IsGpuRenderDevice(&settings));
  settings.SetInt32(kRenderDeviceId, 2);
  EXPECT_FALSE(IsGpuRenderDevice(&settings));
  settings.SetInt32(kRenderDeviceId, 1);
  EXPECT_TRUE(IsGpuRenderDevice(&settings));
  // With the device back at 0, progressive rendering alone is enough for UsesGpuRendering but not
  // for IsGpuRenderDevice, which keeps the two questions apart.
  settings.SetInt32(kRenderDeviceId, 0);
  settings.SetBool(kEnableProgressiveRenderId, true);
  EXPECT_FALSE(IsGpuRenderDevice(&settings));
  EXPECT_TRUE(UsesGpuRendering(&settings));
}

TEST(RenderSettingsQueries, NoDevicesOnThisMachine) {
  EXPECT_TRUE(GpuDeviceList::Get().GetDevices().empty());
  // With an empty list even index 0 is out of range, and Find answers with null.
  EXPECT_EQ(GpuDeviceList::Get().Find(0), nullptr);
  EXPECT_EQ(&GpuDeviceList::Get(), &GpuDeviceList::Get());
}

TEST(RenderSettingsQueries, LegacyVisibility) {
  constexpr Int32 glossy = 772462701, diffuse = 13484178, refractions = 1651046956;
  constexpr Int32 diffuseReflect = 807668489, diffuseTransmit = 2129293276, specularReflect = 281931664,
                  specularTransmit = 532226595;
  BaseContainer data;
  data.SetBool(glossy, true);
  ConvertLegacyVisibilityParams(data);
  EXPECT_TRUE(data.GetBool(specularReflect));
  // The default of true matters: a missing entry would read as true, so false proves that the
  // conversion wrote it.
  EXPECT_FALSE(data.GetBool(diffuseReflect, true));
  EXPECT_FALSE(data.GetBool(diffuseTransmit, true));
  EXPECT_FALSE(data.GetBool(specularTransmit, true));
  EXPECT_TRUE(data.GetBool(glossy));  // legacy entries stay

  BaseContainer other;
  other.SetBool(diffuse, true);
  other.SetBool(refractions, true);
  // Set beforehand without a glossy entry, to show that the conversion overwrites an existing
  // new-style value with false.
  other.SetBool(specularReflect, true);
  ConvertLegacyVisibilityParams(other);
  EXPECT_TRUE(other.GetBool(diffuseReflect));
  EXPECT_TRUE(other.GetBool(diffuseTransmit));
  EXPECT_TRUE(other.GetBool(specularTransmit));
  EXPECT_FALSE(other.GetBool(specularReflect, true));
}

TEST(RenderSettingsQueries, PixelRects) {
  PixelRect empty;
  EXPECT_TRUE(empty.IsEmpty());
  PixelRect result;
  // The empty operand must not stretch the result; the union is exactly the other rectangle.
  PixelRect::Union(result, empty, PixelRect{10, 20, 30, 40});
  EXPECT_EQ(result.x0, 10);
  EXPECT_EQ(result.y0, 20);
  EXPECT_EQ(result.x1, 30);
  EXPECT_EQ(result.y1, 40);
  EXPECT_FALSE(result.IsEmpty());
  EXPECT_TRUE((PixelRect{5, 5, 5, 9}).IsEmpty());
  // The overlap starts at the larger start and ends at the smaller end: max(0, 5) = 5 and min(10,
  // 20) = 10.
  PixelRect::Intersect(result, PixelRect{0, 0, 10, 10}, PixelRect{5, 5, 20, 20});
  EXPECT_EQ(result.x0, 5);
  EXPECT_EQ(result.x1, 10);
  // Here the start would be 5 and the end 1, so nothing overlaps.
  PixelRect::Intersect(result, PixelRect{0, 0, 1, 1}, PixelRect{5, 5, 20, 20});
  EXPECT_TRUE(result.IsEmpty());
  result.SetEmpty();
  // One above the smallest 32-bit integer, so it can be negated without overflow.
  EXPECT_EQ(result.x1, -2147483647);
}
