/*
 * Writes the graph of an operators object to a scene file and builds one from such a file. Export
 * checks the object and hands it to an exporter that extends the general scene export, resets the
 * options node and records the graph's root operator as the target. Import loads the file into a
 * universe of its own, collects the operator nodes and passes them to ImportOperatorNodes together
 * with a colour manager and a length scale. The universe lives only as long as the ImportSession,
 * so the node pointers must not outlive it.
 */
#include "plugin/operator/editor/OperatorGraphFiles.h"

#include <memory>
#include <string>
#include <vector>

#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/operator/editor/OperatorGraphImport.h"
#include "plugin/operator/editor/OstrelOperatorNetworkEditor.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/maths/Units.h"

namespace {

// What an import reads: the options and the operators.
constexpr int kImportedNodes = OX_NODE_OPTIONS | OX_NODE_OPERATOR;
constexpr Float kCentimetresPerMetre = 100.0;

// One user of the renderer session for an import; its universe goes first, on every path.
class ImportSession {
public:
  ImportSession() { BeginRendererSession(1, true, true, nullptr); }
  ~ImportSession() {
    if (universe) OxUniverseDestroy(universe);
    EndRendererSession();
  }
  // A copy would destroy the same universe and end the session a second time.
  ImportSession(const ImportSession&) = delete;
  ImportSession& operator=(const ImportSession&) = delete;
  OtUniverse* universe = nullptr;
};

// The file's name without folder and suffix.
String ObjectNameOf(const Filename& file) {
  std::string name = StringToStdString(file.GetString());
  // Both kinds of slash count as separators. "a/b.c.d" loses its folder and then only its last
  // suffix, which leaves "b.c".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  // A dot in first place is no suffix: ".abc" keeps its whole name instead of becoming empty.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return String(name.c_str());
}

}  // namespace

OstrelOperatorExporter::OstrelOperatorExporter(const Filename& file, BaseObject* object)
    : _object(object), _master(OstrelShaderNetwork::GetNodeMaster(object)) {
  SetOptions(file, OscSceneFormatId(), true, false, false, false, false, false);
  SetNodeMask(true, false, false, false, true, false, false, false, false, true, false);
  SetFrameRange(0, 0, 1, 0);
  SetExportPerObject(false);
  AddSelectedObject(object, false);
  // Exported from the object's own document, not a copy: in a copy no translator belongs to
  // the master's root kept above, and the file named no target operator.
  SetDocument(object ? object->GetDocument() : nullptr, false);
}

void OstrelOperatorExporter::BeginSession() {
  SceneExporter::BeginSession();
  GetContext()->SetShaderGraphExport(true);
}

void OstrelOperatorExporter::exportScene() {
  SceneExporter::exportScene();
  OtUniverse* universe = GetContext()->GetUniverse();
  // The base export has filled the options node by now; resetting it keeps the scene's render
  // settings out of the graph file.
  OxNodeReset(OxUniverseGetOptions(universe));
  if (!_master) return;
  OtNode* target = nullptr;
  if (GvNode* root = OstrelShaderNetwork::GetGvRootInputNode(_master, OPERATOR_EDITOR_ROOT_PORT))
    if (AbstractTranslator* translator = GetContext()->FindTranslator(root)) target = translator->GetNode();
  // The target is set even when it is null, which happens when nothing is connected to the root
  // port or the root node has no translator.
  OxOpSetTarget(universe, target);
}

// A missing object and an object of the wrong type give different codes, so the caller can tell
// them apart.
Int32 ExportOperatorGraph(const Filename& file, BaseObject* object) {
  if (!object) return OPERATOR_GRAPH_NO_OBJECT;
  if (object->GetType() != kOstrelOperatorObjectId) return OPERATOR_GRAPH_NOT_OPERATORS;
  OstrelOperatorExporter exporter(file, object);
  return exporter.Stop();
}

Int32 ImportOperatorGraph(const Filename& file, BaseObject* target) {
  BaseDocument* document = GetActiveDocument();
  if (!document) return OPERATOR_GRAPH_FAILED;
  const std::string path = StringToStdString(file.GetString());
  if (path.empty()) return OPERATOR_GRAPH_FAILED;
  // From here on each return passes through the session's destructor, so the error path below
  // needs no cleanup of its own.
  ImportSession session;
  session.universe = OxUniverse();
  // A file that cannot be read changes nothing in the document.
  std::string error;
  if (LoadSceneFile(session.universe, path.c_str(), kImportedNodes, &error) != 0) {
    LogError("Operator graph import from %s failed: %s", path.c_str(), error.empty() ? "the file cannot be read" : error.c_str());
    return OPERATOR_GRAPH_FAILED;
  }
  // Converts lengths from file units to document units by way of centimetres. A file in metres
  // gives 1 * 100 / 1 = 100 when DocumentCentimeters returns 1, and 1 when it returns 100.
  const Float scale = GetMetersPerUnit(session.universe) * kCentimetresPerMetre / DocumentCentimeters(document);
  // The nodes are gathered first, so the iterator is finished and destroyed before the import
  // works on them.
  std::vector<OtNode*> nodes;
  OtNodeIterator* it = OxUniverseGetNodeIterator(session.universe, OX_NODE_OPERATOR);
  while (!OxNodeIteratorFinished(it))
    if (OtNode* node = OxNodeIteratorGetNext(it)) nodes.push_back(node);
  OxNodeIteratorDestroy(it);

  // Declared at function level because colorManager may point to it until EndTransforms.
  OstrelColorManager fallback;
  OstrelColorManager* colorManager = GetDocumentColorManager(document);
  if (!colorManager) colorManager = &fallback;
  colorManager->BeginTransforms();
  // Stays null when the caller supplied a target, so a failed import never deletes an object it
  // did not make.
  BaseObject* created = nullptr;
  if (!target) target = created = CreateOperatorObject();
  bool imported = false;
  if (target) {
    target->SetName(ObjectNameOf(file));
    imported = ImportOperatorNodes(nodes, target, document, colorManager, scale);
  }
  // Pairs with BeginTransforms; no return may be added between the two.
  colorManager->EndTransforms();
  if (!imported && created) {
    // An object this import made and could not fill goes again.
    created->Remove();
    // The object is taken out of the document before it is freed, so the scene keeps no pointer to
    // it.
    BaseObject::Free(created);
  }
  EventAdd(0);
  return imported ? 0 : OPERATOR_GRAPH_FAILED;
}
