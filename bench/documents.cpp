// Documents whose cost grows with what the user made, through what the host does with them:
// the load of the JSON file, the copy a render makes of the document and the JSON save.
// Two documents, written as JSON text into the run's temporary folder at start:
//   Network: 1,000 shader-network materials (1033991), each a network of 20 renderer shader
//     nodes (1033990: a "standard_surface" fed by a "noise", and 18 nodes of other shader
//     types), on 1,000 cubes (one texture tag each); every node holds the defaults of every
//     shader entry, as the plug-in writes them.
//   Nulls: 100,000 top-level nulls.
// Each step runs once per repetition; the copies and saves work on one load of each document,
// made outside their timing.
//
// Counters, per step: "values" (the values the document stores: every element's name, every
// object's placement, every entry of the containers of its elements, of the nodes' operator
// containers and of their sub-containers), "value_mb" (those values' own bytes: an id and the
// payload, a text its UTF-8 bytes, a placement its matrix), "peak_mb" (the most
// bytes allocated above the level before the step, over every allocation of the process) and
// "bytes_per_value" (peak_mb over values); the load and the copy also "held_bytes_per_value"
// (what the new document keeps once the step is done, per value), the save "file_mb" and
// "written_mb" (the file the user wrote, that the load read).
//
// Goals, in the same run: the save takes at most half as long again as the load, the copy at
// most half of it; no step needs more than four times the values' own bytes; the saved file is
// at most twice the size of the one the user wrote.
// Goal: NetworkSave <= 1.5 x NetworkLoad
// Goal: NetworkCopy <= 0.5 x NetworkLoad
// Goal: NetworkLoad:peak_mb <= 4 x NetworkLoad:value_mb
// Goal: NetworkCopy:peak_mb <= 4 x NetworkCopy:value_mb
// Goal: NetworkSave:peak_mb <= 4 x NetworkSave:value_mb
// Goal: NetworkSave:file_mb <= 2 x NetworkSave:written_mb
// Goal: NullsSave <= 1.5 x NullsLoad
// Goal: NullsCopy <= 0.5 x NullsLoad
// Goal: NullsLoad:peak_mb <= 4 x NullsLoad:value_mb
// Goal: NullsCopy:peak_mb <= 4 x NullsCopy:value_mb
// Goal: NullsSave:peak_mb <= 4 x NullsSave:value_mb
// Goal: NullsSave:file_mb <= 2 x NullsSave:written_mb
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_documentsave.h"
#include "c4d_graphview.h"
#include "host_testing.h"
#include "hostapp/document_json.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/util/ids/HashName.h"

extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);

#include "AllocationCount.h"

namespace {

constexpr int kMaterials = 1000;
constexpr int kNulls = 100000;
// The types of a network's nodes after its "standard_surface" and the "noise" that feeds it.
constexpr const char* kOtherTypes[] = {"image",    "color_correct", "layer_rgba", "ramp_rgb", "checkerboard", "multiply",
                                       "add",      "mix_rgba",      "flat",       "range",    "cell_noise",   "normal_map",
                                       "bump2d",   "utility",       "clamp",      "subtract", "uv_transform", "triplanar"};
static_assert(std::size(kOtherTypes) == 18);

std::string Id(const char* name) { return std::to_string(static_cast<Int32>(HashName(name))); }

std::string Node(const std::string& name, const char* type, int x, int y) {
  return R"({"type": 1033990, "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(, 0], "parameters": {"200": )" + Id(type) + "}}";
}

