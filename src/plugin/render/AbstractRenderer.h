// One render job from start to end: admission, translators of the host document, the
// renderer session with its own universe, the scene export per motion key, the concrete
// renderer's render, and clean-up. The base of every renderer and exporter.
//
// Ownership: the renderer owns its RenderContext and its TranslationGraph (which owns the
// translators); universe and render session live from BeginSession to Cleanup. A renderer
// runs on its caller's thread; CanStartRender holds the render-session registry mutex
// while it decides.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/core/RendererSession.h"

class AbstractTranslator;
class BaseList2D;
class BaseObject;
class BaseTag;
struct VideoPostStruct;

// What BeginSession hands to FillSessionSettings and then to the renderer session.
struct SessionSettings {
  RendererLogSettings log;
  RenderLogRecord record;
};

// Core log masks by the video post's verbosity (0 to 3); other values give 0.
uint32_t LogMaskForVerbosity(Int32 verbosity);

// What doRender hands to RenderThreadMain on a core thread.
struct RenderThreadData {
  OtRenderSession* session = nullptr;
  int result = 0;
};


class AbstractRenderer {
public:
  AbstractRenderer();
  virtual ~AbstractRenderer();
  AbstractRenderer(const AbstractRenderer&) = delete;
  AbstractRenderer& operator=(const AbstractRenderer&) = delete;

  // The renderer a pointer names, or null when it names none that is alive now: render data
  // hands renderers to the video post as bare pointers, which a copied or stale container
  // may still carry after their renderer is gone.
  static AbstractRenderer* FindLive(const void* pointer);

  // Registers a core message callback for render messages (mask 0x2000) with this renderer
  // as its user data; the newest id is kept.
  virtual void RegisterLogCallback(OxMsgCallback callback);
  virtual void DeregisterLogCallback();
  virtual bool QueryDisplayFlag();
  // Fresh context, empty selection, filter off.
  virtual void Reset();
  // Fills the context from the host's render call: document, thread, a copy of the render
  // data, the view record, frame size and region less the borders, and the search switch.
  virtual void SetupFromRenderCall(VideoPostStruct* call);
  virtual void CreateRenderContext();
  virtual bool IsMotionBlurEnabled();
  // False when the job may not start (a second GPU render); the context is then stopped.
  // An admitted GPU job holds its place in the render-session registry from here on.
  virtual bool CanStartRender();
  virtual void CreateTranslators();
  virtual void initTranslators();
  // Log, statistics and profile settings of the job from the render data and video post.
  virtual void FillSessionSettings(SessionSettings& settings);
  // The message text after its first '|', trimmed; empty when it comes from another universe.
  virtual std::string HandleLogMessage(const char* text, const OtParamValueMap* metadata);
  virtual Int32 GetSessionMode() { return 0; }
  virtual void BeginSession();
  virtual void ExportTranslators(const std::vector<AbstractTranslator*>& list, Int32 step, bool preExport, bool doExport);
  virtual void Cleanup();
  virtual void ClearTranslators();
  // Re-resolves the element of every translator that this export wrote (it has update
  // flags) and stores its dirty snapshot, so that the next comparison starts from what was
  // exported.
  virtual void ReleaseTranslators();
  virtual void OnMotionStep() {}
  virtual void exportScene();
  virtual void VerifyTxFiles();
  // Merges folders into a ';'-separated search-path option of the options node, skipping
  // folders already listed, also as a path relative to the document folder.
  void MergeSearchPaths(const std::set<std::string>& folders, const char* optionName);
  // Rebuilds the background object-mask shaders in the options' "aov_shaders" list from the
  // object-mask tags of the background and environment objects.
  void UpdateAovShaders();
  // The translator of one background object-mask tag; not registered in the graph.
  AbstractTranslator* NewMaskTranslator(BaseTag* tag);
  const std::vector<std::unique_ptr<AbstractTranslator>>& GetMaskTranslators() const { return _maskTranslators; }
  // Clones each driver node once per recorded postfix ("<driver>_<postfix>").
  virtual void ExpandDriverPostfixes();
  virtual Int32 doRender() = 0;
  // Runs the steps of the job; 0 success, 6 interrupted, 9 failed or refused.
  virtual Int32 render();
  // False, with one error naming it, when the job's colour manager cannot read its
  // configuration: its colours would reach the image unconverted.
  bool CheckColorConfiguration();

  void AddTranslator(AbstractTranslator* translator);
  AbstractTranslator* FindTranslator(BaseList2D* element) const;
  void AddSelectedObject(BaseList2D* element, bool includeChildren);
  void SetSelectionFilter(bool on) { _selectionFilter = on; }
  bool IsSelectedForExport(AbstractTranslator* translator) const;
  void CreateObjectTranslators(BaseObject* object);
  // Adds a translator the selection accepts; releases and deletes any other. Null when it is gone.
  AbstractTranslator* AddIfSelected(AbstractTranslator* translator);
  // Usage analytics of a final or interactive render: the default material system and the
  // counts of legacy and node materials.
  void SendUsagePayloads();
  // Body of the core thread that doRender implementations start.
  static unsigned RenderThreadMain(void* data);

  RenderContext* GetContext() const { return _context.get(); }
  TranslationGraph& GetGraph() { return _graph; }
  const std::vector<AbstractTranslator*>& GetMotionTranslators() const { return _motionTranslators; }
  const std::vector<AbstractTranslator*>& GetStaticTranslators() const { return _staticTranslators; }

  // Phase timings of the last render, in seconds of processor time.
  float creationTime = 0, sessionTime = 0, exportTime = 0, renderTime = 0, cleanupTime = 0, totalTime = 0;

protected:
  unsigned _logCallbackId = 0;  // 0: none registered
  std::set<BaseList2D*> _selectedObjects;
  bool _selectionFilter = false;
  std::vector<AbstractTranslator*> _motionTranslators;
  std::vector<AbstractTranslator*> _staticTranslators;
  std::vector<std::unique_ptr<AbstractTranslator>> _maskTranslators;
  TranslationGraph _graph;
  std::unique_ptr<RenderContext> _context;
  // Counts the contexts made; with the graph's membership version it tells whether the
  // context's light list is still current.
  uint64_t _contextGeneration = 0;
  uint64_t _lightsContextGeneration = ~uint64_t{0};
  uint64_t _lightsVersion = 0;
  std::vector<AbstractTranslator*> _released;  // scratch of ReleaseTranslators
  std::vector<AbstractTranslator*> _exported;  // scratch of initTranslators
  // The registered translators with update flags, in graph order.
  void CollectTranslatorsToExport(std::vector<AbstractTranslator*>& out);
};
