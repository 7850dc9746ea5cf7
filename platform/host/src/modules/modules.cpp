// Loading plug-in modules and driving their life cycle through their entry points.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "elements/registry_internal.h"
#include "c4d_basedocument.h"
#include "c4d_general.h"
#include "host_testing_app.h"
#include "host_testing_nodes.h"
#include "hostapp/command_line.h"
#include "hostapp/host.h"
#include "scene/python_script_internal.h"
#include "maxon/application.h"
#include "maxon/datadescriptiondatabase.h"

namespace fs = std::filesystem;

namespace {

// Whether a plug-in took the command line at the last start (StartAll, on the main thread).
bool commandLineTaken = false;

struct DeclaredModules {
  std::mutex mutex;
  std::vector<std::string> ids;
  std::map<std::string, std::string> folders;  // a module's id -> the folder it was loaded from
};

DeclaredModules& TheDeclaredModules() {
  static DeclaredModules modules;
  return modules;
}

Int32 Call(const hostapp::PluginModule& module, Int32 action, void* p1 = nullptr, void* p2 = nullptr,
           void* p3 = nullptr) {
  // Plug-ins registered during the call remember the file of the module that made them.
  const std::string previous = host_registry::SetRegisteringModuleFile(module.file);
  const Int32 result = module.entry(action, p1, p2, p3);
  host_registry::SetRegisteringModuleFile(previous);
  return result;
}

Int32 SendMessageTo(const hostapp::PluginModule& module, Int32 id, void* data) {
  return Call(module, C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), data);
}

// Owns the byte and UTF-16 copies of the program's arguments handed to the plug-ins with
// C4DPL_COMMANDLINEARGS; the plug-ins may blank entries in place.
class CommandLineRecord {
 public:
  explicit CommandLineRecord(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
      bytes_.emplace_back(arg.begin(), arg.end());
      bytes_.back().push_back('\0');
      wide_.push_back(Utf8ToUtf16(arg));
    }
    for (auto& b : bytes_) bytePointers_.push_back(b.data());
    for (auto& w : wide_) widePointers_.push_back(w.data());
    record_.argc = static_cast<Int32>(bytePointers_.size());
    record_.argv = bytePointers_.data();
    record_.wargc = static_cast<Int32>(widePointers_.size());
    record_.wargv = widePointers_.data();
  }
  C4DPL_CommandLineArgs* Get() { return &record_; }

 private:
  static std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      char32_t cp = c;
      std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      if (i + extra >= text.size() && extra > 0) {  // cut-off sequence at the end
        out.push_back(u'\uFFFD');
        break;
      }
      if (extra) cp = c & (0x3F >> extra);
      for (std::size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      i += extra + 1;
      if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(cp));
      }
    }
    out.push_back(u'\0');
    return out;
  }

  std::vector<std::vector<char>> bytes_;
  std::vector<std::u16string> wide_;
  std::vector<char*> bytePointers_;
  std::vector<char16_t*> widePointers_;
  C4DPL_CommandLineArgs record_;
};

}  // namespace

ModuleDeclaration::ModuleDeclaration(const char* moduleId) : id(moduleId) {
  DeclaredModules& modules = TheDeclaredModules();
  const std::lock_guard lock(modules.mutex);
  const std::string text = moduleId ? moduleId : "";
  if (std::find(modules.ids.begin(), modules.ids.end(), text) == modules.ids.end()) modules.ids.push_back(text);
}

Int32 GetDeclaredModuleCount() {
  DeclaredModules& modules = TheDeclaredModules();
  const std::lock_guard lock(modules.mutex);
  return static_cast<Int32>(modules.ids.size());
}

const char* GetDeclaredModuleId(Int32 index) {
  DeclaredModules& modules = TheDeclaredModules();
  const std::lock_guard lock(modules.mutex);
  if (index < 0 || index >= static_cast<Int32>(modules.ids.size())) return nullptr;
  return modules.ids[static_cast<std::size_t>(index)].c_str();
}

