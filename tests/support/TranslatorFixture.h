// A render job in miniature for translator tests: a document, a renderer universe, a
// render context pointing at a translation graph, and a translator class whose node entry,
// links and exports a test chooses.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "host_testing.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "support/DocFixture.h"

namespace translator_fixture {

// A generator that makes no cache of its own (tests install caches by hand).
constexpr Int32 kTestGenerator = 1999101;

struct BareTag : TagData {
  static NodeData* Alloc() { return NewObjClear<BareTag>(); }
};
// A video post without behaviour whose settings a test fills.
constexpr Int32 kTestVideoPost = 1999131;
struct BareVideoPost : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<BareVideoPost>(); }
};
struct BareGenerator : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BareGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject*, const HierarchyHelp*) override { return nullptr; }
};

// Registers the test generator and the renderer object tag, bare (only its settings matter
// here).
inline void RegisterTestTypes() {
  if (!FindPlugin(kOstrelObjectTagId))
    RegisterTagPlugin(kOstrelObjectTagId, String("Ostrel Tag"), TAG_VISIBLE, &BareTag::Alloc, String(), nullptr, 0);
  if (!FindPlugin(kTestGenerator))
    RegisterObjectPlugin(kTestGenerator, String("TestGen"), OBJECT_GENERATOR, &BareGenerator::Alloc, String(),
                         nullptr, 0);
}

// A translator whose entry name and behaviour the test sets.
class TestTranslator : public AbstractTranslator {
public:
  TestTranslator(BaseList2D* element, RenderContext* context, const char* entry = "lambert",
                 std::vector<std::string>* deleted = nullptr)
      : AbstractTranslator("TestTranslator", element, context), entry(entry), deletedLog(deleted) {}
  ~TestTranslator() override {
    if (deletedLog) deletedLog->push_back(label);
  }
  const char* GetNodeEntryName() override { return entry; }
  Float GetUnitScale() override { return unitScale; }
  BaseObject* GetPolygonObject(Int32 index) override {
    BaseObject* cache = element() ? static_cast<BaseObject*>(element())->GetCache() : nullptr;
    for (Int32 i = 0; cache && i < index; ++i) cache = cache->GetNext();
    return cache;
  }
  BaseList2D* element() const { return GetElement(); }

  const char* entry;
  Float unitScale = 1.0;
  std::string label;
  std::vector<std::string>* deletedLog;
};

class TranslatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTestTypes();
    hosttest::ClearConsole();
    BeginRendererSession(0, false, false, nullptr);
    universe = OxUniverse();
    doc = BaseDocument::Alloc();
    UseMetres(doc);
    context.SetDocument(doc);
    context.SetUniverse(universe);
    context.SetTranslationGraph(&graph);
    callback = OxMsgRegisterCallback(&TranslatorTest::Collect, OX_LOG_ALL, &rendererMessages);
  }
  void TearDown() override {
    OxMsgDeregisterCallback(callback);
    graph.Clear(true);
    BaseDocument::Free(doc);
    OxUniverseDestroy(universe);
    EndRendererSession();
  }

  // The translator tests state their positions and scales in metres, one document unit each
  // (a new host document measures in centimetres).
  static void UseMetres(BaseDocument* document) { UseUnit(document, DOCUMENT_UNIT_M); }
  // The document measures in `unit`.
  static void UseUnit(BaseDocument* document, DOCUMENT_UNIT unit) {
    UnitScaleData* value = UnitScaleData::Alloc();
    value->SetUnitScale(1.0, unit);
    BaseContainer general = document->GetDocumentData(DOCUMENTSETTINGS_GENERAL);
    general.SetData(DOCUMENT_DOCUNIT, GeData(CUSTOMDATATYPE_UNITSCALE, *value));
    UnitScaleData::Free(value);
    document->SetDocumentData(DOCUMENTSETTINGS_GENERAL, general);
  }

  // Motion blur on in a bare renderer video post of the render settings, two motion keys.
  void EnableMotionBlur() {
    constexpr Int32 kMotionBlurSetting = 1200;
    if (!FindPlugin(kTestVideoPost))
      RegisterVideoPostPlugin(kTestVideoPost, String("Test Post"), 0, &BareVideoPost::Alloc, String(), 0, 0);
    BaseVideoPost* videoPost = BaseVideoPost::Alloc(kTestVideoPost);
    videoPost->GetDataInstance()->SetBool(kMotionBlurSetting, true);
    doc->GetActiveRenderData()->InsertVideoPostLast(videoPost);
    context.SetVideoPost(videoPost);
    context.SetMotionKeyCount(2);
  }

  // An object under parent (as its last child), or at the end of the top level.
  BaseObject* Add(Int32 type, const char* name, BaseObject* parent = nullptr) {
    return doc_fixture::AddObject(doc, type, name, parent);
  }

  // What the interactive render does with a changed translator: Init again in batch mode,
  // so that the translators it links are registered and the ones it drops are deleted.
  void Update(AbstractTranslator* translator) {
    graph.BeginBatch();
    translator->SetLinksValid(false);
    translator->Relink();
    graph.ApplyPendingChanges();
    graph.EndBatch();
  }

  // A translator owned by the test (not registered) unless handed to the graph.
  TestTranslator* Make(BaseList2D* element, const char* entry = "lambert") {
    return new TestTranslator(element, &context, entry);
  }

  static void Collect(int, int, const char* message, OtParamValueMap*, void* user) {
    const std::string text = message ? message : "";
    const std::size_t at = text.find("[tamrik] ");
    static_cast<std::vector<std::string>*>(user)->push_back(at == std::string::npos ? text : text.substr(at + 9));
  }
  // How many renderer messages (without the prefix) contain the text.
  int RendererMessageCount(const std::string& text) const {
    int count = 0;
    for (const std::string& message : rendererMessages)
      if (message.find(text) != std::string::npos) ++count;
    return count;
  }

  unsigned callback = 0;
  std::vector<std::string> rendererMessages;
  BaseDocument* doc = nullptr;
  OtUniverse* universe = nullptr;
  TranslationGraph graph;
  RenderContext context;
};

}  // namespace translator_fixture
