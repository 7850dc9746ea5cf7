// Graph-view node layout in data containers.
#include <gtest/gtest.h>

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "plugin/util/documents/GraphNodeLayout.h"

TEST(ContainerUtils, GraphLayoutDefaultsAndBounds) {
  BaseContainer data;
  EnsureGraphNodeLayout(data, 50.0f, 30.0f);
  // The layout is nested two levels deep, container 1000 inside container 1001, and both are
  // created by the call on empty data.
  const BaseContainer* layout = data.GetContainerInstance(1001)->GetContainerInstance(1000);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->GetFloat(104), 1.0);
  EXPECT_EQ(layout->GetInt32(105), 1);
  // The first size, 50, lands in 108, and the second, 30, in both 111 and 117.
  EXPECT_EQ(layout->GetFloat(108), 50.0);
  EXPECT_EQ(layout->GetFloat(111), 30.0);
  EXPECT_EQ(layout->GetFloat(117), 30.0);
  EXPECT_EQ(layout->GetInt32(119), 1);
  EnsureGraphNodeLayout(data, 99.0f, 99.0f);  // an existing layout stays
  EXPECT_EQ(data.GetContainerInstance(1001)->GetContainerInstance(1000)->GetFloat(108), 50.0);
}
