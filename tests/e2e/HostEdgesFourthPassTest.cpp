// The `host` program at its edges, tried as a new user would with input of kinds not tried
// before: a colour given by hand to a shader-network node's vertex-colour port, a texture that
// is a named pipe or a folder, a console closed early, a colour configuration that a document
// names or the OCIO variable gives and that cannot be used, a take overriding a parameter its
// element does not have, Ctrl-C, and the folder the preferences live in. Each case once lost
// the value, hung, died, or said nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/PictureFile.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"
#include "support/UserCaseFiles.h"

namespace host_edges_fourth_pass_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

const std::string kCube = testsupport::kCubeExample;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// How a case's host is run.
enum class Run {
  Plain,               // its output and errors among the lines
  PipedIntoHeadOne,    // its output piped into `head -1`, which stops reading after the first line
  InterruptedAtStart,  // with a Ctrl-C waiting for it as it starts (blocked, then delivered)
};

// A run of the host on files of a folder of its own: "{dir}" in a file's text, an argument or
// a variable stands for the folder; "-plugins" is this build's folder.
struct UserCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name → text
  std::vector<std::string> args;
  int status;
  std::vector<std::string> line;         // exactly one line holds each of these ("{dir}" as above)
  std::vector<std::string> absent = {};  // texts no line holds
  std::function<void(const fs::path& dir)> check = {};
  Run run = Run::Plain;
  std::function<void(const fs::path& dir)> prepare = {};  // before the run, beside the files
  std::vector<std::string> environment = {};
};

