// The interactive render's edit road: one material's colour changes while the IPR runs, and
// the clock stops when the core sees that material's colour written again. Two documents in
// one run, 10 and 10,000 cubes, each cube with a material of its own, plus a camera and a
// light; the core's render is scripted (every pass ends at once), so no ray casting is timed.
//
// Each edit goes through the product's own road: the colour is set through the host SDK, the
// host evaluates the document, and in that evaluation the plug-in's scene hook finds the
// change, queues it, applies it and restarts the render. The reported time is the median over
// the edits of the plug-in's share: from the moment the evaluation reaches the plug-in's
// scene hook (marked by a hook of the benchmark's own that runs just before it) up to the
// colour written. It holds the hook's change scan, the queue and the re-export of the one
// material.
//
// Counters (medians, in milliseconds unless said):
// - host_evaluation_ms: the host's evaluation of the edit before the plug-in's hook;
// - plugin_share_ms: the reported time;
// - scan_ms: the hook alone on the unchanged document (an evaluation with nothing changed,
//   from the marker before the hook to a marker right after it): the change scan that finds
//   nothing, with no queue and no re-export;
// - idle_host_evaluation_ms: the host's part of that same evaluation, before the hook;
// - translators: the translators of the IPR's graph; scan_per_translator_us: scan_ms per
//   translator, in microseconds;
// - scan_cpu_ms, host_evaluation_cpu_ms: scan_ms and host_evaluation_ms in the processor time
//   of the evaluating thread, which runs both (the scan starts no thread of its own).
// Each edit is followed by one evaluation of the unchanged document, so that the scan and the
// host's evaluation it is held to are measured side by side under the same load of the
// machine; the program's repetitions (scripts/bench.sh) give their spread.
//
// Reported without a goal: IprEdit/10000 against IprEdit/10 (the whole share at 10,000 cubes
// against 10), which the scan makes grow with the scene: it visits every translator of the
// graph on every evaluation by design (a fixed number of dirty and rebuild tests each).
//
// An edit's share at 10,000 cubes is at most twice the scan of the unchanged document (the
// floor every evaluation pays while the IPR renders): the queue and re-export of the one
// changed material cost no more than the scan of the whole graph.
// Goal: IprEdit/10000:plugin_share_ms <= 2 x IprEdit/10000:scan_ms
// The scan rides on every evaluation of the document while the IPR renders. Each cube is four
// translators (the cube, its texture tag, its material and the material's shading node), each
// visited once in the scan's order of tests (refresh, rebuild test, dirty test); every visit
// costs no more than the host's own evaluation of one object, so that the scan of 10,000 cubes
// costs at most four host evaluations of the document. Both are held in the thread's processor
// time: on a loaded machine the thread also waits for a core, and a wait that falls in the
// shorter evaluation would weigh more there than in the scan.
// Goal: IprEdit/10000:scan_cpu_ms <= 4 x IprEdit/10000:host_evaluation_cpu_ms
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_hosttypes.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "hostapp/document_json.h"
#include "ox_testing.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/translators/framework/AbstractTranslator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEdits = 60;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

std::string CubesDocument(int cubes) {
  std::string materials, objects;
  for (int i = 0; i < cubes; ++i) {
    const std::string n = std::to_string(i);
    if (i) materials += ",";
    materials += R"({"type": "material", "name": "M)" + n + R"(", "parameters": {"2100": [0.8, 0.1, 0.1]}})";
    objects += R"(, {"type": "cube", "name": "C)" + n + R"(", "position": [)" + std::to_string((i % 100) * 30) + ", 0, " +
               std::to_string((i / 100) * 30) + R"(], "parameters": {"1100": [20, 20, 20]}, "tags": [{"type": "texture", )" +
               R"("name": "T", "material": "M)" + n + R"("}]})";
  }
  return R"({"name": "cubes", "fps": 30, "frame": 0, "camera": "Camera", "materials": [)" + materials +
         R"(], "objects": [{"type": "camera", "name": "Camera", "position": [0, 150, -500]},
           {"type": "light", "name": "Sun", "position": [-300, 400, -400], "parameters": {"90002": 3}})" +
         objects + R"(], "renderData": [{"name": "Ostrel", "active": true,
           "parameters": {"5008": 64, "5009": 48, "5300": 1029988},
           "videoPosts": [{"type": 1029988, "name": "Ostrel"}]}]})";
}

// The plug-in's scene hook runs its part of an evaluation at this priority.
constexpr Int32 kPluginHookPriority = 10100;
constexpr Int32 kMarkerHookId = 1059901;  // the benchmark's own

// When the evaluation in progress reached the plug-in's scene hook, and when it left it; and
// the evaluating thread's processor time at both.
std::atomic<Clock::rep> g_hookReached{0};
std::atomic<Clock::rep> g_hookLeft{0};
std::atomic<double> g_hookReachedCpu{0};
std::atomic<double> g_hookLeftCpu{0};

