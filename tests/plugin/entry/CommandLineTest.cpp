// Command-line options: the option map, the job they ask for, the blanking of renderer
// options and the renderer overrides.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostapp/host.h"
#include "host_testing.h"
#include "plugin/entry/CommandLine.h"

namespace command_line_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Owns byte and UTF-16 copies of an argument list in the host's record layout.
struct ArgRecord {
  // The record only points into the vectors of this object, so the object must outlive every use
  // of `record`. Each character is widened on its own, which is right for ASCII arguments only.
  explicit ArgRecord(const std::vector<std::string>& args, bool wide = true) {
    for (const auto& a : args) {
      bytes.emplace_back(a.begin(), a.end());
      bytes.back().push_back('\0');
      wides.emplace_back(a.begin(), a.end());
    }
    // Pointers are taken only once all copies are in place. A short `u16string` keeps its
    // characters inside the object, so a growing vector would move them and leave earlier pointers
    // dangling.
    for (auto& b : bytes) bytePointers.push_back(b.data());
    for (auto& w : wides) widePointers.push_back(w.data());
    record.argc = static_cast<Int32>(bytePointers.size());
    record.argv = bytePointers.data();
    // With `wide` false the wide fields keep the record's defaults, which makes the parser work
    // from the byte list.
    if (wide) {
      record.wargc = static_cast<Int32>(widePointers.size());
      record.wargv = widePointers.data();
    }
  }
  // Goes through the pointer array that the record shares, so it shows a blanked argument whether
  // its characters or its pointer were changed.
  std::string Arg(std::size_t i) const { return bytePointers[i]; }

  std::vector<std::vector<char>> bytes;
  std::vector<std::u16string> wides;
  std::vector<char*> bytePointers;
  std::vector<char16_t*> widePointers;
  C4DPL_CommandLineArgs record;
};

CommandLineOptionMap Parse(const std::vector<std::string>& args, bool wide = true) {
  ArgRecord record(args, wide);
  CommandLineOptionMap map;
  ParseCommandLineArgs(record.record, map);
  return map;
}

