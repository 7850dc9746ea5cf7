/*
 * Turns the program's arguments into an Options value, prints the usage and refuses options that
 * do not fit together. Two tables drive it: the host's own options, each with a setter, and the
 * plug-ins' options, which are recognised but not interpreted. ParseOptions looks a name up in the
 * first table, then in the second, and lets the setter write into Options. CheckOptionCombination
 * compares options with each other, so it has to run after ParseOptions has seen all the
 * arguments. The usage is printed from the same tables.
 */
#include "HostOptions.h"

#include <algorithm>
#include <cstdlib>

#include "maxon/datadescriptiondefinition.h"

namespace {

// Takes the whole text as one decimal number; the command, colon and Team Render values are read
// with it too. strtol leaves end at the first character it did not use, so "12" passes, "12x"
// fails at the x and an empty text fails because end never moved. A sign is accepted, so "-5" is a
// number, and callers that need a range check it themselves.
bool ParseFrame(const char* text, long& frame) {
  char* end = nullptr;
  frame = std::strtol(text, &end, 10);
  return end != text && *end == '\0';
}

// Whole numbers separated by colons, as "1:2:4".
bool ParseColonNumbers(const char* text, std::vector<long>& numbers) {
  // Emptied first because callers go by the size afterwards. On false the list may hold the
  // numbers read before the bad one.
  numbers.clear();
  const std::string value(text);
  for (size_t start = 0;;) {
    const size_t colon = value.find(':', start);
    long number = 0;
    // For "1:2:4" the pieces are "1" (start 0, colon at 1), "2" (start 2, colon at 3) and "4"
    // (start 4, no colon, so the rest of the text). ParseFrame refuses an empty piece, so "", "1:"
    // and "1::2" fail; after a final colon start equals the length, which substr still allows.
    if (!ParseFrame(value.substr(start, colon == std::string::npos ? std::string::npos : colon - start).c_str(), number))
      return false;
    numbers.push_back(number);
    if (colon == std::string::npos) return true;
    start = colon + 1;
  }
}

// "ID" or "ID:SUB": a positive command id and, after the colon, a sub-menu entry's id (any
// 32-bit value but 0: sub-ids are also renderer hashes).
bool ParseCommand(const char* text, CommandRun& run) {
  const std::string value(text);
  const size_t colon = value.find(':');
  long id = 0;
  // Without a colon, substr(0, npos) is the whole text. The upper bound keeps the id within Int32
  // before the cast, and refusing 0 keeps kNoCommand for the entries that -answers adds.
  if (!ParseFrame(value.substr(0, colon).c_str(), id) || id <= 0 || id > 0x7fffffffL) return false;
  run.id = static_cast<Int32>(id);
  if (colon == std::string::npos) return true;
  long subid = 0;
  // All that follows the first colon has to be one number, so "12:3:4" fails at the second colon
  // and "12:" on the empty text. A negative sub-id such as "12:-7" passes; 0 is refused because it
  // means the command itself.
  if (!ParseFrame(value.substr(colon + 1).c_str(), subid) || subid == 0 || subid < -0x80000000L || subid > 0x7fffffffL)
    return false;
  run.subid = static_cast<Int32>(subid);
  return true;
}

// An option of the host: its name, its values (shown in the usage) and what they set; the
// setter answers false (with a message) for a value it cannot take.
struct OptionSpec {
  const char* name;
  // The size is the number of arguments ParseOptions requires and skips; the texts are
  // placeholders for the usage.
  std::vector<const char*> values;
  const char* help;
  // A plain function pointer, so the setters capture nothing and work through their arguments.
  // values points into argv at the first value, and ParseOptions has checked that enough arguments
  // follow. After false, options may already be partly written.
  bool (*apply)(Options& options, char** values);
};

// Returns false so that a setter or a check can print its message and refuse in one return
// statement.
bool Complain(const char* message) {
  std::fprintf(stderr, "host: %s\n", message);
  return false;
}

const std::vector<OptionSpec>& OptionTable() {
  // Built on the first call and not changed afterwards, so the pointers FindOption returns into it
  // stay valid between calls.
  static const std::vector<OptionSpec> table = {
      {"-plugins", {"DIR"}, "the folder of plug-in modules",
       [](Options& o, char** v) { o.pluginsFolder = v[0]; return true; }},
      {"-load", {"DOC"}, "load the document (JSON or the host's own format) without rendering it",
       [](Options& o, char** v) { o.document = v[0]; o.render = false; return true; }},
      {"-render", {"DOC"}, "load the document and render it",
       [](Options& o, char** v) { o.document = v[0]; o.render = true; return true; }},
      {"-command", {"ID[:SUB]"},
       "run a command on the document (repeatable, in order); ID:SUB runs the entry SUB of its sub-menu",
       [](Options& o, char** v) {
         CommandRun run;
         if (!ParseCommand(v[0], run))
           return Complain("-command needs a command id, or ID:SUB with a sub-menu entry's id");
         // Appended in argument order; an -answers that follows attaches to this last entry.
         o.commands.push_back(run);
         return true;
       }},
      {"-answers", {"FILE.json"},
       "act as the user in the windows the -command before opens, or, after no -command, on the document's elements "
       "(steps of the file)",
       [](Options& o, char** v) {
         // "-answers a -command 5 -answers b -answers c" gives three entries: a alone, command 5
         // with b, and c alone, because command 5 already has its file by then.
         if (o.commands.empty() || !o.commands.back().answers.empty())
           o.commands.push_back({kNoCommand, 0, v[0]});
         else
           o.commands.back().answers = v[0];
         return true;
       }},
      {"-save", {"OUT.json"},
       "save the document as it stands after the commands, as a JSON document (OUT.c4d: in the host's own binary "
       "format)",
       [](Options& o, char** v) { o.saveAs = v[0]; return true; }},
      {"-saveproject", {"DIR"},
       "save the document with its files into the folder, the files in its tex folder, as the host's Save Project "
       "with Assets does (after -save)",
       [](Options& o, char** v) { o.projectFolder = v[0]; return true; }},
      {"-viewport", {"DIR"},
       "save the textures the viewport draws the materials with into the folder: a node material's as "
       "MATERIAL_PARAMETER.png, the one a plug-in's material draws itself with as MATERIAL.png "
       "(after -saveproject)",
       [](Options& o, char** v) { o.viewportFolder = v[0]; return true; }},
      {"-oimage", {"OUT"}, "the image file of a render (format by suffix)",
       [](Options& o, char** v) { o.image = v[0]; return true; }},
      {"-frame", {"A", "B"}, "render the frames A to B",
       [](Options& o, char** v) {
         if (!ParseFrame(v[0], o.firstFrame) || !ParseFrame(v[1], o.lastFrame)) return Complain("-frame needs two whole numbers");
         // Set only once both numbers are read; CheckOptionCombination compares the frames only
         // when it is set.
         o.hasFrames = true;
         return true;
       }},
      {"-teamrender", {"N"}, "render the current frame as a Team Render job of N clients",
       [](Options& o, char** v) {
         // 0 is refused although it is the field's default: an ordinary render is had by leaving
         // the option out.
         if (!ParseFrame(v[0], o.teamRenderClients) || o.teamRenderClients < 1 || o.teamRenderClients > 64)
           return Complain("-teamrender needs a number of clients from 1 to 64");
         return true;
       }},
      {"-teamrenderlose", {"C:M[:N]"},
       "in the Team Render job client C drops off the network once it sent M messages (with N: back after N failed sends)",
       [](Options& o, char** v) {
         std::vector<long> numbers;
         // The size is tested before an element is read, so the order of these conditions matters.
         // M may be 0, but a given N starts at 1, which leaves 0 free to mean that no N was given.
         if (!ParseColonNumbers(v[0], numbers) || numbers.size() < 2 || numbers.size() > 3 || numbers[0] < 1 ||
             numbers[0] > 64 || numbers[1] < 0 || numbers[1] > 1000000 || (numbers.size() == 3 && (numbers[2] < 1 || numbers[2] > 1000)))
           return Complain("-teamrenderlose needs a client from 1 to 64 and a number of messages, as 1:2 (or 1:2:4 for an outage of 4 sends)");
         // "1:2" gives {1, 2, 0} and "1:2:4" gives {1, 2, 4}. The limits above keep the casts to
         // Int32 lossless.
         o.teamRenderLost = {static_cast<Int32>(numbers[0]), static_cast<Int32>(numbers[1]),
                             numbers.size() == 3 ? static_cast<Int32>(numbers[2]) : 0};
         return true;
       }},
      {"-teamrenderstop", {"C:M"}, "in the Team Render job client C's render is stopped on its machine once the server took M of its messages",
       [](Options& o, char** v) {
         std::vector<long> numbers;
         // Exactly two numbers, and unlike in -teamrenderlose the message count starts at 1, so
         // "1:0" is refused.
         if (!ParseColonNumbers(v[0], numbers) || numbers.size() != 2 || numbers[0] < 1 || numbers[0] > 64 ||
             numbers[1] < 1 || numbers[1] > 1000000)
           return Complain("-teamrenderstop needs a client from 1 to 64 and a number of messages from 1, as 1:3");
         o.teamRenderStopped = {static_cast<Int32>(numbers[0]), static_cast<Int32>(numbers[1])};
         return true;
       }},
      {"-clipboard", {"IMAGE"}, "copy the picture of the image file to the clipboard before the document loads",
       [](Options& o, char** v) { o.clipboardImage = v[0]; return true; }},
      {"-ipr", {}, "open the interactive-render window on the document and save its settled pictures (-oimage)",
       [](Options& o, char**) { o.ipr = true; return true; }},
      {"-edits", {"FILE.json"}, "the edits of the -ipr session, a picture after each; with -viewport the textures are saved again after each",
       [](Options& o, char** v) { o.edits = v[0]; return true; }},
      {"-pixelratio", {"R"},
       "the pixel ratio of the screen the windows show on (1 to 4, 2 for a high-density screen): their user areas "
       "answer it and show a picture's pixels at that many per unit",
       [](Options& o, char** v) {
         char* end = nullptr;
         const double ratio = std::strtod(v[0], &end);
         // The range is written as a negated "inside" test so that NaN, which strtod can read and
         // which fails every comparison, is refused too.
         if (end == v[0] || *end != '\0' || !(ratio >= 1.0 && ratio <= 4.0))
           return Complain("-pixelratio needs a number from 1 to 4");
         o.pixelRatio = ratio;
         return true;
       }},
      {"-language", {"ID"},
       "the language the host runs in (its language setting): en-US (the default), de-DE, fr-FR or ja-JP",
       [](Options& o, char** v) {
         // The lookup decides, not a list kept here; the names in the message and in the help are
         // plain text and have to be kept in step with it.
         if (!maxon::FindLanguage(maxon::Id(maxon::String(v[0]))))
           return Complain("-language needs a language the host ships: en-US, de-DE, fr-FR or ja-JP");
         o.language = v[0];
         return true;
       }},
      {"-view", {},
       "show the document in the editor's view: a change is redrawn there, which recalculates the document, and "
       "the windows hear of it by the document-recalculated message",
       [](Options& o, char**) { o.view = true; return true; }},
      {"-menus", {},
       "print the menus of the main window, the console and the material manager, with the commands' sub-menus and "
       "their entries' ids (for -command ID:SUB), after the commands ran",
       [](Options& o, char**) { o.menus = true; return true; }},
      {"-files", {},
       "print the files the document's elements use, as the host collects a document's assets, after the commands",
       [](Options& o, char**) { o.files = true; return true; }},
      {"-help", {}, "print this usage and end", [](Options& o, char**) { o.help = true; return true; }},
  };
  return table;
}

// An option of the plug-ins this host ships with. The plug-ins read their options themselves
// (C4DPL_COMMANDLINEARGS, GetCommandLineArgs); the host knows them to list them in the usage
// and to refuse an argument nobody reads before anything runs.
struct PluginOptionSpec {
  const char* name;
  const char* value;  // shown in the usage; null: the option takes none
  const char* help;
  bool job = false;  // the plug-in runs a job of its own from it (an export, a bake)
};

// An entry that leaves out the last field is no job. Names must differ from those in the host's
// table, which ParseOptions searches first.
constexpr PluginOptionSpec kPluginOptions[] = {
    {"-ostrelSceneExport", "ITEMS", "export the scene: ITEMS is scene=DOC;filename=OUT;format=NAME;... (\";\"-separated)", true},
    {"-take", "NAME", "the take -ostrelSceneExport exports"},
    {"-ostrelOscExport", "[ITEMS]", "export the scene as OSC (items as -ostrelSceneExport)", true},
    {"-ostrelBakeTexture", "ITEMS", "bake textures: scene=DOC;outputDir=DIR;objects=...;aovs=... (\";\"-separated)", true},
    {"-ostrelMaterialExport", "ITEMS",
     "export materials: scene=DOC;filename=OUT;format=osc|mtlx;mtlx_mode=look|material (mtlx);materials=NAME,... "
     "(osc and mtlx material);look=NAME;objects=NAME,...;relativeOff;properties=TEXT (mtlx look) (\";\"-separated)",
     true},
    {"-ostrelVersion", nullptr, "print the plug-in's and the renderer's versions"},
    {"-ostrelLogToConsole", "on|off", "renderer log lines on the console (true, false, on, off)"},
    {"-ostrelLogLevel", "N", "the renderer's log level"},
    {"-ostrelLogFile", "FILE", "the renderer's log file"},
    {"-ostrelDevice", "cpu|gpu", "the render device"},
};

const PluginOptionSpec* FindPluginOption(const std::string& arg) {
  for (const PluginOptionSpec& option : kPluginOptions)
    if (arg == option.name) return &option;
  return nullptr;
}

// Null for an unknown name. ParseOptions relies on that twice: to go on to the plug-in options,
// and to tell a plug-in option's value from the next option.
const OptionSpec* FindOption(const std::string& arg) {
  const auto& table = OptionTable();
  const auto option = std::find_if(table.begin(), table.end(), [&](const OptionSpec& o) { return arg == o.name; });
  return option == table.end() ? nullptr : &*option;
}

}  // namespace

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: host [options] [plug-in options]\n");
  for (const OptionSpec& option : OptionTable()) {
    std::string call = option.name;
    for (const char* value : option.values) call += std::string(" ") + value;
    // The call, such as "-frame A B", is padded to 28 columns; a longer one is printed whole and
    // pushes its help to the right.
    std::fprintf(out, "  %-28s %s\n", call.c_str(), option.help);
  }
  std::fprintf(out, "plug-in options (the Ostrel renderer's plug-in):\n");
  for (const PluginOptionSpec& option : kPluginOptions) {
    // The null test is needed because a null pointer must not be appended to a std::string.
    const std::string call = option.value ? std::string(option.name) + " " + option.value : std::string(option.name);
    std::fprintf(out, "  %-28s %s\n", call.c_str(), option.help);
  }
}