void NoteModuleFolder(const char* previous, const char* folder) {
  DeclaredModules& modules = TheDeclaredModules();
  const std::lock_guard lock(modules.mutex);
  const std::string from = previous ? previous : "", to = folder ? folder : "";
  for (auto& [id, at] : modules.folders)
    if (at == from) at = to;
  for (const std::string& id : modules.ids) modules.folders.emplace(id, to);
}

namespace maxon {
Result<Url> Application::PrivateGetUrl(int kind, const Id& moduleId) {
  if (kind != APPLICATION_URL_MODULE_RESOURCES)
    return Error(String("The application keeps no URL of kind " + std::to_string(kind) + "."));
  DeclaredModules& modules = TheDeclaredModules();
  const std::lock_guard lock(modules.mutex);
  const auto found = modules.folders.find(moduleId.ToString().GetUtf8());
  if (found == modules.folders.end() || found->second.empty())
    return Error(String("No module " + moduleId.ToString().GetUtf8() + " was initialised."));
  return Url(String(found->second)).Append(String("res"));
}
}  // namespace maxon

namespace {
using PluginMessageListener = std::function<void(Int32, void*)>;
std::mutex listenerMutex;
std::shared_ptr<const PluginMessageListener> pluginMessageListener;
}  // namespace

namespace hosttest {
void SetPluginMessageListener(std::function<void(Int32, void*)> listener) {
  const std::lock_guard lock(listenerMutex);
  pluginMessageListener = listener ? std::make_shared<const PluginMessageListener>(std::move(listener)) : nullptr;
}
}  // namespace hosttest

Bool GePluginMessage(Int32 id, void* data) {
  std::shared_ptr<const PluginMessageListener> listener;
  {
    const std::lock_guard lock(listenerMutex);
    listener = pluginMessageListener;
  }
  if (listener) (*listener)(id, data);
  return hostapp::PluginModules::Get().Broadcast(id, data);
}

namespace hostapp {

PluginModules& PluginModules::Get() {
  static PluginModules modules;
  return modules;
}

int PluginModules::LoadFolder(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    ApplicationOutput("host: plug-in folder \"@\" does not exist", folder);
    return 0;
  }
  auto moduleFilesIn = [](const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.is_regular_file(ec) && entry.path().extension() == ".so") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  };
  std::vector<fs::path> files = moduleFilesIn(folder);
  std::vector<fs::path> subfolders;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_directory(error)) subfolders.push_back(entry.path());
  std::sort(subfolders.begin(), subfolders.end());
  for (const auto& sub : subfolders)
    for (auto& file : moduleFilesIn(sub)) files.push_back(std::move(file));
  // A folder of anything else once went on to fail on the first element a plug-in registers
  // ("unknown video post type"): the folders searched are named instead.
  if (files.empty()) {
    std::string searched = "\"" + folder + "\"";
    if (subfolders.empty()) searched += ", which holds no folders";
    for (std::size_t i = 0; i < subfolders.size(); ++i)
      searched += (i == 0 ? " and its folders \"" : ", \"") + subfolders[i].filename().string() + "\"";
    ApplicationOutput("host: no plug-in module in \"@\" (no *.so file in @)", folder, searched);
    return 0;
  }

  int loaded = 0;
  for (const auto& file : files)
    if (LoadFile(file.string())) ++loaded;
  return loaded;
}

bool PluginModules::LoadFile(const std::string& file) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    ApplicationOutput("host: cannot load plug-in module \"@\": @", file, why ? why : "unknown error");
    return false;
  }
  auto entry = reinterpret_cast<C4DMainFunction>(dlsym(handle, "c4d_main"));
  if (!entry) {
    ApplicationOutput("host: \"@\" is not a plug-in module (no entry point c4d_main)", file);
    dlclose(handle);
    return false;
  }
  PluginModule module;
  module.file = file;
  module.folder = fs::path(file).parent_path().string();
  module.entry = entry;
  module.handle = handle;
  if (!Initialise(module)) {
    Unload(module);
    return false;
  }
  module.active = true;
  modules_.push_back(std::move(module));
  return true;
}