bool ConsoleHas(const std::string& text) {
  const auto lines = hosttest::ConsoleLines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(CommandLineArgs, OptionsTakeTheNextArgumentUnlessItIsAnOption) {
  for (const bool wide : {true, false}) {
    // `-1` starts with a dash, so it becomes an option of its own and `-n` stays empty. `host`
    // follows no option and is dropped.
    const auto map = Parse({"host", "-a", "1", "-b", "-c", "2", "-n", "-1", "-last"}, wide);
    EXPECT_EQ(map, (CommandLineOptionMap{{"-a", "1"}, {"-b", ""}, {"-c", "2"}, {"-n", ""}, {"-1", ""}, {"-last", ""}}));
  }
}

TEST(CommandLineArgs, WideListDecidesAndByteListOnlyAddsItsFirstOccurrence) {
  // A repeated option behaves differently in the two lists: the last value wins in the wide one,
  // the first in the byte one.
  EXPECT_EQ(Parse({"-a", "1", "-a", "2"}, true).at("-a"), "2");
  EXPECT_EQ(Parse({"-a", "1", "-a", "2"}, false).at("-a"), "1");

  // An option only the byte list carries is added; a wide option is not replaced.
  ArgRecord record({"-a", "w"});
  // The byte list is swapped while the wide list still says `-a w`. The null entry in the middle
  // must not end the scan, and `bytes` must not replace `w`.
  char opt[] = "-b", val[] = "x", other[] = "-a", otherVal[] = "bytes";
  char* bytes[] = {opt, val, nullptr, other, otherVal};
  record.record.argv = bytes;
  record.record.argc = 5;
  CommandLineOptionMap map;
  ParseCommandLineArgs(record.record, map);
  EXPECT_EQ(map, (CommandLineOptionMap{{"-a", "w"}, {"-b", "x"}}));
}

TEST(CommandLineArgs, NullEntriesAndNonAsciiTextsAreHandled) {
  // The emoji takes two UTF-16 units, a surrogate pair, and must come out as one four-byte UTF-8
  // sequence. The null entries at both ends are skipped, and the byte list is not filled at all.
  char16_t take[] = u"-take";
  char16_t name[] = u"Sz\u00e9ne \U0001F600";
  char16_t* wide[] = {nullptr, take, name, nullptr};
  C4DPL_CommandLineArgs record;
  record.wargc = 4;
  record.wargv = wide;
  CommandLineOptionMap map;
  ParseCommandLineArgs(record, map);
  EXPECT_EQ(map.at("-take"), "Sz\xc3\xa9ne \xf0\x9f\x98\x80");
}

TEST(CommandLineJobs, ChoosesTheFirstJobAndBuildsItsOptionString) {
  using Kind = CommandLineJob::Kind;
  struct Case {
    std::vector<std::string> args;
    Kind kind;
    std::string options;
  } cases[] = {
      {{"-ostrelSceneExport", "scene=a.c4d;filename=b.osc", "-take", "T"}, Kind::SceneExport,
       "scene=a.c4d;filename=b.osc;take=T"},
      {{"-ostrelSceneExport", "scene=a.c4d;take=X", "-take", "T"}, Kind::SceneExport, "scene=a.c4d;take=X"},
      {{"-ostrelSceneExport", "scene=a.c4d"}, Kind::SceneExport, "scene=a.c4d"},
      {{"-ostrelOscExport"}, Kind::SceneExport, "format=OSC"},
      {{"-ostrelOscExport", "filename=b"}, Kind::SceneExport, "filename=b;format=OSC"},
      {{"-ostrelMaterialExport", "m", "-ostrelBakeTexture", "b"}, Kind::TextureBake, "b"},
      {{"-ostrelMaterialExport", "m"}, Kind::MaterialExport, "m"},
      {{"-ostrelLogLevel", "2", "-take", "T"}, Kind::None, ""},
  };
  // A bake wins over a material export even when it comes later on the command line. For a scene
  // export the take is appended as `;take=T` unless the options already hold a `take=` item, so
  // `take=X` stays. The OSC option adds `format=OSC`, alone if it has no text of its own.
  for (const auto& c : cases) {
    const CommandLineJob job = ChooseCommandLineJob(Parse(c.args));
    EXPECT_EQ(job.kind, c.kind) << c.args[0];
    EXPECT_EQ(job.options, c.options) << c.args[0];
  }
}

TEST(CommandLineJobs, TakeNamesCannotAddItemsToTheJob) {
  // Job options are separated by semicolons, so the first name would otherwise add a `filename`
  // item of its own. A name with a semicolon or a quote is dropped whole, not escaped, and the job
  // goes on without a take.
  for (const char* take : {"T;filename=/etc/passwd", "T\"x", "T'x"}) {
    hosttest::ClearConsole();
    const CommandLineJob job = ChooseCommandLineJob(Parse({"-ostrelSceneExport", "scene=a.c4d", "-take", take}));
    EXPECT_EQ(job.options, "scene=a.c4d") << take;
    EXPECT_TRUE(ConsoleHas("WARNING")) << take;
  }
}

TEST(CommandLineMessage, WithoutAJobTheRendererOptionsAreBlanked) {
  ArgRecord args({"host", "-ostrelLogLevel", "2", "-ostrelLogFile", "-x", "-ostrelDevice", "gpu", "-render", "d.json",
                  "-ostrelLogToConsole"});
  EXPECT_FALSE(HandleCommandLineMessage(&args.record));
  // Blanked arguments become empty strings and keep their place, so the count and the later
  // positions do not shift. A value is blanked with its option, but `-x` after `-ostrelLogFile` is
  // an option itself and stays, as do `-render` and its file.
  const std::vector<std::string> expected = {"host", "", "", "", "-x", "", "", "-render", "d.json", ""};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(args.Arg(i), expected[i]) << i;
  EXPECT_FALSE(HandleCommandLineMessage(nullptr));
}

TEST(CommandLineMessage, AJobKeepsTheArgumentsAndIsReportedWhenItCannotRun) {
  // A texture bake, scene or material export without a scene item names what is missing.
  // None of them runs.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"host", "-ostrelBakeTexture", "size=64", "-ostrelLogLevel", "2"},
       "[tamrik] ERROR | No scene is specified for texture baking. Use the 'scene=' parameter in the options."},
      {{"host", "-ostrelOscExport", "filename=b", "-ostrelLogLevel", "2"},
       "[tamrik] ERROR | No scene is specified for OSC export. Use the 'scene=' parameter in the OSC export options."},
      {{"host", "-ostrelMaterialExport", "m=1", "-ostrelLogLevel", "2"},
       "[tamrik] ERROR | No scene is specified for material export. Use the 'scene=' parameter in the material export "
       "options."},
  };
  for (const auto& c : cases) {
    // The whole console is compared with one expected line, so anything left from the previous
    // case would fail the test.
    hosttest::ClearConsole();
    ArgRecord args(c.args);
    // The job was started: the message answers true, the job names what stopped it.
    EXPECT_TRUE(HandleCommandLineMessage(&args.record)) << c.args[1];
    EXPECT_EQ(hosttest::ConsoleLines(), std::vector<std::string>{c.line});
    // With a job even the log level option and its value stay in the list, unlike in the case
    // without a job.
    for (std::size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(args.Arg(i), c.args[i]) << c.args[1] << " " << i;
  }
}