// Starts at 1 to pass over the program's name. It stops at the first argument it refuses and
// leaves what earlier ones set, so options is complete only after true.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const OptionSpec* option = FindOption(arg);
    if (!option) {
      const PluginOptionSpec* pluginOption = FindPluginOption(arg);
      if (!pluginOption) {
        // rfind from position 0 looks at the first character only: "-foo" is reported as an
        // option, "foo" as an argument.
        std::fprintf(stderr, "host: unknown %s \"%s\" (host -help lists the options)\n",
                     arg.rfind('-', 0) == 0 ? "option" : "argument", arg.c_str());
        return false;
      }
      // With several job options, the first one given is kept.
      if (pluginOption->job && options.pluginJob.empty()) options.pluginJob = pluginOption->name;
      // Its value is the plug-in's to judge; the next argument is taken as one unless it is
      // an option (an option string may be left out).
      if (pluginOption->value && i + 1 < argc && !FindOption(argv[i + 1]) && !FindPluginOption(argv[i + 1])) ++i;
      continue;
    }
    const int count = static_cast<int>(option->values.size());
    // "host -frame 1" has argc 3, and 1 + 2 >= 3 refuses it; "host -frame 1 5" has argc 4 and
    // passes. An option without values cannot fail here, since i is below argc.
    if (i + count >= argc) {
      std::fprintf(stderr, "host: %s needs %s\n", option->name, count == 1 ? "a value" : "more values");
      return false;
    }
    // The values are handed over as they stand, even with a leading dash, so "-frame -5 10" works.
    if (!option->apply(options, argv + i + 1)) return false;
    i += count;
  }
  return true;
}

bool CheckOptionCombination(const Options& options) {
  // A equal to B passes and means a single frame.
  if (options.hasFrames && options.lastFrame < options.firstFrame) return Complain("-frame A B needs A <= B");
  // Without -teamrender the job has 0 clients, so a client given here, at least 1, is refused.
  // With "-teamrender 2", "2:1" passes and "3:1" does not.
  if (options.teamRenderLost.client > options.teamRenderClients)
    return Complain("-teamrenderlose C:M needs -teamrender with at least C clients");
  if (options.teamRenderStopped.client > options.teamRenderClients)
    return Complain("-teamrenderstop C:M needs -teamrender with at least C clients");
  if (!options.edits.empty() && !options.ipr && options.viewportFolder.empty())
    return Complain("-edits needs -ipr or -viewport (the edits are those of an interactive-render or a viewport session)");
  return true;
}
