/*
 * Checks the file and process helpers against the real system: working folder, temporary files,
 * file replacement, permissions and running commands. The environment and the working folder
 * belong to the whole process, so tests that change them put them back, the environment through
 * ScopedEnv. TempDir gives a test its own folder and deletes it with its contents at the end of
 * the scope.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "plugin/util/files/FileUtils.h"
#include "plugin/util/files/ReplacingFile.h"
#include "support/TempFolderTree.h"

namespace file_utils_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1); else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  // Empty optional means the variable was not set, which differs from being set to an empty string
  // and is restored by unsetting it.
  std::optional<std::string> old_;
};

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name into this buffer, so it has to be a writable array and not a
    // literal.
    char pattern[] = "/tmp/tamrik_fileutils_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

TEST(WorkingDirectory, ChangeAndRead) {
  const std::string before = GetCurrentDirectory();
  ASSERT_FALSE(before.empty());
  TempDir dir;
  EXPECT_EQ(ChangeDirectory(dir.path().c_str()), 0);
  // The system reports the folder with links resolved, so the expected path is made canonical as
  // well.
  EXPECT_EQ(fs::path(GetCurrentDirectory()), fs::canonical(dir.path()));
  EXPECT_EQ(ChangeDirectory((dir.path() / "missing").c_str()), -1);
  EXPECT_EQ(ChangeDirectory(nullptr), -1);
  // Leave the folder before TempDir deletes it, or later tests would start in a folder that no
  // longer exists.
  EXPECT_EQ(ChangeDirectory(before.c_str()), 0);
}

TEST(TempFolder, EnvironmentOrder) {
  // Starting with all four unset makes the fallback visible. The guards also undo the plain setenv
  // calls below.
  ScopedEnv tmpdir("TMPDIR", nullptr), tmp("TMP", nullptr), temp("TEMP", nullptr), tempdir("TEMPDIR", nullptr);
  EXPECT_EQ(GetTempFolder(), "/tmp");
  setenv("TEMPDIR", "/d", 1);
  EXPECT_EQ(GetTempFolder(), "/d");
  // TEMPDIR is still set, so this shows that TMP comes before it, and that a trailing slash is
  // dropped.
  setenv("TMP", "/b/", 1);
  EXPECT_EQ(GetTempFolder(), "/b");
  // An empty variable counts as unset, so the search moves on to TMP.
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempFolder(), "/b");
  setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(GetTempFolder(), "/var/tmp");
  // The trailing slash is dropped even from the root, which leaves an empty string.
  setenv("TMPDIR", "/", 1);
  EXPECT_EQ(GetTempFolder(), "");
}

TEST(TempFolder, MakeTempFileNameCreatesAPrivateFile) {
  TempDir dir;
  // Pointing TMPDIR at the test folder lets TempDir clean up the files made here.
  ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
  const std::string png = MakeTempFileName("png");
  // A null extension adds nothing to the name, while an empty one still adds the dot.
  const std::string bare = MakeTempFileName(nullptr);
  const std::string dot = MakeTempFileName("");
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(fs::path(png).parent_path(), dir.path());
  EXPECT_EQ(fs::path(png).extension(), ".png");
  EXPECT_EQ(fs::path(bare).extension(), "");
  EXPECT_EQ(dot.back(), '.');
  EXPECT_NE(png, MakeTempFileName("png"));
  // The name is taken on disk at once, readable only by its owner.
  struct stat info {};
  ASSERT_EQ(stat(png.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Separators in the extension could lead the name out of the temporary folder, so the call gives
  // an empty name.
  EXPECT_EQ(MakeTempFileName("x/../../y"), "");
}

TEST(FileReplacement, WholeFileOrTheOldOneAndNoTemporaryLeft) {
  TempDir dir;
  const fs::path file = dir.path() / "report.txt";
  // The old text is longer than the new, so overwriting without truncation would leave a visible
  // rest.
  std::ofstream(file) << "old report, longer than the new one";
  // This mode differs from the 0600 of a private temporary file, so finding it afterwards shows
  // that it was carried over.
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(WriteFileReplacing(file.string(), "new"));
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Through a link the file it points at is replaced and the link stays.
  const fs::path link = dir.path() / "link.txt";
  fs::create_symlink(file, link);
  ASSERT_TRUE(WriteFileReplacing(link.string(), "linked"));
  EXPECT_TRUE(fs::is_symlink(link));
  std::ifstream linked(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(linked), {}), "linked");
  // A folder that does not exist: nothing written, and nothing left behind anywhere.
  EXPECT_FALSE(WriteFileReplacing((dir.path() / "missing" / "r.txt").string(), "x"));
  EXPECT_FALSE(WriteFileReplacing("", "x"));
  // The two entries are the report and the link; a leftover temporary file would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(FileQueries, PermissionsAndModificationTime) {
  TempDir dir;
  const fs::path file = dir.path() / "a.txt";
  std::ofstream(file) << "x";
  EXPECT_TRUE(IsReadable(file.c_str()));
  EXPECT_TRUE(IsWritable(dir.path().c_str()));
  EXPECT_FALSE(IsReadable((dir.path() / "missing").c_str()));
  EXPECT_FALSE(IsWritable(nullptr));
  EXPECT_GT(GetFileModificationTime(file.string()), 0);
  EXPECT_EQ(GetFileModificationTime((dir.path() / "missing").string()), 0);
  EXPECT_EQ(GetFileModificationTime(""), 0);
}

TEST(RunCommand, ExitStatusAndOutput) {
  std::string output;
  // The result is the raw wait status, with the exit code in the second byte: 3 * 256 = 768.
  EXPECT_EQ(RunCommandCapture({"sh", "-c", "exit 3"}, output), 768);
  EXPECT_EQ(output, "");
  EXPECT_EQ(RunCommandCapture({"echo", "hi"}, output), 0);
  EXPECT_EQ(output, "hi\n");
  output.clear();
  EXPECT_EQ(RunCommandCapture({}, output), 0);
  TempFolderTree folder;
  // A tool that cannot be started gives a plain 1, distinct from the 256 of a tool that exits with
  // 1.
  EXPECT_EQ(RunCommandCapture({folder.MissingPath("tool")}, output), 1);
  EXPECT_EQ(output, "");
}

TEST(RunCommand, LongOutputIsReadCompletely) {
  std::string output;
  // This is more than a pipe usually buffers, so the output must be drained while the tool runs.
  // The zero bytes must count as data, not as the end of the text.
  EXPECT_EQ(RunCommandCapture({"head", "-c", "300000", "/dev/zero"}, output), 0);
  EXPECT_EQ(output.size(), 300000u);
}

TEST(RunCommand, LengthLimit) {
  TempDir dir;
  const fs::path marker = dir.path() / "ran";
  // The arguments plus one blank between each: exactly 8000 bytes runs, 8001 does not.
  CommandLine command = {"sh", "-c", "touch \"$1\"", "sh", marker.string(), ""};
  // Six arguments have five blanks between them, so the sum starts at 5. The empty last argument
  // is then padded to reach the limit exactly.
  std::size_t length = command.size() - 1;
  for (const std::string& argument : command) length += argument.size();
  command.back().assign(kMaxCommandLength - length, 'p');
  std::string output;
  EXPECT_EQ(RunCommandCapture(command, output), 0);
  EXPECT_TRUE(fs::exists(marker));
  // The marker must go first, so that its absence later proves the longer command never ran.
  fs::remove(marker);
  command.back() += 'p';
  EXPECT_EQ(RunCommandCapture(command, output), -1);
  EXPECT_FALSE(fs::exists(marker));
}

TEST(RunCommand, ArgumentsReachTheToolUnchanged) {
  TempDir dir;
  const std::string hostile = (dir.path() / "a b\"c';touch pwned;$(touch pwned2)`x`").string();
  std::string output;
  // printf repeats its format for each argument, so the bars show where one ends. A shell in
  // between would split the text or run the touch commands, leaving files in the working folder.
  EXPECT_EQ(RunCommandCapture({"printf", "%s|", hostile, "two words"}, output), 0);
  EXPECT_EQ(output, hostile + "|two words|");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
}

TEST(RunCommand, TimedReportsProcessorTime) {
  std::string output;
  // The negative start value makes the check fail if the time is not written.
  double seconds = -1;
  EXPECT_EQ(RunCommandCaptureTimed({"true"}, output, seconds), 0);
  EXPECT_GE(seconds, 0.0);
}

TEST(RunCommand, CommandLineText) {
  EXPECT_EQ(CommandLineToText({"/bin/tool", "a b", "-o", "x"}), "/bin/tool \"a b\" -o x");
}

}  // namespace file_utils_test
