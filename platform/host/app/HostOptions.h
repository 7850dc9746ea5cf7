// The `host` program's command line: its options, their values and the checks that refuse a
// run before anything loads. Every argument is outside input: a value an option cannot take
// is named on the diagnostic output and the run is refused.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "c4d_types.h"
#include "hostapp/teamrender.h"

// A command of the command line, the entry of its sub-menu it runs (0: the command itself)
// and the answers file that drives its windows (empty: none). An answers file before any
// command (or after one that has its own) stands alone: its steps act on the document's
// elements and on the windows they open.
constexpr Int32 kNoCommand = 0;
struct CommandRun {
  Int32 id = 0;
  Int32 subid = 0;
  std::string answers;
};

struct Options {
  std::string pluginsFolder;  // empty: the folder the program was built with
  std::string document;
  bool render = false;  // -render: the document is rendered; -load: only loaded
  std::string saveAs;
  std::string projectFolder;
  std::string viewportFolder;  // -viewport: the materials' viewport textures are saved there
  bool help = false;
  std::string image;
  bool hasFrames = false;
  long firstFrame = 0;
  long lastFrame = 0;
  long teamRenderClients = 0;  // 0: an ordinary render
  hostapp::TeamRenderLostClient teamRenderLost;  // -teamrenderlose: a client that drops off
  hostapp::TeamRenderStoppedClient teamRenderStopped;  // -teamrenderstop: a client whose render is stopped
  std::vector<CommandRun> commands;
  bool menus = false;  // -menus: the menus are printed after the commands
  bool files = false;  // -files: the files the document uses are printed after the commands
  bool ipr = false;  // -ipr: an interactive-render session on the document
  bool view = false;  // -view: the document is shown in the editor's view
  double pixelRatio = 1.0;  // -pixelratio: the screen's pixel ratio
  std::string language = "en-US";  // -language: the host's language setting
  std::string edits;
  std::string clipboardImage;  // -clipboard: a picture the user copied before the run
  std::string pluginJob;  // the first option of a plug-in's job (-ostrelSceneExport, ...); empty: none
};

// False (with a message) when an argument is no option of the host or of its plug-ins, or
// an option of the host misses a value or cannot take it.
bool ParseOptions(int argc, char** argv, Options& options);
// False (with a message) when options given together do not fit: frames in the wrong order,
// a Team Render client beyond the job's clients, edits without an interactive render or a viewport.
bool CheckOptionCombination(const Options& options);
void PrintUsage(std::FILE* out);
