// The server's bucket grid, hand-out order and the reading of client messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "plugin/videopost/TeamRenderFrame.h"

namespace team_render_frame_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The tests run the render server's bucket code in the order a frame uses it: the area is cut into
// a grid, the bucket numbers are queued for handing out, and finished buckets and marks are read
// back from raw bytes. Most build a TeamRenderGrid with ComputeTeamRenderGrid, while the queue
// tests fill in just its columns and rows. FinishedMessage assembles client messages whose
// declared sizes can differ from the bytes they really carry, so the reader can be checked on bad
// records as well as good ones. The last test covers turning layer names into parts of file names.
TEST(TeamRenderGrid, SizesAndCountsOfTheBucketGrid) {
  struct Case {
    bool gpu;
    Int32 clients, bucketSize, width, height;
    Int32 bucketWidth, bucketHeight, columns, rows;
  };
  const Case cases[] = {
      {true, 3, 64, 1920, 1080, 640, 270, 3, 4},  // 12 tiles: 3 x 4
      {true, 0, 64, 1920, 1080, 960, 540, 2, 2},  // no client counts as one
      {false, 0, 64, 1000, 500, 64, 64, 16, 8},
      {false, 0, 0, 10, 5, 1, 1, 10, 5},  // a bucket size of 0 is 1
      {false, 0, -3, 10, 5, 1, 1, 10, 5},
      {true, 1, 64, 3, 1, 1, 1, 3, 1},  // narrower than the tiles: 1-pixel buckets
      {true, 4, 64, 11, 40, 2, 10, 6, 4},  // 16 tiles of 2 pixels: 6 columns cover all 11 pixels
  };
  // With gpu set, the expected sizes follow from four tiles per client: 4 clients give 16 tiles, 4
  // x 4, so 11 x 40 pixels make buckets of 11 / 4 = 2 by 40 / 4 = 10. Without gpu the bucket size
  // counts alone, and 1000 / 64 is rounded up to 16 columns.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gpu << " " << c.clients << " " << c.width << "x" << c.height);
    TeamRenderGrid grid;
    ASSERT_TRUE(ComputeTeamRenderGrid(c.gpu, c.clients, c.bucketSize, 0, 0, c.width, c.height, grid));
    EXPECT_EQ(grid.bucketWidth, c.bucketWidth);
    EXPECT_EQ(grid.bucketHeight, c.bucketHeight);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
    // The product is taken in 64 bits so that it cannot overflow. It may exceed the width, as 6 x
    // 2 = 12 does for 11 pixels, but must not fall short, or pixels at the edge would belong to no
    // bucket.
    EXPECT_GE(static_cast<Int64>(grid.columns) * grid.bucketWidth, c.width);
    EXPECT_GE(static_cast<Int64>(grid.rows) * grid.bucketHeight, c.height);
  }
  TeamRenderGrid grid;
  // An area with no width or a negative height has no grid, and the caller learns this from the
  // return value.
  EXPECT_FALSE(ComputeTeamRenderGrid(false, 0, 64, 0, 0, 0, 10, grid));
  EXPECT_FALSE(ComputeTeamRenderGrid(true, 2, 64, 0, 0, 10, -4, grid));
}

TEST(TeamRenderGrid, CellsAreClippedToTheRenderArea) {
  TeamRenderGrid grid;
  ASSERT_TRUE(ComputeTeamRenderGrid(false, 0, 64, 10, 20, 100, 70, grid));  // a region at (10, 20)
  Int32 x0, x1, y0, y1;
  // The upper bounds x1 and y1 are exclusive, and the region's origin is added to both ends: 10 +
  // 64 = 74.
  grid.CellOf(0, x0, x1, y0, y1);
  EXPECT_EQ((std::vector<Int32>{x0, x1, y0, y1}), (std::vector<Int32>{10, 74, 20, 84}));
  grid.CellOf(3, x0, x1, y0, y1);  // last column, last row
  EXPECT_EQ((std::vector<Int32>{x0, x1, y0, y1}), (std::vector<Int32>{74, 110, 84, 90}));
}

// The bucket sizes are left alone because the order depends on the column and row counts. The
// scanning value picks the order.
std::vector<Int32> Queue(Int32 columns, Int32 rows, Int32 scanning) {
  TeamRenderGrid grid;
  grid.columns = columns;
  grid.rows = rows;
  const std::deque<Int32> queue = TeamRenderWorkQueue(grid, scanning, &std::rand);
  return std::vector<Int32>(queue.begin(), queue.end());
}

