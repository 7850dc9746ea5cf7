/*
 * Wraps POSIX calls for folders, temporary files, access tests and child processes, and reports
 * failure through empty strings, zeros or status numbers. Most of the work is in
 * RunCommandCapture: it checks the command, opens a pipe, starts the program with the pipe as its
 * standard output, reads until the pipe closes and then collects the exit status. The timed
 * variant wraps that call. Descriptor and SpawnActions release their resources on early returns as
 * well. Nothing is stored between calls, but the working directory and the environment belong to
 * the whole process.
 */
#include "plugin/util/files/FileUtils.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

std::string GetCurrentDirectory() {
  char buffer[512];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

int ChangeDirectory(const char* path) { return (path && chdir(path) == 0) ? 0 : -1; }

std::string GetTempFolder() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string folder = value;
    // A value of "/" becomes empty here, which still gives a valid path once "/name" is appended.
    if (folder.back() == '/') folder.pop_back();
    return folder;
  }
  return "/tmp";
}

std::string MakeTempFileName(const char* extension) {
  std::string suffix;
  if (extension) {
    // A '/' would place the file in some other folder, so such an extension is refused.
    if (std::strchr(extension, '/')) return {};
    suffix = std::string(".") + extension;
  }
  std::string pattern = GetTempFolder() + "/tamrik_XXXXXX" + suffix;
  // mkstemps writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkstemps creates the file exclusively with mode 0600, so no other process can
  // slip a file or a link in under the name.
  const int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return {};
  close(fd);
  return buffer.data();
}

bool IsReadable(const char* path) { return path && access(path, R_OK) == 0; }
bool IsWritable(const char* path) { return path && access(path, W_OK) == 0; }

int64_t GetFileModificationTime(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_mtime);
}

std::string CommandLineToText(const CommandLine& command) {
  std::string text;
  for (const std::string& argument : command) {
    if (!text.empty()) text += ' ';
    // Inner quotes are not escaped, so the text is for reading and cannot be split back into
    // arguments.
    const bool quote = argument.empty() || argument.find_first_of(" \t\"'") != std::string::npos;
    text += quote ? "\"" + argument + "\"" : argument;
  }
  return text;
}

namespace {

std::size_t CommandLength(const CommandLine& command) {
  // One blank between neighbours: three arguments of 2 bytes count as 2 + 6 = 8.
  std::size_t length = command.empty() ? 0 : command.size() - 1;
  for (const std::string& argument : command) length += argument.size();
  return length;
}

// Owns a file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    // Forgetting the number keeps the destructor from closing it again after it may have been
    // reused.
    fd_ = -1;
  }

 private:
  int fd_;
};

// posix_spawn attribute objects with RAII.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

}  // namespace

// The program is started with its arguments as they are, not through a shell: a file name
// holding a quote, '$' or '`' would otherwise run commands of its own.
int RunCommandCapture(const CommandLine& command, std::string& output) {
  if (command.empty() || command.front().empty()) return 0;
  if (CommandLength(command) > kMaxCommandLength) return -1;

  int fds[2];
  // Close-on-exec keeps both pipe ends out of the program; the duplicate made on its standard
  // output does not inherit the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return 1;
  Descriptor readEnd(fds[0]);
  Descriptor writeEnd(fds[1]);

  SpawnActions spawnActions;
  posix_spawn_file_actions_addopen(&spawnActions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&spawnActions.actions, writeEnd.Get(), STDOUT_FILENO);

  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &spawnActions.actions, nullptr, argv.data(), environ) != 0) return 1;
  // While this process holds a write end, read never reports the end of the data and the loop
  // below would hang.
  writeEnd.Reset();

  char chunk[4096];
  for (;;) {
    const ssize_t count = read(readEnd.Get(), chunk, sizeof chunk);
    if (count > 0) {
      output.append(chunk, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      // An interrupted read is repeated; any other error ends the reading but still goes on to
      // waitpid, so the child is reaped.
      break;
    }
  }

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return status;
}

int RunCommandCaptureTimed(const CommandLine& command, std::string& output, double& seconds) {
  const std::clock_t start = std::clock();
  const int status = RunCommandCapture(command, output);
  // POSIX clock() counts millionths of a second. Time spent blocked while the tool runs hardly
  // adds to it.
  seconds = static_cast<double>(std::clock() - start) / 1000000.0;
  return status;
}
