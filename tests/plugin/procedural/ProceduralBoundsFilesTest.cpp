// The box of a scene file from its table of contents and from its metadata "bounds".
#include <gtest/gtest.h>

#include <cmath>

#include "support/CoreFixture.h"
#include "support/TempFolderTree.h"
#include "plugin/procedural/ProceduralBoundsFiles.h"

namespace procedural_bounds_files_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

struct BoxCase {
  const char* name;
  const char* numbers;  // the six numbers (or fewer) as written
  bool accepted;
  // The third axis changes sign, so its two limits trade places: 0 to 1 as written becomes -1 to 0
  // here.
  double min[3], max[3];  // host space
};

// "0 3 0" leaves the upper corner at 0 0 0, so the second axis would run from 3 down to 0 and is
// refused as inverted. Equal limits, as in the flat row, pass.
const BoxCase kBoxCases[] = {
    {"plain", "-1 0 -2 1 3 2", true, {-1, 0, -2}, {1, 3, 2}},
    {"several spaces", "-1   0 -2  1 3    2", true, {-1, 0, -2}, {1, 3, 2}},
    {"flat", "0 0 0 1 0 1", true, {0, 0, -1}, {1, 0, 0}},
    {"missing fields read 0", "0 3 0", false, {}, {}},
    {"inverted", "1 0 0 0 1 1", false, {}, {}},
    {"not a number", "nan 0 0 1 1 1", false, {}, {}},
    {"trailing text", "0 0 0 1 1 1 extra words", true, {0, 0, -1}, {1, 1, 0}},
};

class ProceduralBoundsFilesTest : public CoreTest {
protected:
  TempFolderTree folders;
};

void ExpectCase(const BoxCase& c, bool read, const ProceduralBounds& b) {
  EXPECT_EQ(read, c.accepted);
  // Refused rows carry only zeros as their box, so the corners are compared for accepted rows
  // alone.
  if (!c.accepted) {
    EXPECT_FALSE(b.valid) << "refused boxes leave the record unchanged";
    return;
  }
  EXPECT_TRUE(b.valid);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_DOUBLE_EQ(b.min[axis], c.min[axis]);
    EXPECT_DOUBLE_EQ(b.max[axis], c.max[axis]);
  }
}

}  // namespace

TEST_F(ProceduralBoundsFilesTest, TheTableOfContentsFirstLineGivesTheBox) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.name);
    // Only the path is needed: the table of contents is found by swapping the last extension, and
    // ".0042" stays.
    const std::string scene = folders.Path(std::string("scene.0042.osc"));
    // The second line is a valid box, so reading on after a refused first line would fail the
    // test.
    folders.AddFile("scene.0042.osctoc", std::string("toc ") + c.numbers + "\n-100 -100 -100 100 100 100\n");
    // A fresh record per row keeps an accepted box from leaving valid set for a refused one.
    ProceduralBounds b;
    ExpectCase(c, ReadOsctocBounds(scene, b), b);
  }
}

TEST_F(ProceduralBoundsFilesTest, TheMetadataBoundsGiveTheSameBox) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.name);
    const std::string scene =
        folders.AddFile("scene.osc", std::string("### osc 1\nmetadata bounds STRING \"") + c.numbers + "\"\n");
    ProceduralBounds b;
    ExpectCase(c, ReadMetadataBounds(scene, b), b);
  }
}

TEST_F(ProceduralBoundsFilesTest, InfinityAndMissingSourcesAndTabs) {
  // An infinite limit is accepted, unlike nan.
  folders.AddFile("inf.osctoc", "toc 0 0 0 infinity 1 1\n");
  ProceduralBounds b;
  ASSERT_TRUE(ReadOsctocBounds(folders.Path("inf.osc"), b));
  EXPECT_TRUE(std::isinf(b.max[0]));
  ProceduralBounds untouched;
  EXPECT_FALSE(ReadOsctocBounds(folders.Path("missing.osc"), untouched));
  EXPECT_FALSE(ReadMetadataBounds(folders.AddFile("plain.osc", "### osc 1\n"), untouched));
  // Tabs do not separate fields: the leading word swallows the first number.
  folders.AddFile("tabs.osctoc", "toc\t-5 0 0 1 1 1 1\n");
  // "toc\t-5" counts as one word, which leaves 0 0 1 1 1 1: the first minimum is 0, not -5, and
  // the box is flat on the third axis but still accepted.
  EXPECT_TRUE(ReadOsctocBounds(folders.Path("tabs.osc"), untouched));
  EXPECT_DOUBLE_EQ(untouched.min[0], 0.0);
}

}  // namespace procedural_bounds_files_test