// The processor time of the calling thread, in milliseconds.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// A scene hook of the benchmark's that runs right before the plug-in's and right after it: it
// marks the end of the host's own part of an evaluation and the end of the plug-in's hook.
class HookMarker : public SceneHookData {
 public:
  static NodeData* Alloc() { return NewObjClear<HookMarker>(); }
  Bool AddToExecution(BaseSceneHook* node, PriorityList* list) override {
    if (list) {
      list->Add(node, kPluginHookPriority - 1, EXECUTIONFLAGS_NONE);
      list->Add(node, kPluginHookPriority + 1, EXECUTIONFLAGS_NONE);
    }
    return true;
  }
  EXECUTIONRESULT Execute(BaseSceneHook* node, BaseDocument* doc, BaseThread* bt, Int32 priority,
                          EXECUTIONFLAGS flags) override {
    if (priority == kPluginHookPriority - 1) {
      g_hookReachedCpu = ThreadCpuMs();
      g_hookReached = Clock::now().time_since_epoch().count();
    }
    if (priority == kPluginHookPriority + 1) {
      g_hookLeft = Clock::now().time_since_epoch().count();
      g_hookLeftCpu = ThreadCpuMs();
    }
    return SceneHookData::Execute(node, doc, bt, priority, flags);
  }
};

void RegisterPlugins() {
  static const bool registered = [] {
    OstrelRenderer::Register();
    OstrelSceneHook::Register();
    RegisterSceneHookPlugin(kMarkerHookId, String("benchmark marker"), 0, &HookMarker::Alloc, 3000, 0);
    return true;
  }();
  (void)registered;
  ModuleManager::GetInstance().Clear();
  RegisterBuiltinModule();
}

void IprEdit(benchmark::State& state) {
  const int cubes = static_cast<int>(state.range(0));
  RegisterPlugins();
  std::string error;
  BaseDocument* doc = hostapp::ParseDocumentJson(CubesDocument(cubes), ".", &error);
  if (!doc) {
    state.SkipWithError(error.c_str());
    return;
  }
  InsertBaseDocument(doc);
  SetActiveDocument(doc);
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED};
  OxTestingSetRenderScript(script);

  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->Start();
  auto waitForPass = [&] {
    while (ipr->IsRendering()) std::this_thread::yield();
  };
  waitForPass();

  std::vector<BaseMaterial*> materials;
  for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext()) materials.push_back(m);
  std::vector<double> shares, evaluations, scans, idleEvaluations, evaluationsCpu, scansCpu;
  // The scan alone: an evaluation of the unchanged document, from the hook's start to its
  // end. The hook scans every translator and finds nothing to queue: nothing is re-exported.
  auto scanUnchanged = [&] {
    g_hookReached = 0;
    g_hookLeft = 0;
    const auto start = Clock::now();
    doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    if (!g_hookReached || !g_hookLeft || ipr->HasPendingChanges()) {
      state.SkipWithError("the unchanged document's evaluation did not pass the scene hook idle");
      return false;
    }
    scans.push_back(Ms(Clock::duration(g_hookLeft.load() - g_hookReached.load())));
    scansCpu.push_back(g_hookLeftCpu.load() - g_hookReachedCpu.load());
    idleEvaluations.push_back(Ms(Clock::time_point{Clock::duration(g_hookReached.load())} - start));
    return true;
  };
  int edit = 0;
  for (auto _ : state) {
    for (int e = 0; e < kEdits; ++e, ++edit) {
      BaseMaterial* material = materials[static_cast<size_t>(edit * 7919) % materials.size()];
      AbstractTranslator* translator = ipr->GetGraph().FindByElement(material);
      OtNode* node = translator ? translator->GetNode() : nullptr;
      if (!node) {
        state.SkipWithError("material without renderer node");
        break;
      }
      std::atomic<Clock::rep> written{0};
      OxTestingWatchParameter(node, "base_color", [&] { written = Clock::now().time_since_epoch().count(); });
      const double shade = 0.1 + 0.8 * ((edit % 10) / 10.0);
      material->SetParameter(DescID(MATERIAL_COLOR_COLOR), GeData(Vector(shade, 0.2, 0.9)), DESCFLAGS_SET_NONE);

      g_hookReached = 0;
      const double startCpu = ThreadCpuMs();
      const auto start = Clock::now();
      doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
      OxTestingWatchParameter(nullptr, nullptr, nullptr);
      if (!written || !g_hookReached) {
        state.SkipWithError("the scene hook did not write the material's colour");
        break;
      }
      const Clock::time_point reached{Clock::duration(g_hookReached.load())};
      const Clock::time_point end{Clock::duration(written.load())};
      evaluations.push_back(Ms(reached - start));
      evaluationsCpu.push_back(g_hookReachedCpu.load() - startCpu);
      shares.push_back(Ms(end - reached));
      waitForPass();
      if (!scanUnchanged()) break;
    }
    state.SetIterationTime(Median(shares) / 1000.0);
  }
  const double translators = static_cast<double>(ipr->GetGraph().Size());
  state.counters["host_evaluation_ms"] = Median(evaluations);
  state.counters["plugin_share_ms"] = Median(shares);
  state.counters["scan_ms"] = Median(scans);
  state.counters["host_evaluation_cpu_ms"] = Median(evaluationsCpu);
  state.counters["scan_cpu_ms"] = Median(scansCpu);
  state.counters["idle_host_evaluation_ms"] = Median(idleEvaluations);
  state.counters["translators"] = translators;
  state.counters["scan_per_translator_us"] = translators > 0 ? Median(scans) * 1000.0 / translators : 0.0;

  IPRenderer::DestroyInstance();
  OxTestingClearRenderScript();
  SetActiveDocument(nullptr);
  KillDocument(doc);
}

}  // namespace

BENCHMARK(IprEdit)->Arg(10)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
