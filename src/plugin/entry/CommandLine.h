// Options of the host's command-line renderer: the option map of the command-line message,
// the batch job it asks for, the renderer options blanked out of the host's arguments, and
// the renderer overrides read at start of activity.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d.h"
#include "plugin/render/CommandLineOverrides.h"

// Option (with its leading "-") → value (the following argument unless that begins with
// "-", else empty).
using CommandLineOptionMap = std::unordered_map<std::string, std::string>;

// Fills map from the wide arguments first (a later occurrence wins), then adds the options
// that only the byte arguments carry (their first occurrence wins). Null entries are
// skipped.
void ParseCommandLineArgs(const C4DPL_CommandLineArgs& args, CommandLineOptionMap& map);

// A batch job asked for on the command line, with its ";"-separated key=value options.
struct CommandLineJob {
  enum class Kind { None, SceneExport, TextureBake, MaterialExport };
  Kind kind = Kind::None;
  std::string options;
};

// The first job the options ask for (scene export, OSC export, texture bake, material
// export, in this order of precedence); Kind::None when there is none. A "-take" name is
// added to a scene export that names no take, unless it holds ';' or a quote, which would
// change the job's option string: such a name is refused with a warning.
CommandLineJob ChooseCommandLineJob(const CommandLineOptionMap& map);

// Blanks the renderer's own options and their values in the byte arguments, so that the
// host does not read them as its own.
void BlankRendererOptions(C4DPL_CommandLineArgs& args);

// The command-line message. When the options ask for a job, the arguments stay as they are
// and the job is handed on: a scene export, material export or texture bake job runs and the
// answer is true, whether or not the job could do its work (it says so on the console).
// Without a job the renderer options are blanked and the answer is false. A null record
// changes nothing.
bool HandleCommandLineMessage(C4DPL_CommandLineArgs* args);

// Applies the argument texts (surrounding double quotes already removed) to overrides and
// prints the version lines when asked. Values that are not accepted change nothing and
// are reported with a warning.
void ApplyCommandLineOverrides(const std::vector<std::string>& texts, CommandLineOverrides& overrides);

// Reads the host's arguments (GetCommandLineArgs) into the process-wide overrides.
void ReadCommandLineOverrides();
