/*
 * Turns the host's command line into a batch job or into renderer overrides.
 * HandleCommandLineMessage gathers the arguments in an option map, picks at most one job from it
 * and runs that job; without a job it blanks the renderer options in place.
 * ReadCommandLineOverrides is a separate path that fetches the arguments itself, strips quotes and
 * lets ApplyCommandLineOverrides walk them in order.
 */
#include "plugin/entry/CommandLine.h"

#include <cctype>
#include <charconv>

#include "ox/devices.h"
#include "plugin/bake/TextureBakeFromOptions.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/export/OstrelMaterialExportCommand.h"
#include "plugin/export/SceneExportFromOptions.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The renderer options that the host must not read: they take a value.
constexpr const char* kRendererOptions[] = {"-ostrelLogToConsole", "-ostrelLogLevel", "-ostrelLogFile",
                                            "-ostrelDevice"};

// A UTF-16 argument as UTF-8, through the host's own decoding.
std::string WideToUtf8(const char16_t* text) { return StringToStdString(String(text)); }

bool IsOptionArgument(const char* text) { return text && text[0] == '-'; }
bool IsOptionArgument(const char16_t* text) { return text && text[0] == u'-'; }

// The leading character alone decides, so a negative number such as "-1" counts as an option,
// while an empty text counts as a value.
template <typename Char>
bool IsValueArgument(const Char* text) {
  return text && !IsOptionArgument(text);
}

// The match is exact and case-sensitive. The text must not be null, since a string_view is built
// from it.
bool IsRendererOption(const char* text) {
  for (const char* option : kRendererOptions)
    if (std::string_view(text) == option) return true;
  return false;
}

// A take name that would add or break items of the job's ";"-separated option string.
bool IsSafeTakeName(const std::string& take) { return take.find_first_of(";\"'") == std::string::npos; }

std::string SceneExportOptions(const std::string& value, const CommandLineOptionMap& map) {
  std::vector<std::string> items;
  SplitByChar(value.c_str(), ';', items);
  // A take named in the export's own options wins over -take. Otherwise "a=1" with -take Main
  // becomes "a=1;take=Main".
  for (const std::string& item : items)
    if (StartsWith(item.c_str(), "take=", true)) return value;
  const auto take = map.find("-take");
  if (take == map.end() || take->second.empty()) return value;
  if (!IsSafeTakeName(take->second)) {
    LogWarning("The take name of -take holds ';' or a quote and is ignored: %s", take->second.c_str());
    return value;
  }
  return value + ";take=" + take->second;
}

// Reads a whole number the way the standard string-to-int conversion does (leading white
// space and a sign, reading stops at the first non-digit), but fails instead of throwing.
bool ParseLogLevel(const std::string& text, Int32& level) {
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  // from_chars reads a minus sign but not a plus sign or leading white space, so those are passed
  // over by hand. " +3x" gives 3.
  if (start < text.size() && text[start] == '+') ++start;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  Int32 value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Covers texts without digits and numbers too large for Int32. The caller's level is written
  // only after this check, so it keeps its old value on failure.
  if (error != std::errc() || end == first) return false;
  level = value;
  return true;
}

void RunCommandLineJob(const CommandLineJob& job) {
  switch (job.kind) {
    case CommandLineJob::Kind::SceneExport: RunSceneExportFromOptions(job.options.c_str()); break;
    case CommandLineJob::Kind::TextureBake: RunTextureBakeFromOptions(job.options.c_str()); break;
    case CommandLineJob::Kind::MaterialExport: RunMaterialExportFromOptions(job.options.c_str()); break;
    case CommandLineJob::Kind::None: break;
  }
}

}  // namespace

void ParseCommandLineArgs(const C4DPL_CommandLineArgs& args, CommandLineOptionMap& map) {
  if (args.wargv) {
    for (Int32 i = 0; i < args.wargc; ++i) {
      const char16_t* arg = args.wargv[i];
      if (!IsOptionArgument(arg)) continue;
      const char16_t* next = i + 1 < args.wargc ? args.wargv[i + 1] : nullptr;
      // The value is not skipped: the next round looks at it and passes over it because it has no
      // leading "-".
      map[WideToUtf8(arg)] = IsValueArgument(next) ? WideToUtf8(next) : std::string();
    }
  }
  if (args.argv) {
    for (Int32 j = 0; j < args.argc; ++j) {
      const char* arg = args.argv[j];
      if (!IsOptionArgument(arg)) continue;
      const char* next = j + 1 < args.argc ? args.argv[j + 1] : nullptr;
      // try_emplace never replaces an entry, so values decoded from the wide arguments stay. For
      // "-take A -take B" the wide loop ends with B, whereas the byte loop alone would keep A.
      map.try_emplace(arg, IsValueArgument(next) ? next : "");
    }
  }
}

