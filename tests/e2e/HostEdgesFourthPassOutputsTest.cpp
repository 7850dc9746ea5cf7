// The `host` program at its edges, tried as a new user would: outputs over the document's own
// files, a denoise of frames that are not there, the materials a MaterialX export names, an
// undone node edit during an interactive render, a light file that is missing, a document file
// cut short, a size out of range. Each once said nothing, the wrong thing or the same thing
// twice; each now ends with the line the user needs. The scripts' builds and package installs
// follow.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/PictureFile.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"
#include "support/UserCaseFiles.h"

namespace host_edges_fourth_pass_outputs_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::LinesWith;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";


std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

json Example(const std::string& name) { return json::parse(std::ifstream(kExamples + name)); }

// A run of the host in a folder of its own: "{dir}" in a file's text or an argument stands for
// the folder; "-plugins" is this build's folder.
struct UserCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name → text
  std::vector<std::string> args;
  int status;
  std::vector<std::string> line;         // exactly one line holds each of these ("{dir}" as above)
  std::vector<std::string> absent = {};  // texts no line holds
  std::function<void(const fs::path& dir)> check = {};
  std::function<void(const fs::path& dir)> prepare = {};  // after the files are written
  std::vector<std::string> more = {};                    // each on exactly one line too
};

void RunUserCase(const UserCase& c) {
  SCOPED_TRACE(c.name);
  const TempFolderTree folder;
  const fs::path dir = folder.Root();
  const auto withFolder = [&](std::string text) { return testsupport::WithFolder(std::move(text), dir); };
  testsupport::WriteCaseFiles(c.files, dir);
  if (c.prepare) c.prepare(dir);
  std::vector<std::string> args = {"-plugins", TAMRIK_PLUGINS_DIR};
  for (const std::string& arg : c.args) args.push_back(withFolder(arg));
  // The standard error among the lines: refusals of arguments go there.
  args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", TAMRIK_HOST_EXE});
  const auto run = testsupport::RunProgram("/bin/sh", args, dir.string());
  EXPECT_EQ(run.status, c.status) << Joined(run.lines);
  std::vector<std::string> parts;
  for (const std::string& part : c.line) parts.push_back(withFolder(part));
  EXPECT_EQ(testsupport::LinesWithAll(run.lines, parts), 1u) << Joined(run.lines);
  for (const std::string& text : c.more) EXPECT_EQ(LinesWith(run.lines, withFolder(text)), 1u) << text << "\n" << Joined(run.lines);
  for (const std::string& text : c.absent) EXPECT_EQ(LinesWith(run.lines, withFolder(text)), 0u) << text << "\n" << Joined(run.lines);
  if (c.check) c.check(dir);
}

// The cube example whose material takes its colour from the host's bitmap shader of `file`.
std::string CubeTexturedBy(const std::string& file) {
  json document = Example("cube.json");
  document["materials"][0]["parameters"]["8000"] = {{"link", "Map"}};
  document["materials"][0]["shaders"] = json::array({{{"type", "bitmap"}, {"name", "Map"}, {"parameters", {{"1000", {{"file", file}}}}}}});
  return document.dump();
}

// The cube example with a photometric renderer light (101: "photometric_light") naming `file`.
std::string CubeWithPhotometricLight(const std::string& file) {
  json document = Example("cube.json");
  document["objects"].push_back(
      {{"type", 1030424}, {"name", "Lamp"}, {"parameters", {{"101", 1980850506}, {"1413133543", {{"file", file}}}}}});
  return document.dump();
}

// The centre's colour (0 to 255 a channel) of a picture of the interactive render's session (0: before any edit).
testsupport::Rgb SessionCentre(const fs::path& dir, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "ipr_%04d.png", number);
  const testsupport::Picture picture = testsupport::LoadPicture(dir / name);
  if (!picture) {
    ADD_FAILURE() << "no picture " << name;
    return {};
  }
  return testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
}

// The denoise example's frames 0 and 1 rendered into the folder, as its input names them.
void RenderDenoiseFrames(const fs::path& dir) {
  const auto render = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", (dir / "denoise.json").string(), "-oimage",
                                            (dir / "denoise.exr").string(), "-frame", "0", "1"},
                                           dir.string());
  ASSERT_EQ(render.status, 0) << Joined(render.lines);
}

