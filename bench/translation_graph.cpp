// The translation graph as the interactive render uses it: N translators over host objects
// in triples (geometry → material → shader, each linking the next as a part, with
// dependency pairs and connection records between their nodes), switched to batch mode.
//
// Update: marking one shader dirty after a host data change (IsDirty,
// PropagateUpdateFlags, QueueUpdate) and applying the batch. Goal: the time at 100,000
// translators is at most 2x the time at 1,000 of the same run (the baseline: that same
// update, marking through applying, in a graph of 1,000 translators): an update costs what
// the change touches, not what the scene holds.
// Goal: UpdateOneShader/100000 <= 2 x UpdateOneShader/1000
//
// Build: creation, AddTranslator, pairs and OrderByDependencies, reported per translator
// for each N (counter "per_translator").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "c4d.h"
#include "c4d_baseobject.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"

namespace {

class BenchTranslator : public AbstractTranslator {
public:
  BenchTranslator(BaseList2D* element, RenderContext* context, const char* entry)
      : AbstractTranslator("BenchTranslator", element, context), entry_(entry) {}
  const char* GetNodeEntryName() override { return entry_; }

private:
  const char* entry_;
};

// One job: host objects, a universe, a context and its graph.
class Job {
public:
  explicit Job(int translators) {
    OxBegin();
    universe_ = OxUniverse();
    context_.SetUniverse(universe_);
    context_.SetTranslationGraph(&graph_);
    const int triples = translators / 3;
    objects_.reserve(static_cast<size_t>(triples) * 3);
    for (int i = 0; i < triples; ++i) {
      BaseObject* geometryObject = NewObject();
      BaseObject* materialObject = NewObject();
      BaseObject* shaderObject = NewObject();
      auto* geometry = new BenchTranslator(geometryObject, &context_, "polymesh");
      auto* material = new BenchTranslator(materialObject, &context_, "standard_surface");
      auto* shader = new BenchTranslator(shaderObject, &context_, "image");
      geometry->AddLink(material, true);
      material->AddLink(shader, true);
      for (AbstractTranslator* t : {geometry, material, shader}) t->CreateNode();
      graph_.AddTranslator(geometry);
      graph_.AddDependencyPair(shader, material);
      graph_.AddDependencyPair(material, geometry);
      material->LinkTranslatorOutputTo(shader, "", material->GetNode(), "base_color");
      graph_.RecordConnection(material, "", geometry->GetNode(), "shader", false);
      shaders_.push_back(shader);
      shaderObjects_.push_back(shaderObject);
    }
    graph_.OrderByDependencies();
  }
  ~Job() {
    graph_.Clear(true);
    for (BaseObject*& object : objects_) BaseObject::Free(object);
    OxUniverseDestroy(universe_);
    OxEnd();
  }
  void Snapshot() {
    for (auto it = graph_.Begin(); it != graph_.End(); ++it) (*it)->StoreDirtySnapshot();
  }

  TranslationGraph graph_;
  RenderContext context_;
  std::vector<AbstractTranslator*> shaders_;
  std::vector<BaseObject*> shaderObjects_;

private:
  BaseObject* NewObject() {
    objects_.push_back(BaseObject::Alloc(Onull));
    return objects_.back();
  }
  OtUniverse* universe_ = nullptr;
  std::vector<BaseObject*> objects_;
};

void BuildGraph(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto job = std::make_unique<Job>(n);
    const auto end = std::chrono::steady_clock::now();
    seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    benchmark::DoNotOptimize(job->graph_.Size());
  }
  state.counters["ns_per_translator"] = seconds * 1e9 / n;
}

void UpdateOneShader(benchmark::State& state) {
  Job job(static_cast<int>(state.range(0)));
  job.Snapshot();
  job.graph_.BeginBatch();
  const size_t middle = job.shaders_.size() / 2;
  AbstractTranslator* shader = job.shaders_[middle];
  BaseObject* host = job.shaderObjects_[middle];
  for (auto _ : state) {
    host->SetDirty(DIRTYFLAGS_DATA);
    shader->InvalidateDirtyState();
    const bool dirty = shader->IsDirty();
    shader->PropagateUpdateFlags();
    job.graph_.QueueUpdate(shader);
    job.graph_.ApplyPendingChanges();
    shader->StoreDirtySnapshot();
    benchmark::DoNotOptimize(dirty);
  }
}

}  // namespace

BENCHMARK(BuildGraph)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateOneShader)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
