/*
 * Fills a ProceduralContent with an object's geometry in up to two attempts, each inside its own
 * PreviewSession. The first expands the object's node into a second universe and collects the
 * shapes from there; if the content then holds no geometry, the second renders the session's
 * universe and collects from that. Both get their node from CreateProceduralPreviewNode, which
 * asks the registered translator before it turns to the registry entry. Nodes live in a universe,
 * so the geometry has to be collected before that universe is destroyed.
 */
#include "plugin/procedural/ProceduralPreviewLoader.h"

#include <memory>

#include "c4d.h"
#include "ox/ox.h"
#include "ox/procedural.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/procedural/ProceduralContent.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/maths/Units.h"

namespace {

ProceduralTranslatorExport translatorExport = nullptr;


constexpr int kPolygonViewport = OX_PROCEDURAL_VIEWPORT_POLYGONS;

// A renderer session with its universe for one load; both end with the scope.
class PreviewSession {
public:
  PreviewSession() {
    RendererLogSettings log;
    log.consoleCallback = true;
    log.logMask = 4;
    log.maxWarnings = 5;
    BeginRendererSession(1, true, true, &log);
    universe = OxUniverse();
  }
  ~PreviewSession() {
    // The reverse of the constructor's order: the universe was made inside the renderer session
    // and has to go before that session ends.
    OxUniverseDestroy(universe);
    EndRendererSession();
  }
  PreviewSession(const PreviewSession&) = delete;
  PreviewSession& operator=(const PreviewSession&) = delete;

  // Options from the document and the object's node; null when the object gives none.
  OtNode* Prepare(BaseDocument* doc, BaseObject* object) {
    OtNode* options = OxUniverseGetOptions(universe);
    SetProceduralSearchPath(options, doc);
    SetPluginSearchPath(options, doc);
    const GeData units = object->GetDataInstance()->GetData(PROCEDURAL_SCENE_UNITS);
    // The pointer refers to data held by units, so units must stay in scope while it is read. The
    // factor 0.01 turns centimeters into meters: a unit of one inch is 2.54 cm and gives 0.0254.
    const auto* unit = static_cast<const UnitScaleData*>(units.GetCustomDataType(CUSTOMDATATYPE_UNITSCALE));
    OxNodeSetFlt(options, ParamNames::kMetersPerUnit, static_cast<float>(UnitScaleToCentimeters(unit) * 0.01));
    OtNode* node = CreateProceduralPreviewNode(doc, object, universe);
    // The preview is built in the object's own space.
    if (node) OxNodeSetMatrix(node, ParamNames::kMatrix, OxM4Identity());
    return node;
  }

  OtUniverse* universe = nullptr;
};

}  // namespace

void LoadProceduralPreview(BaseObject* object, ProceduralContent& content) {
  if (!object) return;
  {
    PreviewSession session;
    if (OtNode* node = session.Prepare(GetActiveDocument(), object)) {
      OtUniverse* view = OxUniverse();
      OtParamValueMap* params = OxParamValueMap();
      OxParamValueMapSetFlt(params, "time", 0.0f);
      // Zero means success. Otherwise the content is marked loaded and gets no shapes from this
      // attempt.
      if (OxProceduralViewport(node, view, kPolygonViewport, params) == 0)
        content.CollectGeometry(node, view);
      else
        content.SetLoaded(true);
      OxParamValueMapDestroy(params);
      OxUniverseDestroy(view);
    } else {
      content.SetLoaded(true);
    }
  }
  // Checked after the inner scope has closed, so the first session has ended before the render
  // attempt begins its own.
  const ProceduralGeometrySnapshot geometry = content.GetGeometry();
  if (!geometry || geometry->empty()) LoadProceduralPreviewByRender(object, content);
}

void LoadProceduralPreviewByRender(BaseObject* object, ProceduralContent& content) {
  if (!object) return;
  PreviewSession session;
  OtNode* node = session.Prepare(GetActiveDocument(), object);
  if (!node) return;
  OtRenderSession* render = OxRenderSession(session.universe, 0);
  if (RenderAndWait(render, OX_RENDER_MODE_FREE) == OX_SUCCESS)
    content.CollectGeometry(node, session.universe);
  else
    content.SetLoaded(true);
  OxRenderSessionDestroy(render);
}

OtNode* CreateProceduralPreviewNode(BaseDocument* doc, BaseObject* object, OtUniverse* universe) {
  if (!object || !universe) return nullptr;
  OtNode* node = nullptr;
  // A true result is final even when node is still null: the registry entry must not stand in for
  // a translator that is disabled.
  if (translatorExport && translatorExport(doc, object, universe, node)) return node;
  const Int32 type = object->GetDataInstance()->GetInt32(PROCEDURAL_TYPE, kProceduralTypeFile);
  C4DOxProcedurals* entries = C4DOxProcedurals::GetInstance(true);
  NodeEntryInfo* entry = entries ? entries->FindByKey(type) : nullptr;
  return entry ? OxNode(universe, entry->name.c_str(), OtString(), nullptr) : nullptr;
}

void SetProceduralTranslatorExport(ProceduralTranslatorExport exporter) { translatorExport = exporter; }
