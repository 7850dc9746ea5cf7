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
#include <filesystem>
#include <system_error>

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
    if (folder.back() == '/') folder.pop_back();
    return folder;
  }
  return "/tmp";
}

std::string MakeTempFileName(const char* extension) {
  std::string suffix;
  if (extension) {
    if (std::strchr(extension, '/')) return {};
    suffix = std::string(".") + extension;
  }
  std::string pattern = GetTempFolder() + "/tamrik_XXXXXX" + suffix;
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

bool WriteFileReplacing(const std::string& target, const std::string& content) {
  if (target.empty() || target.back() == '/') return false;
  // A symbolic link stays a link: the file it points at is the one replaced.
  std::string path = target;
  struct stat link {};
  if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    if (!error) path = resolved.string();
  }
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp makes the file private (0600); the new file keeps the mode of the one it replaces,
  // or gets that of a plain new file.
  struct stat existing {};
  const mode_t mode = stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  bool written = fchmod(fd, mode) == 0;
  for (std::size_t done = 0; written && done < content.size();) {
    const ssize_t count = write(fd, content.data() + done, content.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) written = false;
    else done += static_cast<std::size_t>(count);
  }
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.data(), path.c_str()) != 0) {
    unlink(temporary.data());
    return false;
  }
  return true;
}

std::string CommandLineToText(const CommandLine& command) {
  std::string text;
  for (const std::string& argument : command) {
    if (!text.empty()) text += ' ';
    const bool quote = argument.empty() || argument.find_first_of(" \t\"'") != std::string::npos;
    text += quote ? "\"" + argument + "\"" : argument;
  }
  return text;
}

namespace {

std::size_t CommandLength(const CommandLine& command) {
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

int RunCommandCapture(const CommandLine& command, std::string& output) {
  if (command.empty() || command.front().empty()) return 0;
  if (CommandLength(command) > kMaxCommandLength) return -1;

  int fds[2];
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
  writeEnd.Reset();

  char chunk[4096];
  for (;;) {
    const ssize_t count = read(readEnd.Get(), chunk, sizeof chunk);
    if (count > 0) {
      output.append(chunk, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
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
  seconds = static_cast<double>(std::clock() - start) / 1000000.0;
  return status;
}
