#include "support/ProgramRun.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace testsupport {

namespace {

std::string VariableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the changes: a changed or dropped variable leaves out its
// old entry.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool changed = false;
    for (const std::string& change : changes) changed |= VariableName(change) == VariableName(text);
    if (!changed) entries.push_back(text);
  }
  for (const std::string& change : changes)
    if (change.find('=') != std::string::npos) entries.push_back(change);
  return entries;
}

// A program under test never reaches past this machine: the plug-in's release check, which
// every render-settings description may start, goes through a proxy on a closed loopback port
// and fails at once, unless the test names a proxy of its own (its own release service).
std::vector<std::string> WithLoopbackProxy(std::vector<std::string> changes) {
  bool ownProxy = false;
  for (const std::string& change : changes) {
    const std::string name = VariableName(change);
    ownProxy |= name == "https_proxy" || name == "HTTPS_PROXY";
  }
  if (!ownProxy)
    changes.insert(changes.end(), {"https_proxy=http://127.0.0.1:9", "HTTPS_PROXY=http://127.0.0.1:9",
                                   "http_proxy=http://127.0.0.1:9", "no_proxy", "NO_PROXY"});
  return changes;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The temporary folder this process started with; a test that points TMPDIR elsewhere for a
// while (ScopedEnvironment) has chosen its runs' folder itself.
const std::string kStartingTemporaryFolder = Variable("TMPDIR");

// A run's own temporary folder, and so the host's own folder root below it (its preferences,
// which every run writes as it ends, its libraries and databases): runs of one test program
// never read what another left there. Made unless the run or the test names a TMPDIR of its
// own, and removed after the run.
class OwnTemporaryFolder {
 public:
  explicit OwnTemporaryFolder(std::vector<std::string>& changes) {
    for (const std::string& change : changes)
      if (VariableName(change) == "TMPDIR") return;
    if (Variable("TMPDIR") != kStartingTemporaryFolder) return;
    static std::atomic<unsigned> runs{0};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error) /
                                         ("run_" + std::to_string(::getpid()) + "_" + std::to_string(runs++));
    if (error || !std::filesystem::create_directories(folder, error)) return;
    folder_ = folder;
    changes.push_back("TMPDIR=" + folder_.string());
  }
  ~OwnTemporaryFolder() {
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }
  OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
  OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

 private:
  std::filesystem::path folder_;
};

// The host's folders (its preferences among them) lie below the run's temporary folder, never
// in the user's own configuration folder: "TAMRIK_HOST_FOLDER=<its TMPDIR>/tamrik-host", unless
// the run names a folder of its own.
void WithHostFolder(std::vector<std::string>& changes) {
  std::string temporary = Variable("TMPDIR");
  for (const std::string& change : changes) {
    if (VariableName(change) == "TAMRIK_HOST_FOLDER") return;
    if (VariableName(change) == "TMPDIR" && change.size() > 7) temporary = change.substr(7);
  }
  if (temporary.empty()) {
    std::error_code error;
    temporary = std::filesystem::temp_directory_path(error).string();
  }
  changes.push_back("TAMRIK_HOST_FOLDER=" + (std::filesystem::path(temporary) / "tamrik-host").string());
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const std::vector<std::string>& environment) {
  ProgramRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> changes = WithLoopbackProxy(environment);
  const OwnTemporaryFolder temporary(changes);
  WithHostFolder(changes);
  std::vector<std::string> envText = ChangedEnvironment(changes);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string output;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    if (end == std::string::npos) {
      run.lines.push_back(output.substr(start));
      break;
    }
    run.lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return run;
}

ProgramRun RunHost(const std::vector<std::string>& args, const std::string& folder,
                   const std::vector<std::string>& environment) {
  return RunProgram(TAMRIK_HOST_EXE, args, folder, environment);
}

}  // namespace testsupport