// Runs the host with SIGINT blocked and already raised: a program that answers Ctrl-C receives it
// as it starts; one that does not never sees it. The output goes to a file of the folder.
testsupport::ProgramRun RunInterruptedAtStart(const std::vector<std::string>& args, const fs::path& dir) {
  const std::string output = (dir / "console.txt").string();
  std::vector<std::string> argvText{TAMRIK_HOST_EXE};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  // This process's environment, with the folder as the run's temporary and host folder.
  std::vector<std::string> envText{"TAMRIK_HOST_FOLDER=" + (dir / "tamrik-host").string(), "TMPDIR=" + dir.string(),
                                   "https_proxy=http://127.0.0.1:9", "http_proxy=http://127.0.0.1:9"};
  for (char** variable = environ; *variable; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "TAMRIK_HOST_FOLDER" && name != "TMPDIR" && name != "https_proxy" && name != "http_proxy") envText.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  testsupport::ProgramRun run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe after a fork until the program runs.
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::dup2(fd, STDERR_FILENO) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::raise(SIGINT);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

void RunUserCase(const UserCase& c) {
  SCOPED_TRACE(c.name);
  const TempFolderTree folder;
  const fs::path dir = folder.Root();
  const auto withFolder = [&](const std::string& text) { return Replaced(text, "{dir}", dir.string()); };
  testsupport::WriteCaseFiles(c.files, dir);
  if (c.prepare) c.prepare(dir);
  std::vector<std::string> args = {"-plugins", TAMRIK_PLUGINS_DIR};
  for (const std::string& arg : c.args) args.push_back(withFolder(arg));
  std::vector<std::string> environment;
  for (const std::string& variable : c.environment) environment.push_back(withFolder(variable));
  testsupport::ProgramRun run;
  if (c.run == Run::InterruptedAtStart) {
    run = RunInterruptedAtStart(args, dir);
  } else {
    // A texture that blocks the run ends it here instead of hanging the test.
    const std::string pipe = c.run == Run::PipedIntoHeadOne ? " | head -1" : " 2>&1";
    args.insert(args.begin(), {"-c", "timeout 120 \"$0\" \"$@\"" + pipe, TAMRIK_HOST_EXE});
    run = testsupport::RunProgram("/bin/sh", args, dir.string(), environment);
  }
  EXPECT_EQ(run.status, c.status) << Joined(run.lines);
  std::vector<std::string> parts;
  for (const std::string& part : c.line) parts.push_back(withFolder(part));
  EXPECT_EQ(testsupport::LinesWithAll(run.lines, parts), 1u) << Joined(run.lines);
  for (const std::string& text : c.absent)
    for (const std::string& line : run.lines) EXPECT_EQ(line.find(withFolder(text)), std::string::npos) << line;
  if (c.check) c.check(dir);
}

json Cube() { return json::parse(std::ifstream(kCube)); }

// The cube with a legacy shader-network material whose surface is a multiply node, its second
// input given by hand as a plain colour.
std::string CubeOfMultipliedColour() {
  json document = Cube();
  constexpr int kShaderNetworkMaterial = 1033991, kShaderNode = 1033990, kNodeTypeKey = 200, kMultiply = 1182035717,
                kMultiplyInput2 = 160088363, kRootShaderPort = 537905099;
  json node = {{"type", kShaderNode},
               {"name", "m"},
               {"parameters", {{std::to_string(kNodeTypeKey), kMultiply}, {std::to_string(kMultiplyInput2), {0.85, 0.05, 0.65}}}}};
  document["materials"] = {{{"type", kShaderNetworkMaterial},
                            {"name", "Net"},
                            {"graph", {{"nodes", {node}}, {"connections", {{{"from", "m"}, {"to", nullptr}, {"input", kRootShaderPort}}}}}}}};
  document["objects"][2]["tags"][0]["material"] = "Net";
  return document.dump(1);
}

// The cube's material takes its colour from a bitmap of `file` (in the case's folder).
std::string CubeTexturedBy(const std::string& file) {
  json document = Cube();
  json& red = document["materials"][0];
  red["shaders"] = {{{"type", "bitmap"}, {"name", "Tex"}, {"parameters", {{"1000", {{"file", "{dir}/" + file}}}}}}};
  red["parameters"]["8000"] = {{"link", "Tex"}};
  return document.dump(1);
}

// The cube in a document whose colour is managed through OCIO with the configuration `file`.
std::string CubeWithOcioConfiguration(const std::string& file) {
  json document = Cube();
  document["settings"]["2"] = {{"50050", 1}, {"50030", {{"file", file}}}};
  return document.dump(1);
}

// The cube rendered with the OCIO kind of colour manager whose configuration file is `file`.
std::string CubeWithOcioColourManager(const std::string& file) {
  json document = Cube();
  constexpr int kOstrel = 1029988, kColorManagerOcio = 1535425401;
  document["renderData"][0]["videoPosts"] = {
      {{"type", kOstrel}, {"name", "Ostrel"}, {"parameters", {{"1107", kColorManagerOcio}, {"1129994507", {{"file", file}}}}}}};
  return document.dump(1);
}

// The cube with a take that overrides the cube's size and a parameter no cube has.
std::string CubeWithTakeOverriding(int id) {
  json document = Cube();
  document["takes"] = {{"takes",
                        {{{"name", "Big"},
                          {"overrides", {{{"element", {{"link", "Cube"}}}, {"parameters", {{std::to_string(id), 5}, {"1100", {300, 300, 300}}}}}}}}}}};
  return document.dump(1);
}

// The cube in the middle of the picture is in the multiply node's colour: red and blue, little green.
void CubeIsMagenta(const fs::path& dir) {
  const testsupport::Picture image = testsupport::LoadPicture(dir / "out.png");
  ASSERT_TRUE(image);
  const testsupport::Rgb middle = testsupport::PixelAt(image, image->GetBw() / 2, image->GetBh() / 2);
  EXPECT_GT(middle.r, 4 * middle.g + 20) << middle.r << " " << middle.g << " " << middle.b;
  EXPECT_GT(middle.b, 4 * middle.g + 20) << middle.r << " " << middle.g << " " << middle.b;
}

void PictureIsWritten(const fs::path& dir) { EXPECT_TRUE(testsupport::LoadPicture(dir / "out.png")) << "no picture"; }

void NoPictureIsWritten(const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "out.png")) << "a picture"; }

void MakePipe(const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0); }
void MakeFolder(const fs::path& dir) { fs::create_directories(dir / "folder.png"); }

// The document saved after the interrupted run is whole: it loads, with its cube.
void SavedDocumentIsWhole(const fs::path& dir) {
  const json saved = json::parse(ReadText(dir / "saved.json"), nullptr, false);
  ASSERT_FALSE(saved.is_discarded()) << ReadText(dir / "saved.json");
  EXPECT_NE(saved.dump().find("\"Cube\""), std::string::npos);
}

const char* const kPreferences = "tamrik-host/prefs/2024/preferences.hf";

}  // namespace