CommandLineJob ChooseCommandLineJob(const CommandLineOptionMap& map) {
  using Kind = CommandLineJob::Kind;
  // Presence of the key is enough, even with an empty value. The order of these tests is the order
  // of precedence, and later job options are not looked at once one matches.
  if (const auto it = map.find("-ostrelSceneExport"); it != map.end())
    return {Kind::SceneExport, SceneExportOptions(it->second, map)};
  if (const auto it = map.find("-ostrelOscExport"); it != map.end())
    return {Kind::SceneExport, it->second.empty() ? "format=OSC" : it->second + ";format=OSC"};
  if (const auto it = map.find("-ostrelBakeTexture"); it != map.end()) return {Kind::TextureBake, it->second};
  if (const auto it = map.find("-ostrelMaterialExport"); it != map.end())
    return {Kind::MaterialExport, it->second};
  return {};
}

void BlankRendererOptions(C4DPL_CommandLineArgs& args) {
  if (!args.argv) return;
  Int32 i = 0;
  while (i < args.argc) {
    char* arg = args.argv[i];
    if (arg && arg[0] && IsRendererOption(arg)) {
      // Writing the terminator empties the host's string in place; argc and the pointers stay, so
      // the positions of the other arguments do not shift.
      arg[0] = '\0';
      char* value = i + 1 < args.argc ? args.argv[i + 1] : nullptr;
      // A text that begins with "-" is left for the next round. In "-ostrelDevice -ostrelLogLevel
      // 3" the first round blanks one text and the second blanks the other two.
      if (value && value[0] && value[0] != '-') {
        value[0] = '\0';
        i += 2;
        continue;
      }
    }
    ++i;
  }
}

bool HandleCommandLineMessage(C4DPL_CommandLineArgs* args) {
  if (!args) return false;
  CommandLineOptionMap map;
  ParseCommandLineArgs(*args, map);
  // The map holds copies of the texts, and the choice is made before anything is blanked.
  const CommandLineJob job = ChooseCommandLineJob(map);
  if (job.kind != CommandLineJob::Kind::None) {
    // The answer says that the command line asked for a job and it was started; how the job
    // went, it reports on the console itself.
    RunCommandLineJob(job);
    return true;
  }
  BlankRendererOptions(*args);
  return false;
}

void ApplyCommandLineOverrides(const std::vector<std::string>& texts, CommandLineOverrides& overrides) {
  std::size_t i = 0;
  // The value of the option at i, or null (reported) when the option is the last text.
  auto valueOf = [&](const std::string& option) -> const std::string* {
    // Points into texts, which must stay unchanged while the value is in use.
    if (i + 1 < texts.size()) return &texts[i + 1];
    LogWarning("The option %s needs a value and is ignored", option.c_str());
    return nullptr;
  };
  while (i < texts.size()) {
    const std::string& text = texts[i];
    if (text == "-ostrelVersion") {
      ApplicationOutput("Tamrik version: @ [@]", kTamrikVersion, kTamrikRevision);
      ApplicationOutput("Ostrel version: @ [@]", kOstrelVersion, kOstrelRevision);
      ++i;
    } else if (text == "-ostrelLogToConsole") {
      const std::string* value = valueOf(text);
      // A null value means the option was the last text, so leaving the loop skips nothing.
      if (!value) break;
      const bool on = *value == "true" || *value == "on";
      if (on || *value == "false" || *value == "off") {
        overrides.logToConsoleGiven = true;
        overrides.logToConsole = on;
        i += 2;
      } else {
        LogWarning("-ostrelLogToConsole takes true, false, on or off, not: %s", value->c_str());
        // With "-ostrelLogToConsole -ostrelVersion" the warning appears and the version is still
        // printed.
        ++i;  // the value is examined as an option of its own
      }
    } else if (text == "-ostrelLogLevel") {
      const std::string* value = valueOf(text);
      if (!value) break;
      if (!ParseLogLevel(*value, overrides.logLevel))
        LogWarning("-ostrelLogLevel takes a whole number, not: %s", value->c_str());
      // Both texts are consumed even when the number was refused, unlike the console option above.
      i += 2;
    } else if (text == "-ostrelLogFile") {
      const std::string* value = valueOf(text);
      if (!value) break;
      overrides.logFile = *value;
      i += 2;
    } else if (text == "-ostrelDevice") {
      const std::string* value = valueOf(text);
      if (!value) break;
      if (*value == "cpu" || *value == "CPU")
        overrides.device = OX_DEVICE_TYPE_CPU;
      else if (*value == "gpu" || *value == "GPU")
        overrides.device = OX_DEVICE_TYPE_GPU;
      else
        LogWarning("-ostrelDevice takes cpu or gpu, not: %s", value->c_str());
      i += 2;
    } else {
      // Other texts, such as the host's own options and their values, are passed over without a
      // warning.
      ++i;
    }
  }
}

void ReadCommandLineOverrides() {
  std::vector<std::string> texts;
  C4DCommandLineArgs args;
  if (GetCommandLineArgs(args) && args.argc > 0 && args.argv) {
    for (Int32 i = 0; i < args.argc; ++i) {
      const char* arg = args.argv[i];
      if (!arg || !arg[0]) continue;
      std::string text = arg;
      // Empty texts were skipped above, so front and back are defined. A quoted "gpu" has 5
      // characters and yields the 3 from index 1. A lone quote is both first and last; the size
      // test turns it into an empty text, as its length minus 2 would wrap around.
      if (text.front() == '"' && text.back() == '"') text = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
      texts.push_back(std::move(text));
    }
  }
  ApplyCommandLineOverrides(texts, GetCommandLineOverrides());
}
