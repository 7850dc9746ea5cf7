// The command-line host: loads the plug-ins, starts them, renders a document when asked,
// and ends the plug-ins.
//
//   host [-plugins DIR] [-render DOC.json] [-oimage OUT] [-frame A B] [other arguments]
//
// Every argument (those of the host included) reaches the plug-ins through
// C4DPL_COMMANDLINEARGS and GetCommandLineArgs.
#include <cstdio>
#include <string>
#include <vector>

#include "c4d.h"
#include "hostapp/host.h"

namespace {

struct Options {
  std::string pluginsFolder = TAMRIK_DEFAULT_PLUGINS_DIR;
  std::string document;
  std::string image;
  bool hasFrames = false;
  long firstFrame = 0;
  long lastFrame = 0;
};

bool ParseFrame(const char* text, long& frame) {
  char* end = nullptr;
  frame = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

// False (with a message) when an option of the host misses its value.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* option) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "host: %s needs a value\n", option);
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "-plugins") {
      const char* v = value("-plugins");
      if (!v) return false;
      options.pluginsFolder = v;
    } else if (arg == "-render") {
      const char* v = value("-render");
      if (!v) return false;
      options.document = v;
    } else if (arg == "-oimage") {
      const char* v = value("-oimage");
      if (!v) return false;
      options.image = v;
    } else if (arg == "-frame") {
      if (i + 2 >= argc || !ParseFrame(argv[i + 1], options.firstFrame) || !ParseFrame(argv[i + 2], options.lastFrame)) {
        std::fprintf(stderr, "host: -frame needs two whole numbers\n");
        return false;
      }
      i += 2;
      options.hasFrames = true;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  hostapp::SetConsoleEcho(true);
  hostapp::SetVersionType(VERSIONTYPE_COMMANDLINE);
  hostapp::SetCommandLineArgs(std::vector<std::string>(argv, argv + argc));

  hostapp::PluginModules& modules = hostapp::PluginModules::Get();
  modules.LoadFolder(options.pluginsFolder);
  modules.StartAll();

  int status = 0;
  if (!options.document.empty()) {
    ApplicationOutput("host: rendering documents is not available");
    status = 1;
  }

  modules.EndAll();
  return status;
}
