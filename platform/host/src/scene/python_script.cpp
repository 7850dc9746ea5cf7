// The host's script element (type ID_PYTHONSCRIPT): message MSG_SCRIPT_EXECUTE runs the
// Python text of its String 1000 on the calling thread, in the system's python3, with a
// host module "c4d" that offers the world preferences (GetWorldContainerInstance, with
// sub-containers and String entries). What the script stores there reaches the live world
// preferences when it has ended; what it prints (tracebacks included) goes to the console.
// The snapshot and the update hold the world-preferences lock, as the host's own changes of
// them do; what the caller changes through a live container pointer it serialises itself.
// Only a script that asks for the world preferences (names GetWorldContainerInstance) reads
// them: a script that never does, run on another thread, leaves them alone.
// Tests may run a function in place of python3 (hosttest::SetPythonRunner).
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_general.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_scripts.h"
#include "host_python.h"
#include "host_testing_scripts.h"
#include "python_script_internal.h"
#include "elements/registry_internal.h"
#include "host_types_internal.h"
#include "elements/libraries_internal.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The host module given to scripts.
constexpr const char* kHostModule = R"PY(# The host module of the headless host: the world preferences.
import atexit
import json
import os

_world = None
_updates = []


class BaseContainer(object):
    def __init__(self, id=0, _path=None, _entries=None):
        self._id = id
        self._path = _path
        self._entries = {} if _entries is None else _entries

    def GetId(self):
        return self._id

    def GetContainerInstance(self, id):
        entry = self._entries.get(str(id))
        if not isinstance(entry, dict):
            return None
        return BaseContainer(id, None if self._path is None else self._path + [id], entry)

    def GetString(self, id, preset=""):
        entry = self._entries.get(str(id))
        return entry if isinstance(entry, str) else preset

    def SetString(self, id, value):
        self._entries[str(id)] = str(value)
        if self._path is not None:
            _updates.append({"path": self._path, "id": id, "string": str(value)})

    def SetContainer(self, id, value):
        self._entries[str(id)] = {}
        if self._path is not None:
            _updates.append({"path": self._path, "id": id, "container": True})
        target = self.GetContainerInstance(id)
        for key, entry in value._entries.items():
            if isinstance(entry, str):
                target.SetString(int(key), entry)

    def InsData(self, id, value):
        if isinstance(value, BaseContainer):
            self.SetContainer(id, value)
        else:
            self.SetString(id, value)


def GetWorldContainerInstance():
    global _world
    if _world is None:
        snapshot = os.environ.get("HOST_WORLD_SNAPSHOT")
        if not snapshot:
            return None
        with open(snapshot) as file:
            _world = json.load(file)
    return BaseContainer(0, [], _world)


@atexit.register
def _store():
    if _updates:
        with open(os.environ["HOST_WORLD_UPDATES"], "w") as file:
            json.dump(_updates, file)
)PY";

std::mutex g_runnerMutex;
std::function<void(const std::string&)> g_runner;

// The python processes of scripts now running. As the host ends it stops them and runs no
// more: a script waiting on the network (the plug-ins' release check) would hold up its end.
struct RunningScripts {
  std::mutex mutex;
  std::set<pid_t> processes;
  bool ending = false;
};

RunningScripts& Running() {
  static RunningScripts running;
  return running;
}

nlohmann::json Snapshot(const BaseContainer& bc) {
  nlohmann::json entries = nlohmann::json::object();
  for (Int i = 0; i < bc.GetCount(); ++i) {
    const Int32 id = bc.GetIndexId(i);
    const GeData* data = bc.GetIndexData(i);
    if (!data) continue;
    if (data->GetType() == DA_CONTAINER)
      entries[std::to_string(id)] = Snapshot(*data->GetContainer());
    else if (data->GetType() == DA_STRING)
      entries[std::to_string(id)] = data->GetString().GetUtf8();
  }
  return entries;
}

void ApplyUpdates(const std::string& text) {
  const nlohmann::json updates = nlohmann::json::parse(text, nullptr, false);
  if (!updates.is_array()) return;
  const std::lock_guard lock(host_world::PreferencesMutex());
  for (const nlohmann::json& update : updates) {
    if (!update.is_object() || !update.contains("path") || !update["path"].is_array() || !update.contains("id") ||
        !update["id"].is_number_integer())
      continue;
    BaseContainer* target = GetWorldContainerInstance();
    for (const nlohmann::json& step : update["path"]) {
      if (!target || !step.is_number_integer()) {
        target = nullptr;
        break;
      }
      target = target->GetContainerInstance(step.get<Int32>());
    }
    if (!target) continue;
    const Int32 id = update["id"].get<Int32>();
    if (update.contains("string") && update["string"].is_string())
      target->SetString(id, String(update["string"].get<std::string>()));
    else if (update.contains("container") && !target->GetContainerInstance(id))
      target->SetContainer(id, BaseContainer());
  }
}