std::string NetworkDocument() {
  std::string materials, objects;
  for (int m = 0; m < kMaterials; ++m) {
    const std::string name = "Material " + std::to_string(m);
    std::string nodes = Node("Surface", "standard_surface", 300, 100) + ", " + Node("Noise", "noise", 100, 100);
    int row = 0;
    for (const char* type : kOtherTypes) nodes += ", " + Node(type, type, 100, 200 + 60 * row++);
    if (m) materials += ",\n";
    materials += R"({"type": 1033991, "name": ")" + name + R"(", "graph": {"nodes": [)" + nodes +
                 R"(], "connections": [{"from": "Surface", "output": 0, "to": null, "input": 537905099},)" +
                 R"( {"from": "Noise", "output": 0, "to": "Surface", "input": )" + Id("standard_surface.base_color") +
                 "}]}}";
    objects += R"(,
    {"type": "cube", "name": "Cube )" + std::to_string(m) + R"(", "position": [)" + std::to_string(m % 40 * 250) +
               ", 0, " + std::to_string(m / 40 * 250) + R"(], "tags": [{"type": "texture", "material": ")" + name + R"("}]})";
  }
  return R"({"name": "networks", "fps": 30, "frame": 0, "camera": "Camera", "materials": [)" + materials +
         R"(], "objects": [{"type": "camera", "name": "Camera", "position": [0, 150, -500]})" + objects + "]}";
}

std::string NullsDocument() {
  std::string objects = R"({"type": "camera", "name": "Camera", "position": [0, 150, -500]})";
  objects.reserve(objects.size() + static_cast<std::size_t>(kNulls) * 20);
  for (int i = 0; i < kNulls; ++i) objects += R"(, {"type": "null"})";
  return R"({"name": "nulls", "fps": 30, "frame": 0, "camera": "Camera", "objects": [)" + objects + "]}";
}

struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using Document = std::unique_ptr<BaseDocument, DocumentDeleter>;

// The run's folder and files; removed at the end of the process.
struct Files {
  Files() {
    folder = std::filesystem::temp_directory_path() / ("bench_documents_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path folder;
};

// The plug-in started as the host starts it, once; false when it does not start.
bool PluginReady() {
  static const bool ready = [] {
    Int32 version = 2024400;
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    if (c4d_main(C4DPL_INIT_SYS, const_cast<char*>(TAMRIK_PLUGIN_DIR), nullptr, &version) != 1) return false;
    c4d_main(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(C4DPL_INIT_SYS_MSG)), nullptr, nullptr);
    return host_testing::RunModuleInitializations() && c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr) == 1 &&
           PluginStarted;
  }();
  return ready;
}

const Files& RunFiles() {
  static const Files files;
  return files;
}

struct Source {
  std::string path;
  double mb = 0;
};
const Source& NetworkFile() {
  static const Source source = [] {
    const std::string text = NetworkDocument();
    return Source{RunFiles().Write("networks.json", text), static_cast<double>(text.size()) / 1e6};
  }();
  return source;
}
const Source& NullsFile() {
  static const Source source = [] {
    const std::string text = NullsDocument();
    return Source{RunFiles().Write("nulls.json", text), static_cast<double>(text.size()) / 1e6};
  }();
  return source;
}

// ---- What a document stores ----

struct Values {
  double count = 0;
  double bytes = 0;
};

void AddContainer(const BaseContainer& bc, Values& values);

void AddValue(const GeData& data, Values& values) {
  if (data.GetType() == DA_CONTAINER) {
    if (const BaseContainer* sub = data.GetContainer()) AddContainer(*sub, values);
    return;
  }
  values.count += 1;
  values.bytes += 4;  // the id
  switch (data.GetType()) {
    case DA_NIL: break;
    case DA_LONG: values.bytes += 4; break;
    case DA_LLONG:
    case DA_REAL:
    case DA_VOID:
    case DA_ALIASLINK: values.bytes += 8; break;
    case DA_TIME: values.bytes += 16; break;
    case DA_VECTOR: values.bytes += 24; break;
    case DA_MATRIX: values.bytes += 96; break;
    case DA_STRING: values.bytes += static_cast<double>(data.GetString().GetCStringLen(STRINGENCODING_UTF8)); break;
    case DA_FILENAME:
      values.bytes += static_cast<double>(data.GetFilename().GetString().GetCStringLen(STRINGENCODING_UTF8));
      break;
    default: values.bytes += 16; break;  // a custom data type's payload: a few numbers
  }
}

void AddContainer(const BaseContainer& bc, Values& values) {
  for (Int i = 0; i < bc.GetCount(); ++i)
    if (const GeData* data = bc.GetIndexData(i)) AddValue(*data, values);
}

void AddNodes(const GeListNode* node, Values& values) {
  for (; node; node = node->GetNext()) {
    if (const auto* element = dynamic_cast<const BaseList2D*>(node)) {
      values.count += 1;  // the name
      values.bytes += 4 + static_cast<double>(element->GetName().GetCStringLen(STRINGENCODING_UTF8));
      AddContainer(*element->GetDataInstance(), values);
    }
    if (dynamic_cast<const BaseObject*>(node)) {
      values.count += 1;  // the placement, a matrix
      values.bytes += 4 + 96;
    }
    if (const auto* gvNode = dynamic_cast<const GvNode*>(node)) AddContainer(*gvNode->GetOpContainerInstance(), values);
    std::vector<GeListHead*> branches;
    node->CollectBranches(branches);
    for (const GeListHead* head : branches) AddNodes(head->GetFirst(), values);
    AddNodes(node->GetDown(), values);
  }
}

Values StoredValues(const BaseDocument* doc) {
  Values values;
  AddNodes(doc, values);
  return values;
}

// ---- The steps ----

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Document Load(const std::string& path, benchmark::State& state) {
  std::string error;
  Document doc(hostapp::LoadDocumentJson(path, &error));
  if (!doc) state.SkipWithError(("the document does not load: " + error).c_str());
  return doc;
}

// The document of a file, loaded once for the copies and saves of the run (a load of the
// shader networks takes seconds); null when it does not load.
BaseDocument* Loaded(const Source& source, benchmark::State& state) {
  static Document networks, nulls;
  Document& doc = &source == &NetworkFile() ? networks : nulls;
  if (!doc) doc = Load(source.path, state);
  return doc.get();
}

void SetValueCounters(benchmark::State& state, const Values& values, double peakBytes) {
  state.counters["values"] = values.count;
  state.counters["value_mb"] = values.bytes / 1e6;
  state.counters["peak_mb"] = peakBytes / 1e6;
  state.counters["bytes_per_value"] = values.count > 0 ? peakBytes / values.count : 0;
}

void LoadStep(benchmark::State& state, const Source& source) {
  if (!PluginReady()) {
    state.SkipWithError("the plug-in does not start");
    return;
  }
  for (auto _ : state) {
    const long long before = gInUse.load();
    gPeak.store(before);
    const auto start = std::chrono::steady_clock::now();
    Document doc = Load(source.path, state);
    state.SetIterationTime(Seconds(start));
    if (!doc) break;
    const double peak = static_cast<double>(gPeak.load() - before);
    const double held = static_cast<double>(gInUse.load() - before);
    state.PauseTiming();
    const Values values = StoredValues(doc.get());
    SetValueCounters(state, values, peak);
    state.counters["held_bytes_per_value"] = values.count > 0 ? held / values.count : 0;
    doc.reset();
    state.ResumeTiming();
  }
}

void CopyStep(benchmark::State& state, const Source& source) {
  if (!PluginReady()) {
    state.SkipWithError("the plug-in does not start");
    return;
  }
  BaseDocument* doc = Loaded(source, state);
  if (!doc) return;
  const Values values = StoredValues(doc);
  for (auto _ : state) {
    const long long before = gInUse.load();
    gPeak.store(before);
    const auto start = std::chrono::steady_clock::now();
    Document copy(static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_NONE, nullptr)));
    state.SetIterationTime(Seconds(start));
    if (!copy) {
      state.SkipWithError("the document is not copied");
      break;
    }
    const double peak = static_cast<double>(gPeak.load() - before);
    const double held = static_cast<double>(gInUse.load() - before);
    state.PauseTiming();
    SetValueCounters(state, values, peak);
    state.counters["held_bytes_per_value"] = values.count > 0 ? held / values.count : 0;
    copy.reset();
    state.ResumeTiming();
  }
}