bool PluginModules::Add(const std::string& name, const std::string& folder, C4DMainFunction entry) {
  if (!entry) return false;
  PluginModule module;
  module.file = name;
  module.folder = folder;
  module.entry = entry;
  if (!Initialise(module)) return false;
  module.active = true;
  modules_.push_back(std::move(module));
  return true;
}

bool PluginModules::Initialise(PluginModule& module) {
  const Int32 version = GetC4DVersion();
  const Int32 result = Call(module, C4DPL_INIT_SYS, const_cast<char*>(module.folder.c_str()), nullptr,
                            const_cast<Int32*>(&version));
  if (result == C4DPL_ERROR_VERSION) {
    ApplicationOutput("host: plug-in module \"@\" refuses host version @", module.file, version);
    return false;
  }
  if (result != 1) {
    ApplicationOutput("host: plug-in module \"@\" failed to initialise (@)", module.file, result);
    return false;
  }
  return true;
}

void PluginModules::Unload(PluginModule& module) {
  if (module.handle) dlclose(module.handle);
  module.handle = nullptr;
}

void PluginModules::StartAll() {
  host_python::AllowScripts();
  for (PluginModule& module : modules_) SendMessageTo(module, C4DPL_INIT_SYS_MSG, nullptr);
  // The modules' own initialisations run before their plug-ins start.
  host_testing::RunModuleInitializations();

  // Modules receive plug-in messages from their system initialisation on, so a message
  // sent while plug-ins start reaches the ones that start later as well.
  for (PluginModule& module : modules_) {
    if (!module.active) continue;
    if (Call(module, C4DPL_INIT) == 1) continue;
    ApplicationOutput("host: plug-in module \"@\" failed to start", module.file);
    module.active = false;
    Call(module, C4DPL_END);  // stays mapped: its start may have registered objects
  }
  std::erase_if(modules_, [](const PluginModule& module) { return !module.active; });

  Broadcast(C4DPL_STARTACTIVITY, nullptr);
  Broadcast(C4DPL_BUILDMENU, nullptr);
  Broadcast(C4DPL_DEFAULTSHORTCUTS, nullptr);
  CommandLineRecord args(CommandLineArgs());
  commandLineTaken = Broadcast(C4DPL_COMMANDLINEARGS, args.Get());
}

bool CommandLineTakenByPlugin() { return commandLineTaken; }

void PluginModules::EndAll() {
  // The host ends: scripts still running (a check waiting on the network) stop now, so no
  // plug-in waits for them at its end.
  host_python::StopRunningScripts();
  Broadcast(C4DPL_ENDACTIVITY, nullptr);
  Broadcast(C4DPL_SHUTDOWNTHREADS, nullptr);
  // Documents close before the plug-ins whose elements they hold end.
  while (BaseDocument* doc = GetFirstDocument()) KillDocument(doc);
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
    it->active = false;
    Call(*it, C4DPL_END);
  }
  // What the user changed in the description databases is written before their modules go.
  if (maxon::Result<void> written = maxon::DataDescriptionDefinitionDatabaseInterface::WriteUserChangedDataBases();
      !written)
    ApplicationOutput("host: description databases not written: @", written.GetError().GetMessage().GetUtf8().c_str());
  host_testing::FreeModuleInitializations();
  // The libraries stay mapped: the registry owns objects of the plug-ins' classes (commands,
  // message handlers, ...) until the host itself ends.
  modules_.clear();
}

bool PluginModules::Broadcast(int id, void* data) {
  bool handled = false;
  // Handlers may send messages themselves; iterate over a copy of the entries.
  const std::vector<C4DMainFunction> entries = [&] {
    std::vector<C4DMainFunction> list;
    for (const PluginModule& module : modules_)
      if (module.active) list.push_back(module.entry);
    return list;
  }();
  for (C4DMainFunction entry : entries)
    if (entry(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), data, nullptr) == 1)
      handled = true;
  return handled;
}

}  // namespace hostapp