void WriteConsole(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) ApplicationOutput("@", line);
}

// The interpreter: the one the build found, or python3 from the PATH where that one is gone.
const char* PythonProgram() {
  static const bool built = access(HOST_PYTHON_EXECUTABLE, X_OK) == 0;
  return built ? HOST_PYTHON_EXECUTABLE : "python3";
}

// Runs the script in python3; false when python3 could not be started.
bool RunPython(const std::string& script) {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error) / ("host_python_" + std::to_string(getpid()) + "_" +
                                                            std::to_string(reinterpret_cast<std::uintptr_t>(&script)));
  fs::create_directories(folder, error);
  const fs::path scriptFile = folder / "script.py";
  const fs::path snapshotFile = folder / "world.json";
  const fs::path updatesFile = folder / "updates.json";
  std::ofstream(folder / "c4d.py") << kHostModule;
  std::ofstream(scriptFile) << script;
  std::vector<std::string> variables = {"PYTHONPATH=" + folder.string(), "HOST_WORLD_UPDATES=" + updatesFile.string(),
                                        "PYTHONDONTWRITEBYTECODE=1"};
  if (script.find("GetWorldContainerInstance") != std::string::npos) {
    const std::lock_guard lock(host_world::PreferencesMutex());
    const BaseContainer* world = GetWorldContainerInstance();
    std::ofstream(snapshotFile) << (world ? Snapshot(*world) : nlohmann::json::object()).dump();
    variables.push_back("HOST_WORLD_SNAPSHOT=" + snapshotFile.string());
  }
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("PYTHONPATH=", 0) != 0) variables.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& text : variables) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = PythonProgram();
  std::string path = scriptFile.string();
  char* argv[] = {program.data(), path.data(), nullptr};

  int pipeFds[2];
  bool started = false;
  std::string output;
  if (pipe2(pipeFds, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t pid = 0;
    bool refused = false;
    {
      RunningScripts& running = Running();
      const std::lock_guard lock(running.mutex);
      refused = running.ending;
      if (!refused) started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, envp.data()) == 0;
      if (started) running.processes.insert(pid);
    }
    if (refused) output = "host: the script is not run: the host is ending\n";
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (started) {
      char chunk[4096];
      for (;;) {
        const ssize_t count = read(pipeFds[0], chunk, sizeof chunk);
        if (count > 0)
          output.append(chunk, static_cast<size_t>(count));
        else if (count == 0 || errno != EINTR)
          break;
      }
      // Waited for without reaping first: the ended process keeps its id until it is taken
      // out of the running ones, so a stop never signals an id the system gave out again.
      siginfo_t ended{};
      while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
      }
      {
        RunningScripts& running = Running();
        const std::lock_guard lock(running.mutex);
        running.processes.erase(pid);
      }
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    close(pipeFds[0]);
  }
  WriteConsole(output);
  std::ifstream updates(updatesFile);
  if (updates) {
    std::stringstream text;
    text << updates.rdbuf();
    ApplyUpdates(text.str());
  }
  fs::remove_all(folder, error);
  if (!started && output.empty()) ApplicationOutput("host: python3 could not be started");
  return started;
}

class PythonScriptData : public NodeData {
 public:
  static NodeData* Alloc() { return NewObjClear<PythonScriptData>(); }
  Bool Message(GeListNode* node, Int32 type, void*) override {
    if (type != MSG_SCRIPT_EXECUTE) return true;
    const std::string script = static_cast<BaseList2D*>(node)->GetDataInstance()->GetString(PYTHONSCRIPT_TEXT).GetUtf8();
    std::function<void(const std::string&)> runner;
    {
      const std::lock_guard lock(g_runnerMutex);
      runner = g_runner;
    }
    if (runner) {
      runner(script);
      return true;
    }
    return RunPython(script);
  }
};

}  // namespace

namespace host_registry {

void RegisterHostScriptTypes() {
  PluginRegistration script;
  script.id = ID_PYTHONSCRIPT;
  script.type = PLUGINTYPE_HOSTELEMENT;
  script.name = String("Python Script");
  script.elementClass = HostElementClass::Plain;
  script.allocator = &PythonScriptData::Alloc;
  RegisterHostType(std::move(script));
}

}  // namespace host_registry

namespace host_python {

void StopRunningScripts() {
  RunningScripts& running = Running();
  const std::lock_guard lock(running.mutex);
  running.ending = true;
  for (const pid_t pid : running.processes) kill(pid, SIGKILL);
}

void AllowScripts() {
  RunningScripts& running = Running();
  const std::lock_guard lock(running.mutex);
  running.ending = false;
}

}  // namespace host_python

namespace hosttest {

void SetPythonRunner(std::function<void(const std::string& script)> runner) {
  const std::lock_guard lock(g_runnerMutex);
  g_runner = std::move(runner);
}

void StopRunningScripts() { host_python::StopRunningScripts(); }
void AllowScripts() { host_python::AllowScripts(); }

}  // namespace hosttest
