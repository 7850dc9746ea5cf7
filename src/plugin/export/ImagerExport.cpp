/*
 * Writes a document's chain of imager video posts to a scene file and rebuilds such a chain from
 * one. Two commands drive this: each finds its file name in a container in the document settings
 * and leaves a result code there, 0 meaning success. Export runs a scene exporter whose
 * translators are linked in chain order. Import loads the file into a universe of its own within a
 * renderer session, follows the nodes' input links and hands new video posts back to its caller.
 */
#include "plugin/export/ImagerExport.h"
#include "c4d_registry.h"
#include "ox/types.h"

#include <map>
#include <memory>
#include <set>

#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/translators/scene/OstrelImagerTranslator.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/maths/Units.h"

namespace {

constexpr Float kCentimetresPerMetre = 100.0;

// Runs a command's operation on its request container: takes the container out of the
// document, hands the file to the operation and stores the container back with the result.
template <typename Operation>
Bool RunRequest(BaseDocument* doc, Int32 commandId, Operation operation) {
  // Without a document or its settings the command returns false and no result code is stored
  // anywhere.
  if (!doc) return false;
  BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  if (!settings) return false;
  BaseContainer request = settings->GetContainer(commandId);
  // `request` is a copy, so the settings hold no request while the operation runs; a missing
  // container gives an empty file name.
  settings->RemoveData(commandId);
  const Int32 code = operation(request.GetFilename(kImagerRequestFile));
  request.SetInt32(kImagerRequestResult, code);
  settings->SetContainer(commandId, request);
  return code == 0;
}

}  // namespace

// The format passed on is USD whatever extension `file` has, and the node mask leaves a single
// kind of node switched on.
OstrelImagerExporter::OstrelImagerExporter(const Filename& file, BaseDocument* document) {
  SetOptions(file, UsdSceneFormatId(), false, false, false, false, false, false);
  SetNodeMask(false, false, false, false, false, false, false, true, false, false, false);
  SetFrameRange(0, 0, 1, 0);
  SetExportPerObject(false);
  SetDocument(document, false);
}

// An empty selection exports the whole chain. Skipped imagers leave no gap: with A, B, C in the
// chain and only A and C selected, C gets A as its input.
void OstrelImagerExporter::CreateTranslators() {
  BaseDocument* document = GetContext()->GetDocument();
  std::vector<BaseVideoPost*> chain;
  C4DOxImagers::GetImagerChain(document, chain);
  OstrelImagerTranslator* previous = nullptr;
  for (BaseVideoPost* imager : chain) {
    if (!_selectedObjects.empty() && !_selectedObjects.count(imager)) continue;
    auto translator = std::make_unique<OstrelImagerTranslator>(imager, GetContext());
    translator->SetRegistered(false);
    translator->SetInput(previous);
    previous = translator.get();
    AddTranslator(translator.release());  // the translation graph owns it from here
  }
}

void OstrelImagerExporter::BeginSession() {
  // The base class goes first, so nothing it sets up in the context can undo the flag below.
  SceneExporter::BeginSession();
  GetContext()->SetShaderGraphExport(true);
}

Int32 ExportImagers(const Filename& file, BaseDocument* document) {
  if (!document) return 1;
  OstrelImagerExporter exporter(file, document);
  return exporter.Stop();
}

// The new video posts are appended to `imagers` and belong to the caller, also on failure, when
// the vector may hold part of a chain. An empty path returns 0 with nothing appended.
Int32 ImportImagers(BaseDocument* document, const Filename& file, std::vector<BaseVideoPost*>& imagers) {
  const std::string path = StringToStdString(file.GetString());
  if (path.empty()) return 0;
  if (!document) return 9;  // nothing to import into: the caller must not count it as loaded
  BeginRendererSession(1, true, true, nullptr);
  Int32 result = 9;
  {
    OtUniverse* universe = OxUniverse();
    // A file that cannot be read finds no imager nodes below.
    LoadSceneFile(universe, path.c_str(), OX_NODE_IMAGER);
    // With 1.0 metres per unit in the file and `DocumentCentimeters` returning 1, the scale is 1.0
    // * 100 / 1 = 100.
    const Float scale = OxNodeGetFlt(OxUniverseGetOptions(universe), ParamNames::kMetersPerUnit) * kCentimetresPerMetre /
                        DocumentCentimeters(document);
    std::vector<OtNode*> nodes;
    OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_IMAGER);
    while (!OxNodeIteratorFinished(it))
      if (OtNode* node = OxNodeIteratorGetNext(it)) nodes.push_back(node);
    OxNodeIteratorDestroy(it);

    OstrelColorManager* colorManager = GetDocumentColorManager(document);
    if (colorManager) colorManager->BeginTransforms();
    std::vector<OtNode*> roots;
    // Nodes name only their input, so the links are turned round to walk forwards: B reading A and
    // C reading B give A to B and B to C. Of several nodes with the same input, the last one
    // iterated is kept.
    std::map<const OtNode*, OtNode*> successor;
    for (OtNode* node : nodes) {
      const auto* input = static_cast<const OtNode*>(OxNodeGetPtr(node, ParamNames::kInput));
      if (!input) roots.push_back(node);
      successor[input] = node;
    }
    if (roots.size() > 1) LogWarning("Multiple root imager nodes found in '%s', using the first one", path.c_str());
    // Without a root, as in a file with no imagers, the result stays 9.
    if (!roots.empty()) {
      result = 0;
      // A chain that loops back on itself ends where it would repeat.
      std::set<const OtNode*> visited;
      for (OtNode* current = roots.front(); current && visited.insert(current).second;) {
        BaseVideoPost* imager = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
        if (!imager) {
          result = 9;
          break;
        }
        OstrelImagerTranslator::ImportImagerNode(current, imager, document, colorManager, scale);
        imagers.push_back(imager);
        const auto next = successor.find(current);
        current = next == successor.end() ? nullptr : next->second;
      }
    }
    if (colorManager) colorManager->EndTransforms();
    // The universe goes before the session that it lives in; left behind, it leaks while
    // another user holds the session.
    OxUniverseDestroy(universe);
  }
  EndRendererSession();
  return result;
}

Bool OstrelImagerExportCommand::Execute(BaseDocument* doc, GeDialog*) {
  return RunRequest(doc, kImagerExportCommandId, [doc](const Filename& file) { return ExportImagers(file, doc); });
}

Bool OstrelImagerImportCommand::Execute(BaseDocument* doc, GeDialog*) {
  return RunRequest(doc, kImagerImportCommandId, [doc](const Filename& file) {
    std::vector<BaseVideoPost*> imagers;
    const Int32 code = ImportImagers(doc, file, imagers);
    // An empty file name gives code 0 but no imagers, and the document keeps its chain. A failed
    // import also leaves it alone and frees the posts made so far.
    if (code == 0 && !imagers.empty()) {
      C4DOxImagers::ReplaceImagerChain(doc, imagers);
      EventAdd();
    } else {
      for (BaseVideoPost* imager : imagers) BaseVideoPost::Free(imager);
    }
    return code;
  });
}

bool RegisterImagerExportCommands() {
  RegistrationIcons icons;
  RegisterCommandRow({kImagerExportCommandId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile}, icons.Get(kOstrelIconFile),
                     HandToHost<OstrelImagerExportCommand>());
  RegisterCommandRow({kImagerImportCommandId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile}, icons.Get(kOstrelIconFile),
                     HandToHost<OstrelImagerImportCommand>());
  return true;
}