void SaveStep(benchmark::State& state, const Source& source, const char* name) {
  if (!PluginReady()) {
    state.SkipWithError("the plug-in does not start");
    return;
  }
  BaseDocument* doc = Loaded(source, state);
  if (!doc) return;
  const Values values = StoredValues(doc);
  const std::filesystem::path out = RunFiles().folder / name;
  for (auto _ : state) {
    const long long before = gInUse.load();
    gPeak.store(before);
    const auto start = std::chrono::steady_clock::now();
    const Bool saved = SaveDocument(doc, Filename(String(out.string().c_str())), SAVEDOCUMENTFLAGS_NONE,
                                    hostapp::kJsonDocumentFormat);
    state.SetIterationTime(Seconds(start));
    if (!saved) {
      state.SkipWithError("the document is not saved");
      break;
    }
    const double peak = static_cast<double>(gPeak.load() - before);
    state.PauseTiming();
    SetValueCounters(state, values, peak);
    std::error_code error;
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(out, error)) / 1e6;
    state.counters["written_mb"] = source.mb;
    std::filesystem::remove(out, error);
    state.ResumeTiming();
  }
}

void NetworkLoad(benchmark::State& state) { LoadStep(state, NetworkFile()); }
void NetworkCopy(benchmark::State& state) { CopyStep(state, NetworkFile()); }
void NetworkSave(benchmark::State& state) { SaveStep(state, NetworkFile(), "networks_saved.json"); }
void NullsLoad(benchmark::State& state) { LoadStep(state, NullsFile()); }
void NullsCopy(benchmark::State& state) { CopyStep(state, NullsFile()); }
void NullsSave(benchmark::State& state) { SaveStep(state, NullsFile(), "nulls_saved.json"); }
BENCHMARK(NetworkLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NetworkCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NetworkSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NullsLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NullsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NullsSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
