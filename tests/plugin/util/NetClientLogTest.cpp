/*
 * Checks a log file that is opened with its first line, and the path and time stamp helpers around
 * it. Each test works in its own temporary folder and reads the file back as text. A line consists
 * of a time stamp, a separator and a message of limited length. When the file cannot be opened the
 * line is lost, but the next line tries again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/util/logging/NetClientLog.h"

namespace net_client_log_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

class NetClientLogTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters, so the pattern has to be a writable
    // array.
    char pattern[] = "/tmp/tamrik_netlog_XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir;
};

}  // namespace

TEST_F(NetClientLogTest, TimeStampTruncatesMillisecondsToThreeDigits) {
  // The stamp is in local time, so the zone is fixed first; tzset makes the C library take up the
  // new value.
  setenv("TZ", "UTC", 1);
  tzset();
  timeval time {};
  time.tv_sec = 1700000401;  // 2023-11-14 22:20:01 UTC
  // 45600 microseconds are 45.6 milliseconds: cut to 045, where rounding would give 046.
  time.tv_usec = 45600;
  EXPECT_EQ(FormatNetClientTimeStamp(time), "2023-11-14 22:20:01,045");
}

TEST_F(NetClientLogTest, LinesAndTimer) {
  const fs::path file = dir / "tamrik.log";
  {
    // The inner block destroys the log before its file is read.
    NetClientLog log(file.string());
    EXPECT_TRUE(log.enabled);
    EXPECT_FALSE(fs::exists(file));  // opened with the first line
    log.Log("value %d", 7);
    log.StartTimer();
    log.LogElapsed();
    EXPECT_NE(log.startClock, 0);
  }
  const std::string text = Read(file);
  const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \| )");
  std::istringstream lines(text);
  std::string first, second, third, rest;
  std::getline(lines, first);
  std::getline(lines, second);
  std::getline(lines, third);
  EXPECT_TRUE(std::regex_search(first, line));
  EXPECT_EQ(first.substr(first.find(" | ")), " | value 7");
  EXPECT_EQ(second.substr(second.find(" | ")), " | Start timer...");
  EXPECT_NE(third.find(" | Elapsed time: "), std::string::npos);
  EXPECT_NE(third.find(" sec"), std::string::npos);
  // Each call is one line: a message's own line feed leaves no blank line.
  EXPECT_FALSE(std::getline(lines, rest)) << rest;
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask strips the file type bits. What remains is read and write for the owner and nothing
  // for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NetClientLogTest, AFreshLogTruncatesTheOldFile) {
  const fs::path file = dir / "tamrik.log";
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the log opens the file.
  std::ofstream(file) << "old content that is long\n";
  NetClientLog log(file.string());
  log.Log("new");
  EXPECT_EQ(Read(file).find("old"), std::string::npos);
}

TEST_F(NetClientLogTest, MessagesAreCutAt1023Bytes) {
  const fs::path file = dir / "tamrik.log";
  {
    NetClientLog log(file.string());
    log.Log("%s", std::string(2000, 'm').c_str());
  }
  const std::string text = Read(file);
  // Adding 3 skips the separator. The line feed comes on top of the 1023 bytes and is not cut off
  // with the text.
  EXPECT_EQ(text.substr(text.find(" | ") + 3), std::string(1023, 'm') + "\n");
}

TEST_F(NetClientLogTest, NeverWritesThroughALinkAndRetriesLater) {
  const fs::path victim = dir / "victim.txt";
  std::ofstream(victim) << "keep";
  const fs::path file = dir / "tamrik.log";
  // The log's name now leads to another file. Opening it is refused, so the line is dropped and
  // the target keeps its content.
  fs::create_symlink(victim, file);
  NetClientLog log(file.string());
  log.Log("dropped");
  EXPECT_EQ(Read(victim), "keep");
  // A second name of the same file is refused too.
  fs::remove(file);
  fs::create_hard_link(victim, file);
  log.Log("dropped");
  EXPECT_EQ(Read(victim), "keep");
  // Once the name is free the next line opens the file.
  fs::remove(file);
  log.Log("written");
  // The log is still alive here, so a line reaches the file without waiting for the log to close.
  EXPECT_NE(Read(file).find(" | written"), std::string::npos);
}

TEST_F(NetClientLogTest, PathNamesThePluginFolderInTmp) {
  hosttest::SetModuleFolder("/opt/plugins/tamrik");
  hosttest::SetVersionType(VERSIONTYPE_NET_CLIENT);
  // The name is the last part of the plugin folder; a net client adds its own suffix, while the
  // server below does not.
  EXPECT_EQ(NetClientLogPath(), "/tmp/tamrik_netclient.log");
  hosttest::SetVersionType(VERSIONTYPE_NET_SERVER);
  EXPECT_EQ(NetClientLogPath(), "/tmp/tamrik.log");
  hosttest::SetModuleFolder("/opt/" + std::string(200, 'p'));
  // A folder name of 200 characters is cut to 127 before the extension is added.
  EXPECT_EQ(NetClientLogPath(), "/tmp/" + std::string(127, 'p') + ".log");
  hosttest::SetVersionType(VERSIONTYPE_INTERACTIVE);
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  // Both calls return the same object, so there is one shared log for the process.
  EXPECT_EQ(&GetNetClientLog(), &GetNetClientLog());
  EXPECT_TRUE(GetNetClientLog().enabled);
  EXPECT_EQ(GetNetClientLog().GetPath(), "/tmp/tamrik.log");
}

}  // namespace net_client_log_test
