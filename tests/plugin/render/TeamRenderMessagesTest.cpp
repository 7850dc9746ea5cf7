// The Team Render wire: pinned payload layouts and the checks on the server's replies.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin/render/TeamRenderMessages.h"

namespace team_render_messages_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

std::vector<UChar> Ints(std::initializer_list<Int32> values) {
  std::vector<UChar> bytes(values.size() * 4);
  // An empty vector may return a null pointer, which memcpy must not be given even for 0 bytes.
  if (!bytes.empty()) std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

// A bucket reply: finished byte at 4, count at 8, ids from 24.
std::vector<UChar> Assignment(bool finished, Int32 count, std::initializer_list<Int32> ids) {
  // The count is passed apart from the ids, so a test can build a reply that announces more ids
  // than it holds.
  std::vector<UChar> bytes = Ints({0, 0, count, 0, 0, 0});
  bytes[4] = finished ? 1 : 0;
  const std::vector<UChar> tail = Ints(ids);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

TEST(TeamRenderMessagesTest, LayoutRepliesAreCheckedBeforeUse) {
  TeamRenderLayout layout;
  const std::vector<UChar> good = Ints({64, 32, 16, 9});
  ASSERT_TRUE(ReadTeamRenderLayout(good.data(), 16, layout));
  EXPECT_EQ(layout.bucketWidth, 64);
  EXPECT_EQ(layout.bucketHeight, 32);
  EXPECT_EQ(layout.columns, 16);
  EXPECT_EQ(layout.rows, 9);
  // One byte short of the four 32-bit values; the null case after it has the right size, so each
  // check is met on its own.
  EXPECT_FALSE(ReadTeamRenderLayout(good.data(), 15, layout));
  EXPECT_FALSE(ReadTeamRenderLayout(nullptr, 16, layout));
  // Each reply spoils a single field with 0 or -1 and keeps the other three valid.
  for (const auto& bad : {Ints({0, 32, 16, 9}), Ints({64, -1, 16, 9}), Ints({64, 32, 0, 9}), Ints({64, 32, 16, 0})})
    EXPECT_FALSE(ReadTeamRenderLayout(bad.data(), 16, layout));
}

TEST(TeamRenderMessagesTest, AssignmentRepliesAreCheckedBeforeUse) {
  struct Case {
    const char* what;
    std::vector<UChar> reply;
    Int64 size;  // -1: the reply's own size
    Int32 wanted;
    bool accepted;
  };
  // In the last case 0x40000001 ids need 0x100000004 bytes. Cut to 32 bits that is 4, just what
  // the one id supplies, so a 32-bit product would accept the reply. Its limit of 0x7fffffff keeps
  // the "more than wanted" check from rejecting it first.
  const std::vector<Case> cases = {
      {"three ids", Assignment(false, 3, {5, 6, 7}), -1, 4, true},
      {"no id, finished", Assignment(true, 0, {}), -1, 4, true},
      {"shorter than the header", Assignment(false, 0, {}), 23, 4, false},
      {"ids cut off", Assignment(false, 3, {5, 6}), -1, 4, false},
      {"negative count", Assignment(false, -1, {}), -1, 4, false},
      {"more than wanted", Assignment(false, 3, {5, 6, 7}), -1, 2, false},
      {"a count whose bytes overflow 32 bits", Assignment(false, 0x40000001, {1}), -1, 0x7fffffff, false},
  };
  for (const Case& c : cases) {
    bool finished = false;
    std::vector<Int32> ids{99};
    const Int64 size = c.size < 0 ? static_cast<Int64>(c.reply.size()) : c.size;
    EXPECT_EQ(ReadTeamRenderAssignment(c.reply.data(), size, c.wanted, finished, ids), c.accepted) << c.what;
  }
  bool finished = false;
  std::vector<Int32> ids;
  const std::vector<UChar> reply = Assignment(true, 2, {8, 3});
  ASSERT_TRUE(ReadTeamRenderAssignment(reply.data(), static_cast<Int64>(reply.size()), 2, finished, ids));
  EXPECT_TRUE(finished);
  // The ids keep the order of the reply and are not sorted.
  EXPECT_EQ(ids, (std::vector<Int32>{8, 3}));
}

TEST(TeamRenderMessagesTest, PayloadLayoutsArePinned) {
  EXPECT_EQ(TeamRenderRequestPayload(6), Ints({6, 0, 0, 0, 0, 0}));
  EXPECT_EQ(TeamRenderStatusPayload(2), Ints({2}));
  const std::vector<TeamRenderBucket> buckets = {{3, 16, 32, 0, 16, 0}, {4, 32, 40, 0, 16, 0}};
  // Count and three zeros, then six values for each bucket: id, x range, y range and byte count.
  EXPECT_EQ(TeamRenderMarksPayload(buckets), Ints({2, 0, 0, 0, 3, 16, 32, 0, 16, 0, 4, 32, 40, 0, 16, 0}));
  std::vector<TeamRenderBucket> counted = buckets;
  counted[0].byteCount = 10240;
  // The header is 32 bytes here, not 16 as for the marks: the pixel length 12345 sits at byte 16,
  // followed by three more zeros.
  EXPECT_EQ(TeamRenderPixelsHeader(counted, 12345),
            Ints({2, 0, 0, 0, 12345, 0, 0, 0, 3, 16, 32, 0, 16, 10240, 4, 32, 40, 0, 16, 0}));
}

TEST(TeamRenderMessagesTest, ByteCountsOfBuckets) {
  // 256 pixels x (4 + 2 x 3) floats x 4 bytes = 10240; with no layers it is 256 x 4 x 4 = 4096.
  EXPECT_EQ(TeamRenderBucketByteCount({0, 0, 16, 0, 16, 0}, 2), 10240) << "16 x 16 with two AOV layers";
  EXPECT_EQ(TeamRenderBucketByteCount({0, 0, 16, 0, 16, 0}, 0), 4096);
  EXPECT_EQ(TeamRenderBucketByteCount({0, 40, 40, 0, 16, 0}, 2), 0) << "a bucket outside the region";
  // 120259084288 bytes do not fit in 32 bits. The cast on the first factor makes the expected
  // product 64-bit from the start.
  EXPECT_EQ(TeamRenderBucketByteCount({0, 0, 65536, 0, 65536, 0}, 1), Int64(65536) * 65536 * 7 * 4);
}

}  // namespace

}  // namespace team_render_messages_test