TEST(TeamRenderWorkQueue, OrdersOfHandingOut) {
  EXPECT_EQ(Queue(3, 2, 0), (std::vector<Int32>{0, 1, 2, 3, 4, 5}));
  // Mode 1 goes down each column before moving right: in 3 columns, bucket 3 lies directly below
  // bucket 0.
  EXPECT_EQ(Queue(3, 2, 1), (std::vector<Int32>{0, 3, 1, 4, 2, 5}));
  // The spiral starts at column 2 / 2 and row 2 / 2, which is bucket 3. Its steps to the right and
  // down leave the grid and are skipped, so the next bucket is 2 on the left, then 0 and 1.
  EXPECT_EQ(Queue(2, 2, 3), (std::vector<Int32>{3, 2, 0, 1}));
  EXPECT_EQ(Queue(3, 3, 3), (std::vector<Int32>{4, 5, 8, 7, 6, 3, 0, 1, 2}));
  // Mode 7 gives the spiral order too: it starts at column 4 / 2 = 2, and the steps outside the
  // single row add nothing.
  EXPECT_EQ(Queue(4, 1, 7), (std::vector<Int32>{2, 3, 1, 0}));
  // The shuffled order depends on std::rand, so the test sorts the result and compares the set of
  // buckets, not their sequence.
  std::vector<Int32> random = Queue(5, 4, 2);
  std::sort(random.begin(), random.end());
  std::vector<Int32> all(20);
  for (Int32 i = 0; i < 20; ++i) all[static_cast<size_t>(i)] = i;
  EXPECT_EQ(random, all);  // every bucket once
  std::vector<Int32> spiral = Queue(7, 3, 3);
  std::sort(spiral.begin(), spiral.end());
  EXPECT_EQ(spiral.size(), 21u);
  // After sorting, equal numbers would be neighbours, so finding no such pair means that the
  // spiral visits no bucket twice, even in a grid much wider than it is high.
  EXPECT_EQ(std::adjacent_find(spiral.begin(), spiral.end()), spiral.end());
}

// A message of finished buckets as a client builds it.
struct FinishedMessage {
  std::vector<unsigned char> bytes;
  std::vector<Int32> records;  // six values each
  std::vector<Int32> pixelBytes;

  // The byte count written in the record and the bytes really placed in the message are kept
  // apart. A realBytes below zero makes them equal; another value builds a record that claims more
  // or less than it carries.
  void Add(Int32 index, Int32 x0, Int32 x1, Int32 y0, Int32 y1, Int32 byteCount, Int32 realBytes = -1) {
    records.insert(records.end(), {index, x0, x1, y0, y1, byteCount});
    pixelBytes.push_back(realBytes < 0 ? byteCount : realBytes);
  }
  std::vector<unsigned char> Build(Int32 declaredPixelBytes = -1) const {
    Int32 total = 0;
    // Each block is rounded down to whole four-byte values, so a count of 102 would add 100 bytes.
    for (Int32 b : pixelBytes) total += b & ~3;
    // The header is eight 32-bit values, 32 bytes: the record count comes first and the pixel byte
    // total fifth. The records of 24 bytes each follow, then the pixels, which stay zero here.
    const Int32 header[8] = {static_cast<Int32>(records.size() / 6), 0, 0, 0, declaredPixelBytes < 0 ? total : declaredPixelBytes, 0, 0, 0};
    std::vector<unsigned char> out(sizeof header + records.size() * 4 + static_cast<size_t>(total));
    std::memcpy(out.data(), header, sizeof header);
    std::memcpy(out.data() + sizeof header, records.data(), records.size() * 4);
    return out;
  }
};

