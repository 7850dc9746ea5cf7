// A file of the host's own format whose texts are not UTF-8 (a damaged one) is refused as it
// loads, with the element it breaks, and the run ends with an error instead of failing later
// in the save of what it read.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace host_format_damaged_text_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The host's stream of typed values: a tag byte, then the value's bytes.
std::string Int32(std::int32_t value) {
  std::string bytes(1, '\x04');
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  return bytes;
}

std::string Text(const std::string& text) {
  const std::int64_t size = static_cast<std::int64_t>(text.size());
  std::string bytes(1, '\x0a');
  bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
  return bytes + text;
}

std::string EmptyContainer() {
  const std::int32_t header[2] = {0, 0};
  std::string bytes(1, '\x0d');
  bytes.append(reinterpret_cast<const char*>(header), sizeof header);
  return bytes;
}

// A document as hosts before wrote it: one standard material of that name, nothing else.
std::string MaterialDocument(const std::string& name) {
  constexpr std::int32_t kMaterial = 5703;
  return "TKELDOC2" + Int32(1) + Int32(kMaterial) + Int32(0) + Int32(kMaterial) + Text(name) + EmptyContainer() +
         Int32(0) + Int32(0) + Int32(0) + Int32(0) + Int32(0);
}

}  // namespace

TEST(HostFormatDamagedText, IsRefusedAsItLoadsNotWhenItIsSaved) {
  const testsupport::RunFolder folder("host_format_damaged_text");
  std::ofstream(folder.path / "plain.c4d", std::ios::binary) << MaterialDocument("Red");
  std::ofstream(folder.path / "damaged.c4d", std::ios::binary) << MaterialDocument("R\x8f" "d");

  const auto plain = testsupport::RunHost({"-load", "plain.c4d", "-save", "plain.json"}, folder.path.string());
  EXPECT_EQ(plain.status, 0) << testsupport::Joined(plain.lines);
  EXPECT_TRUE(std::filesystem::exists(folder.path / "plain.json"));

  const auto damaged = testsupport::RunHost({"-load", "damaged.c4d", "-save", "damaged.json"}, folder.path.string());
  EXPECT_EQ(damaged.status, 1) << testsupport::Joined(damaged.lines);
  EXPECT_NE(testsupport::Joined(damaged.lines).find("element data of type 5703 truncated or unreadable"), std::string::npos)
      << testsupport::Joined(damaged.lines);
  EXPECT_FALSE(std::filesystem::exists(folder.path / "damaged.json"));
}

}  // namespace host_format_damaged_text_test
