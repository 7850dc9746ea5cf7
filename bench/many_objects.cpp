// A document of very many top-level objects through what the host does with it before a
// render reads it: the load of its JSON text (each object built and appended to the
// document's list) and the copy the render makes of the document (each object cloned and
// appended to the copy's). The documents are the cube example's objects and N nulls, N =
// 10,000 and 100,000, both in this run.
//
// An append to a list once walked the whole list to find its end, so that the load and the
// copy grew with the square of the objects: 100,000 nulls took minutes, most of them in
// silence between "rendering frame 0" and "Reading the scene". An append now takes the
// list's last node as a host's list does, and both grow with the objects: ten times the
// objects cost at most twelve times the time.
// Goal: LoadAndCopy/100000 <= 12 x LoadAndCopy/10000
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "hostapp/document_json.h"

namespace {

std::string NullsDocument(int nulls) {
  std::string objects = R"({"type": "camera", "name": "Camera", "position": [0, 150, -500]},
      {"type": "light", "name": "Sun", "position": [-300, 400, -400]},
      {"type": "cube", "name": "Cube", "parameters": {"1100": [200, 200, 200]}})";
  objects.reserve(objects.size() + static_cast<std::size_t>(nulls) * 20);
  for (int i = 0; i < nulls; ++i) objects += R"(, {"type": "null"})";
  return R"({"name": "nulls", "fps": 30, "frame": 0, "camera": "Camera", "objects": [)" + objects + "]}";
}

struct DocumentDeleter {
  void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};

void LoadAndCopy(benchmark::State& state) {
  const int nulls = static_cast<int>(state.range(0));
  const std::string text = NullsDocument(nulls);
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<BaseDocument, DocumentDeleter> doc(hostapp::ParseDocumentJson(text, ".", &error));
    if (!doc) {
      state.SkipWithError(error.c_str());
      break;
    }
    std::unique_ptr<BaseDocument, DocumentDeleter> copy(static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_NONE, nullptr)));
    benchmark::DoNotOptimize(copy.get());
  }
  state.counters["objects"] = nulls + 3;
}
BENCHMARK(LoadAndCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