TEST(HostEdgesFourthPass, InputNotTriedBeforeEndsWithWhatTheUserAskedFor) {
  const std::string sceneExport = "scene={dir}/doc.json;filename={dir}/out.osc;format=osc;asciiOsc";
  std::vector<UserCase> cases = {
      {"a multiply node's colour given by hand, exported",
       {{"doc.json", CubeOfMultipliedColour()}},
       {"-ostrelSceneExport", sceneExport},
       0,
       {"Scene export finished successfully"},
       {},
       [](const fs::path& dir) {
         const std::string scene = ReadText(dir / "out.osc");
         EXPECT_NE(scene.find("input2 0.85"), std::string::npos) << scene;
       }},
      {"a multiply node's colour given by hand, rendered",
       {{"doc.json", CubeOfMultipliedColour()}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"host: frame 0 saved to "},
       {},
       CubeIsMagenta},
      {"a bitmap texture that is a named pipe",
       {{"doc.json", CubeTexturedBy("pipe.png")}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"WARNING", "cannot read texture \"{dir}/pipe.png\": it is a named pipe, not a file", "missing-texture colour"},
       {},
       PictureIsWritten,
       Run::Plain,
       MakePipe},
      {"a bitmap texture that is a folder",
       {{"doc.json", CubeTexturedBy("folder.png")}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"WARNING", "cannot read texture \"{dir}/folder.png\": it is a folder, not a file", "missing-texture colour"},
       {},
       PictureIsWritten,
       Run::Plain,
       MakeFolder},
      {"a render piped into a program that reads its first line only",
       {},
       {"-render", kCube, "-oimage", "{dir}/out.png"},
       0,
       {"Tamrik started at"},
       {},
       PictureIsWritten,
       Run::PipedIntoHeadOne},
      {"a document naming a malformed OCIO configuration",
       {{"doc.json", CubeWithOcioConfiguration("bad.ocio")}, {"bad.ocio", "ocio_profile_version: 2\nroles: {\n  a: [b\n"}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       1,
       {"ERROR", "Failed to initialize OCIO converter: the OCIO configuration \"{dir}/bad.ocio\" cannot be used: ", "yaml"},
       {},
       PictureIsWritten},
      {"a document naming an OCIO configuration that is not there",
       {{"doc.json", CubeWithOcioConfiguration("missing.ocio")}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       1,
       {"ERROR", "Failed to initialize OCIO converter: the OCIO configuration \"{dir}/missing.ocio\" cannot be used: ",
        "could not read"},
       {},
       PictureIsWritten},
      {"the OCIO variable naming a malformed configuration that the render settings ask for",
       {{"doc.json", CubeWithOcioColourManager("$OCIO")}, {"bad.ocio", "ocio_profile_version: 2\nroles: {\n  a: [b\n"}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       1,
       {"ERROR", "Render failed: the colour configuration \"{dir}/bad.ocio\" cannot be read: it is not a colour configuration"},
       {},
       NoPictureIsWritten,
       Run::Plain,
       {},
       {"OCIO={dir}/bad.ocio"}},
      {"the OCIO variable naming a configuration that is not there, asked for by the render settings",
       {{"doc.json", CubeWithOcioColourManager("$OCIO")}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       1,
       {"ERROR", "Render failed: the colour configuration \"{dir}/missing.ocio\" cannot be read: there is no such file"},
       {},
       NoPictureIsWritten,
       Run::Plain,
       {},
       {"OCIO={dir}/missing.ocio"}},
      {"the OCIO variable naming a malformed configuration that nothing of a plain document reads",
       {{"doc.json", Cube().dump(1)}, {"bad.ocio", "ocio_profile_version: 2\nroles: {\n  a: [b\n"}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"host: frame 0 saved to "},
       {"bad.ocio"},
       PictureIsWritten,
       Run::Plain,
       {},
       {"OCIO={dir}/bad.ocio"}},
      {"a take overriding a parameter its element does not have",
       {{"doc.json", CubeWithTakeOverriding(99999)}},
       {"-load", "{dir}/doc.json", "-save", "{dir}/saved.json"},
       0,
       {"Warning: takes.takes[0].overrides[0].parameters.99999: take \"Big\" overrides parameter 99999, which element "
        "\"Cube\" does not have"},
       {"parameters.1100"}},
      {"Ctrl-C while the run's last step, a save, goes on",
       {{"doc.json", Cube().dump(1)}},
       {"-load", "{dir}/doc.json", "-save", "{dir}/saved.json"},
       130,
       {"host: the run was interrupted (Ctrl-C)", "exit status 130"},
       {},
       SavedDocumentIsWhole,
       Run::InterruptedAtStart},
      {"preferences with a home folder and no configuration folder named",
       {},
       {"-load", kCube, "-save", "{dir}/saved.json"},
       0,
       {"host: document saved to "},
       {},
       [](const fs::path& dir) {
         EXPECT_TRUE(fs::exists(dir / "home/.config" / kPreferences));
         EXPECT_FALSE(fs::exists(dir / "tmp/tamrik-host"));
       },
       Run::Plain,
       [](const fs::path& dir) { fs::create_directories(dir / "home"), fs::create_directories(dir / "tmp"); },
       {"TAMRIK_HOST_FOLDER", "XDG_CONFIG_HOME", "HOME={dir}/home", "TMPDIR={dir}/tmp"}},
      {"preferences with a configuration folder named",
       {},
       {"-load", kCube, "-save", "{dir}/saved.json"},
       0,
       {"host: document saved to "},
       {},
       [](const fs::path& dir) {
         EXPECT_TRUE(fs::exists(dir / "config" / kPreferences));
         EXPECT_FALSE(fs::exists(dir / "home/.config/tamrik-host"));
         EXPECT_FALSE(fs::exists(dir / "tmp/tamrik-host"));
       },
       Run::Plain,
       [](const fs::path& dir) { fs::create_directories(dir / "home"), fs::create_directories(dir / "tmp"); },
       {"TAMRIK_HOST_FOLDER", "XDG_CONFIG_HOME={dir}/config", "HOME={dir}/home", "TMPDIR={dir}/tmp"}},
  };
  for (const UserCase& c : cases) RunUserCase(c);
}

// Two runs at once, sharing the user's preferences: the first reads them, then waits for its
// answers while the second changes one preference and ends; the first then changes another and
// ends. Each change is kept: the first run writes back only what it changed.
TEST(HostEdgesFourthPass, TwoRunsAtOnceKeepEachOthersPreferences) {
  const TempFolderTree folder;
  const fs::path dir = folder.Root();
  const std::vector<std::string> shared = {"TAMRIK_HOST_FOLDER=" + (dir / "tamrik-host").string(), "OSTREL_DEFAULT_DENOISER"};
  const auto runWith = [&](const std::string& answers) {
    return testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-answers", answers}, dir.string(), shared);
  };
  const auto write = [&](const std::string& name, const std::string& steps) {
    std::ofstream(dir / name) << R"({"steps": [)" << steps << "]}";
    return (dir / name).string();
  };
  const std::string page = R"("preferences": 1036062)";
  // The page shown once: the preferences hold its defaults.
  const auto first = runWith(write("show.json", "{" + page + R"(, "read": 1103})"));
  ASSERT_EQ(first.status, 0) << Joined(first.lines);

  // The first run's answers come through a pipe: it reads its preferences, then waits there.
  const std::string pipe = (dir / "answers_a.json").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testsupport::ProgramRun a;
  std::thread runA([&] {
    a = runWith(pipe);
    // A run that ended without reading its answers lets the writer below go on.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader >= 0) ::close(reader);
  });
  const int writer = ::open(pipe.c_str(), O_WRONLY);  // returns once the first run opened its answers
  const auto b = runWith(write("answers_b.json", "{" + page + R"(, "set": 1103, "value": false})"));
  EXPECT_EQ(b.status, 0) << Joined(b.lines);
  const std::string answersA = R"({"steps": [{)" + page + R"(, "set": 1200, "value": "manual"}]})";
  const auto previous = std::signal(SIGPIPE, SIG_IGN);  // a first run that is gone leaves no reader
  if (writer >= 0) {
    EXPECT_EQ(::write(writer, answersA.data(), answersA.size()), static_cast<ssize_t>(answersA.size()));
    ::close(writer);
  }
  runA.join();
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(a.status, 0) << Joined(a.lines);

  const auto after = runWith(write("read.json", "{" + page + R"(, "read": 1103}, {)" + page + R"(, "read": 1200})"));
  ASSERT_EQ(after.status, 0) << Joined(after.lines);
  const std::string lines = Joined(after.lines);
  EXPECT_NE(lines.find("the parameter 1103 of the preferences page 1036062 shows \"off\""), std::string::npos) << lines;
  EXPECT_NE(lines.find("the parameter 1200 of the preferences page 1036062 shows \"manual\""), std::string::npos) << lines;
}

}  // namespace host_edges_fourth_pass_test