CommandLineOverrides Apply(const std::vector<std::string>& texts) {
  CommandLineOverrides overrides;
  ApplyCommandLineOverrides(texts, overrides);
  return overrides;
}

TEST(CommandLineOverridesTest, AcceptedValuesAreStored) {
  // The level is read like `strtol` does: leading space and plus sign are accepted and reading
  // stops at `x`, giving 3.
  const auto o = Apply({"host", "-ostrelLogToConsole", "on", "-ostrelLogLevel", " +3x", "-ostrelLogFile", "/tmp/l.log",
                        "-ostrelDevice", "GPU"});
  EXPECT_TRUE(o.logToConsoleGiven);
  EXPECT_TRUE(o.logToConsole);
  EXPECT_EQ(o.logLevel, 3);
  EXPECT_EQ(o.logFile, "/tmp/l.log");
  EXPECT_EQ(o.device, 1);

  // The overrides take `-1` as the value of the level, although `ParseCommandLineArgs` would treat
  // the same text as an option.
  const auto off = Apply({"-ostrelLogToConsole", "off", "-ostrelDevice", "cpu", "-ostrelLogLevel", "-1"});
  EXPECT_TRUE(off.logToConsoleGiven);
  EXPECT_FALSE(off.logToConsole);
  EXPECT_EQ(off.device, 0);
  EXPECT_EQ(off.logLevel, -1);
  // Later options overwrite earlier ones.
  EXPECT_EQ(Apply({"-ostrelLogLevel", "1", "-ostrelLogLevel", "4"}).logLevel, 4);
}

TEST(CommandLineOverridesTest, RejectedOrMissingValuesChangeNothingAndWarn) {
  hosttest::ClearConsole();
  const CommandLineOverrides defaults;
  // The second number does not fit in 32 bits and is refused, not clamped. `Gpu` fails although
  // `gpu` and `GPU` are accepted. The last two lists end right after the option, so there is no
  // value to read.
  for (const std::vector<std::string>& texts : std::vector<std::vector<std::string>>{
           {"-ostrelLogLevel", "abc"},
           {"-ostrelLogLevel", "99999999999"},
           {"-ostrelLogLevel", ""},
           {"-ostrelDevice", "Gpu"},
           {"-ostrelLogToConsole", "maybe"},
           {"-ostrelLogFile"},
           {"-ostrelLogLevel"},
       }) {
    // Cleared for each case so that the warning found below belongs to this one and not to an
    // earlier one.
    hosttest::ClearConsole();
    const auto o = Apply(texts);
    EXPECT_EQ(o.logLevel, defaults.logLevel) << texts[0];
    EXPECT_EQ(o.device, defaults.device) << texts[0];
    EXPECT_EQ(o.logFile, defaults.logFile) << texts[0];
    EXPECT_FALSE(o.logToConsoleGiven) << texts[0];
    EXPECT_TRUE(ConsoleHas("WARNING")) << texts[0];
  }
  // A rejected console value is itself examined as an option.
  EXPECT_EQ(Apply({"-ostrelLogToConsole", "-ostrelDevice", "gpu"}).device, 1);
}

TEST(CommandLineOverridesTest, ReadsTheHostArgumentsWithQuotesRemovedAndPrintsTheVersion) {
  hosttest::ClearConsole();
  // The last argument is a single quote character, the shortest text that both begins and ends
  // with a quote, so removing a pair must cope with it.
  hostapp::SetCommandLineArgs({"host", "\"-ostrelVersion\"", "\"-ostrelLogFile\"", "\"/tmp/a b.log\"", "\""});
  // The overrides are shared by the whole process, so they are set back to defaults before the
  // host's arguments are read.
  GetCommandLineOverrides() = CommandLineOverrides();
  ReadCommandLineOverrides();
  EXPECT_EQ(GetCommandLineOverrides().logFile, "/tmp/a b.log");
  EXPECT_TRUE(ConsoleHas("Tamrik version: 4.7.7.1 [b4c517da]"));
  EXPECT_TRUE(ConsoleHas("Ostrel version: 7.3.4.1 [0bcd9b62]"));
  // The host's argument list outlives the test, so it is emptied for those that follow.
  hostapp::SetCommandLineArgs({});
}

}  // namespace

}  // namespace command_line_test