TEST(TeamRenderMessages, FinishedBucketsAreCheckedAgainstTheGridAndTheirBytes) {
  TeamRenderGrid grid;
  ASSERT_TRUE(ComputeTeamRenderGrid(false, 0, 16, 0, 0, 40, 20, grid));  // 3 x 2 buckets
  // Each pixel has four floats plus three for the layer, so a full bucket takes 256 x 28 = 7168
  // bytes.
  const Int32 full = 16 * 16 * (4 + 3) * 4;  // one layer
  FinishedMessage m;
  m.Add(0, 0, 16, 0, 16, full);
  m.Add(9, 0, 16, 0, 16, full);  // no such bucket; its bytes are passed over
  m.Add(1, 0, 16, 0, 16, full);  // the rectangle of bucket 0
  m.Add(5, 32, 40, 16, 20, 8 * 4 * 7 * 4);  // the clipped corner bucket
  // Bucket 2 is 8 x 16 pixels and would need 8 x 16 x 28 = 3584 bytes.
  m.Add(2, 32, 40, 0, 16, 100);  // a wrong byte count
  const std::vector<unsigned char> bytes = m.Build();
  std::vector<TeamRenderBucketRecord> records;
  std::vector<std::string> rejected;
  std::string error;
  // The call succeeds although three records are bad: a faulty record lands in the rejected list
  // and the others remain usable.
  ASSERT_TRUE(ReadTeamRenderFinishedBuckets(bytes.data(), static_cast<Int64>(bytes.size()), grid, 1, records, rejected, error));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].index, 0);
  EXPECT_EQ(records[0].pixelOffset, 32 + 5 * 24);
  EXPECT_EQ(records[1].index, 5);
  // Buckets 0, 9 and 1 each occupy 7168 bytes ahead of this one, so a rejected record must still
  // advance the offset. Otherwise bucket 5 would read another bucket's pixels.
  EXPECT_EQ(records[1].pixelOffset, 32 + 5 * 24 + 3 * full);
  EXPECT_EQ(rejected.size(), 3u);

  // Without alpha in the frame the client still sends four floats a pixel: three are refused.
  FinishedMessage three;
  three.Add(0, 0, 16, 0, 16, 16 * 16 * 3 * 4);
  const std::vector<unsigned char> short3 = three.Build();
  ASSERT_TRUE(ReadTeamRenderFinishedBuckets(short3.data(), static_cast<Int64>(short3.size()), grid, 0, records, rejected, error));
  // The two records of the earlier call are gone as well, so the reader starts its list afresh.
  EXPECT_TRUE(records.empty());
}

TEST(TeamRenderMessages, CountsAndLengthsBeyondTheMessageAreRefused) {
  TeamRenderGrid grid;
  ASSERT_TRUE(ComputeTeamRenderGrid(false, 0, 16, 0, 0, 40, 20, grid));
  std::vector<TeamRenderBucketRecord> records;
  std::vector<std::string> rejected;
  std::string error;
  FinishedMessage m;
  m.Add(0, 0, 16, 0, 16, 16 * 16 * 16);
  std::vector<unsigned char> bytes = m.Build(1 << 30);  // L larger than the message
  EXPECT_FALSE(ReadTeamRenderFinishedBuckets(bytes.data(), static_cast<Int64>(bytes.size()), grid, 0, records, rejected, error));
  bytes = m.Build();
  // One byte less than the 32-byte header is refused before the record count can matter.
  EXPECT_FALSE(ReadTeamRenderFinishedBuckets(bytes.data(), 31, grid, 0, records, rejected, error));
  const Int32 negative[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(ReadTeamRenderFinishedBuckets(negative, sizeof negative, grid, 0, records, rejected, error));
  // A record claiming more bytes than remain ends the reading there.
  FinishedMessage over;
  // The record claims 8192 bytes and the message holds 4096. Here the message as a whole is
  // accepted and the record alone is rejected.
  over.Add(0, 0, 16, 0, 16, 16 * 16 * 16 * 2, 16 * 16 * 16);
  bytes = over.Build();
  ASSERT_TRUE(ReadTeamRenderFinishedBuckets(bytes.data(), static_cast<Int64>(bytes.size()), grid, 0, records, rejected, error));
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(rejected.size(), 1u);

  // Marks have a shorter header of four values, then the same six values per record. The second
  // record spans x from 30 to 50 in a frame 40 wide.
  const Int32 marks[4 + 12] = {2, 0, 0, 0, 0, 0, 16, 0, 16, 0, 1, 30, 50, 0, 16, 0};
  ASSERT_TRUE(ReadTeamRenderBucketMarks(marks, sizeof marks, 40, 20, records, error));
  EXPECT_EQ(records.size(), 1u);  // the second lies partly outside the frame
  // Two records need 16 + 2 x 24 = 64 bytes, and 60 are offered.
  EXPECT_FALSE(ReadTeamRenderBucketMarks(marks, sizeof marks - 4, 40, 20, records, error));
}

TEST(TeamRenderFileNames, PathSeparatorsAndParentStepsLeaveLayerNames) {
  EXPECT_EQ(SafeFileNamePart("diffuse"), "diffuse");
  // Each pair of dots and each slash becomes one underscore, which makes four before "etc". A
  // single dot, as in the next case, stays.
  EXPECT_EQ(SafeFileNamePart("../../etc/passwd"), "____etc_passwd");
  EXPECT_EQ(SafeFileNamePart("a\\b.c"), "a_b.c");
}

}  // namespace

}  // namespace team_render_frame_test