// The cube example saved in the host's own format by the host, then cut to half its size.
void SaveHalfADocument(const fs::path& dir) {
  const auto saved = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample, "-save", (dir / "whole.c4d").string()}, dir.string());
  ASSERT_EQ(saved.status, 0) << Joined(saved.lines);
  const std::string bytes = ReadFile(dir / "whole.c4d");
  ASSERT_GT(bytes.size(), 100u);
  std::ofstream(dir / "half.c4d", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
}

}  // namespace

TEST(HostEdgesFourthPassOutputs, InputNotTriedBeforeEndsWithTheLineTheUserNeeds) {
  const std::string texture = "the document's own texture";
  std::vector<UserCase> cases = {
      {"numbered frames that would land on the document's numbered texture",
       {{"doc.json", CubeTexturedBy("seq_0001.png")}, {"seq_0001.png", texture}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/seq.png", "-frame", "0", "4"},
       1,
       {"host: -oimage \"{dir}/seq.png\": frame 1 would be saved to \"{dir}/seq_0001.png\", a file the document reads; "
        "nothing is rendered"},
       {"rendering frame"},
       [&](const fs::path& dir) {
         EXPECT_EQ(ReadFile(dir / "seq_0001.png"), texture);
         EXPECT_FALSE(fs::exists(dir / "seq_0000.png"));
       }},
      {"a single frame that would land on the document's texture in its \"tex\" folder",
       {{"doc.json", CubeTexturedBy("map.png")}, {"tex/map.png", texture}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/tex/./map.png"},
       1,
       {"frame 0 would be saved to \"{dir}/tex/./map.png\", a file the document reads"},
       {},
       [&](const fs::path& dir) { EXPECT_EQ(ReadFile(dir / "tex" / "map.png"), texture); }},
      {"the denoise button where the frames were not rendered",
       {{"denoise.json", ReadFile(kExamples + "denoise.json")}},
       {"-load", "{dir}/denoise.json", "-answers", kExamples + "answers/denoise.json"},
       1,
       {"ERROR | The denoiser found no frame of denoise_####.exr in {dir} (the document's folder): render the frames first"},
       {"Denoised image written"},
       {},
       {},
       {"Can not find file sequence, absolute path required: denoise_####.exr"}},
      {"the denoise button once the frames are rendered",
       {{"denoise.json", ReadFile(kExamples + "denoise.json")}},
       {"-load", "{dir}/denoise.json", "-answers", kExamples + "answers/denoise.json"},
       0,
       {"Denoised image written: {dir}/denoised/denoise.0000.exr"},
       {"The denoiser found no frame"},
       [](const fs::path& dir) { EXPECT_TRUE(fs::exists(dir / "denoised" / "denoise.0001.exr")); },
       RenderDenoiseFrames,
       {"Denoised image written: {dir}/denoised/denoise.0001.exr"}},
      {"a MaterialX export of two materials by name",
       {},
       {"-ostrelMaterialExport",
        "scene=" + kExamples + "materials.json;filename={dir}/m.mtlx;format=mtlx;mtlx_mode=material;materials=Plain,Glass"},
       0,
       {"Exporting Plain, Glass to {dir}/m.mtlx"},
       {"Exporting  to"},
       [](const fs::path& dir) { EXPECT_TRUE(fs::exists(dir / "m.mtlx")); }},
      {"a node material's colour edited and undone during an interactive render",
       {{"edits.json", R"({"edits": [
           {"edit": "ports", "material": "Green", "node": "Surface", "ports": {"base_color": [0.9, 0.1, 0.1]}},
           {"edit": "undo"}]})"}},
       {"-load", kExamples + "node_material.json", "-ipr", "-edits", "{dir}/edits.json", "-oimage", "{dir}/ipr.png"},
       0,
       {"host: interactive render picture 2 saved to {dir}/ipr_0002.png"},
       {},
       [](const fs::path& dir) {
         const testsupport::Rgb before = SessionCentre(dir, 0), edited = SessionCentre(dir, 1), undone = SessionCentre(dir, 2);
         EXPECT_GT(before.g, before.r) << "green at first";
         EXPECT_GT(edited.r, edited.g) << "red once edited";
         EXPECT_NEAR(undone.r, before.r, 2) << "green again once undone";
         EXPECT_NEAR(undone.g, before.g, 2);
         EXPECT_NEAR(undone.b, before.b, 2);
       }},
      {"a photometric light whose light file is missing",
       {{"doc.json", CubeWithPhotometricLight("{dir}/gone.ies")}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"Lamp", "cannot find its photometric file \"{dir}/gone.ies\""},
       {},
       [](const fs::path& dir) { EXPECT_TRUE(fs::exists(dir / "out.png")); }},
      {"a photometric light whose relative light file is missing",
       {{"doc.json", CubeWithPhotometricLight("gone.ies")}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"Lamp", "cannot find its photometric file \"gone.ies\" (looked for in the working folder {dir} and the texture search path)"}},
      {"a photometric light whose relative light file is there",
       {{"doc.json", CubeWithPhotometricLight("lamp.ies")}, {"lamp.ies", "IESNA:LM-63-2002\n"}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"host: frame 0 saved to {dir}/out.png"},
       {"cannot find its photometric file"}},
      {"a document in the host's own format cut in half",
       {},
       {"-render", "{dir}/half.c4d", "-oimage", "{dir}/out.png"},
       1,
       {"host: cannot load document \"{dir}/half.c4d\": truncated: the file ends at byte ", ", inside its section 1 of 1 (the document, from byte 13)"},
       {"section 0", "not loaded"},
       {},
       SaveHalfADocument},
      {"a render height of 0",
       {{"doc.json", [] {
          json document = Example("cube.json");
          document["renderData"][0]["parameters"]["5009"] = 0;
          return document.dump();
        }()}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       1,
       {"parameter 5009 \"Height\" of \"Ostrel\" takes a number from 1 to 65536, not 0"},
       {"65536.0"}},
  };
  for (const UserCase& c : cases) RunUserCase(c);
}

}  // namespace host_edges_fourth_pass_outputs_test

namespace host_edges_fourth_pass_outputs_test {

namespace {

// A copy of a script in a tree of its own, with a folder of programs that stand in for the
// real ones, each written to log its arguments, one call a line, to `calls.log`.
struct ScriptClone {
  TempFolderTree tree;
  explicit ScriptClone(const std::vector<std::string>& scripts) {
    fs::create_directories(fs::path(tree.Path("scripts")));
    fs::create_directories(fs::path(tree.Path("tools")));
    for (const std::string& script : scripts) {
      fs::copy_file(std::string(TAMRIK_SOURCE_DIR) + "/scripts/" + script, tree.Path("scripts/" + script));
      fs::permissions(tree.Path("scripts/" + script), fs::perms::owner_all, fs::perm_options::add);
    }
  }
  void AddTool(const std::string& name, const std::string& body) {
    const std::string path = tree.AddFile("tools/" + name, "#!/bin/sh\necho \"$*\" >> \"" + tree.Path("calls.log") + "\"\n" + body);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    std::ifstream in(tree.Path("calls.log"));
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }
  // The command's first word is a script of the tree; environment: "NAME=value" more.
  testsupport::ProgramRun Run(const std::vector<std::string>& command, const std::vector<std::string>& environment = {}) const {
    std::vector<std::string> args = {"-u", "BUILD_DIR", "PATH=" + tree.Path("tools") + ":" + std::getenv("PATH")};
    args.insert(args.end(), environment.begin(), environment.end());
    args.insert(args.end(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", tree.Path(command[0])});
    args.insert(args.end(), command.begin() + 1, command.end());
    return testsupport::RunProgram("/usr/bin/env", args, tree.Root());
  }
};

}  // namespace

// The render script configures its build without the tests and the benchmarks, on a fresh
// folder and on one a build with them left, and leaves a folder without them as it is.
TEST(HostEdgesFourthPassOutputs, TheRenderScriptBuildsOnlyWhatARenderNeeds) {
  ScriptClone clone({"render.sh"});
  clone.tree.AddFile("scripts/deps.sh", "#!/bin/sh\n");
  fs::permissions(clone.tree.Path("scripts/deps.sh"), fs::perms::owner_all, fs::perm_options::add);
  clone.AddTool("cmake",
                "if [ \"$1\" = --build ]; then mkdir -p \"$2/bin\"; printf '#!/bin/sh\\n' > \"$2/bin/host\"; chmod +x \"$2/bin/host\";"
                " fi\n");
  const std::string build = clone.tree.Path("build-render");
  const auto configures = [&] {
    std::vector<std::string> found;
    for (const std::string& call : clone.Calls())
      if (call.rfind("-S ", 0) == 0) found.push_back(call);
    return found;
  };
  const struct {
    const char* what;
    const char* cache;  // the folder's CMakeCache.txt before the run; null: a fresh folder
    bool configured;
  } cases[] = {
      {"a fresh folder", nullptr, true},
      {"a folder configured with the benchmarks", "TAMRIK_BUILD_TESTS:BOOL=OFF\nTAMRIK_BUILD_BENCH:BOOL=ON\n", true},
      {"a folder configured with the tests", "TAMRIK_BUILD_TESTS:BOOL=ON\nTAMRIK_BUILD_BENCH:BOOL=OFF\n", true},
      {"a folder configured without either", "TAMRIK_BUILD_TESTS:BOOL=OFF\nTAMRIK_BUILD_BENCH:BOOL=OFF\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(build);
    fs::remove(clone.tree.Path("calls.log"));
    if (c.cache) {
      clone.tree.AddFile("build-render/build.ninja", "");
      clone.tree.AddFile("build-render/CMakeCache.txt", c.cache);
    }
    const auto run = clone.Run({"scripts/render.sh", "doc.json", "out.png"});
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    const std::vector<std::string> made = configures();
    ASSERT_EQ(made.size(), c.configured ? 1u : 0u) << Joined(clone.Calls());
    if (c.configured) {
      EXPECT_NE(made[0].find("-DCMAKE_BUILD_TYPE=Release"), std::string::npos) << made[0];
      EXPECT_NE(made[0].find("-DTAMRIK_BUILD_TESTS=OFF"), std::string::npos) << made[0];
      EXPECT_NE(made[0].find("-DTAMRIK_BUILD_BENCH=OFF"), std::string::npos) << made[0];
    }
    EXPECT_EQ(LinesWith(clone.Calls(), "--build " + build), 1u) << Joined(clone.Calls());
  }
}

// The package script waits while another program holds the package manager's lock and goes
// on once it is free; a lock held past the time given ends it with apt-get's status and a line
// that says so.
TEST(HostEdgesFourthPassOutputs, ThePackageScriptWaitsForTheLockOfAnotherInstall) {
  // Not as root the script runs apt-get through sudo, which does not look in the tools folder.
  if (::geteuid() != 0) GTEST_SKIP() << "runs as root only";
  const struct {
    const char* what;
    int refusals;  // calls refused on the lock before one succeeds
    const char* wait;
    int status;
    std::size_t calls;  // at least, for a lock held past the wait (tried again until the time is up)
  } cases[] = {
      {"a lock let go of after one refusal", 1, "30", 0, 2},
      {"a lock held past the wait", 1000, "2", 100, 2},
      {"no lock held", 0, "30", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptClone clone({"apt-get.sh"});
    clone.AddTool("apt-get", "calls=$(wc -l < \"" + clone.tree.Path("calls.log") + "\")\nif [ \"$calls\" -le " +
                                 std::to_string(c.refusals) +
                                 " ]; then echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)' >&2;"
                                 " exit 100; fi\n");
    const auto run = clone.Run({"scripts/apt-get.sh", "update", "-qq"}, {std::string("APT_LOCK_WAIT=") + c.wait});
    EXPECT_EQ(run.status, c.status) << Joined(run.lines);
    const std::vector<std::string> calls = clone.Calls();
    if (c.status) ASSERT_GE(calls.size(), c.calls) << Joined(calls);
    else ASSERT_EQ(calls.size(), c.calls) << Joined(calls);
    for (const std::string& call : calls) EXPECT_EQ(call.rfind("-o DPkg::Lock::Timeout=", 0), 0u) << call;
    EXPECT_NE(calls.back().find(" update -qq"), std::string::npos) << calls.back();
    EXPECT_EQ(LinesWith(run.lines, "another program holds the package manager's lock; waiting up to"), c.refusals ? 1u : 0u)
        << Joined(run.lines);
    EXPECT_EQ(LinesWith(run.lines, "the package manager's lock is still held after 2 seconds (APT_LOCK_WAIT)"), c.status ? 1u : 0u)
        << Joined(run.lines);
    EXPECT_EQ(LinesWith(run.lines, "Could not get lock"), c.status ? 1u : 0u) << "said once, at the end\n" << Joined(run.lines);
  }
}

}  // namespace host_edges_fourth_pass_outputs_test
