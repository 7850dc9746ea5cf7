/*
 * Runs one scene export synchronously, configured only by the container stored in the document's
 * settings, so it needs no window. Execute fills a local exporter step by step: output file and
 * format first, then node types, frames and the selection. Entries missing from the container fall
 * back to defaults or to the document's own values. The export itself happens in the final Stop
 * call, and its result decides both the replacement by procedurals and the return value.
 */
#include "plugin/export/OstrelSceneExportCommand.h"
#include "c4d_registry.h"
#include "ox/types.h"

#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/export/SceneExporter.h"
#include "plugin/registry/C4DOxSceneFormats.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr Int32 kWholeDocument = 0;
constexpr Int32 kSelection = 1;
constexpr Int32 kOneFilePerObject = 2;

// A negative entry means "not set", while 0 is a valid frame: with a document value of 10, an
// entry of -1 gives 10 and an entry of 0 gives 0.
Int32 FrameOrDefault(Int32 entry, Int32 documentValue) { return entry >= 0 ? entry : documentValue; }

}  // namespace

Bool OstrelSceneExportCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return false;
  SceneExporter exporter;
  BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  const BaseContainer options =
      documentSettings ? documentSettings->GetContainer(kSceneExportCommandId) : BaseContainer();

  C4DOxSceneFormats* formats = C4DOxSceneFormats::GetInstance(true);
  Int32 formatId = options.GetInt32(kSceneExportFormat, 0);
  Filename outputFile = options.GetFilename(kSceneExportFile);
  if (outputFile.GetString().IsEmpty()) {
    outputFile = doc->GetDocumentPath() + doc->GetDocumentName();
    // The registered extension carries a leading dot that SetSuffix must not get, so ".usd" is
    // passed as "usd".
    if (const SceneFormatInfo* format = formatId ? formats->Get(formatId) : nullptr; format && !format->extensions.empty())
      outputFile.SetSuffix(String(format->extensions.front().substr(1)));
  }
  // Without a format id the file's extension decides; an extension no format claims ends up as
  // OSC.
  if (formatId == 0) {
    const SceneFormatInfo* format = formats->FindByExtension(StringToStdString(outputFile.GetSuffix()).c_str());
    formatId = format ? format->id : OscSceneFormatId();
  }
  exporter.SetOptions(outputFile, formatId, options.GetBool(kSceneExportBinary, true),
                      options.GetBool(kSceneExportExpandProcedurals, false), options.GetBool(kSceneExportCompressed, false),
                      options.GetBool(kSceneExportBounds, true), options.GetBool(kSceneExportReplace, false),
                      options.GetBool(kSceneExportRelativePaths, false));

  const UInt32 mask = static_cast<UInt32>(options.GetInt32(kSceneExportMask, OX_NODE_ALL));
  bool keep[std::size(kSceneExportMaskBits)];
  for (std::size_t i = 0; i < std::size(kSceneExportMaskBits); ++i) keep[i] = (mask & kSceneExportMaskBits[i].bit) != 0;
  // The flags are passed by position, so the rows of kSceneExportMaskBits must stay in the order
  // of SetNodeMask's parameters.
  exporter.SetNodeMask(keep[0], keep[1], keep[2], keep[3], keep[4], keep[5], keep[6], keep[7], keep[8], keep[9], keep[10]);

  // These values remain in use only when the document has no active render data.
  Int32 first = 1, last = 50, step = 1, mode = 0;
  if (doc->GetActiveRenderData()) GetRenderFrameRange(doc, first, last, step, mode);
  exporter.SetFrameRange(FrameOrDefault(options.GetInt32(kSceneExportFirstFrame, -1), first),
                         FrameOrDefault(options.GetInt32(kSceneExportLastFrame, -1), last),
                         FrameOrDefault(options.GetInt32(kSceneExportFrameStep, -1), step), 0);

  const Int32 exportType = options.GetInt32(kSceneExportType, kWholeDocument);
  if (exportType == kSelection || exportType == kOneFilePerObject) {
    const bool withChildren = options.GetBool(kSceneExportHierarchy, false);
    AtomArray selection;
    doc->GetSelection(selection);
    std::vector<BaseList2D*> collected;
    for (Int32 i = 0; i < selection.GetCount(); ++i)
      if (auto* element = static_cast<BaseList2D*>(selection.GetIndex(i)); element && element->IsInstanceOf(Obase))
        collected.push_back(element);
    // Materials join a plain selection export only; with one file per object, objects alone are
    // collected.
    if (exportType == kSelection) {
      AtomArray materials;
      doc->GetActiveMaterials(materials);
      for (Int32 i = 0; i < materials.GetCount(); ++i)
        if (auto* material = static_cast<BaseList2D*>(materials.GetIndex(i))) collected.push_back(material);
    }
    if (collected.empty()) return false;
    for (BaseList2D* element : collected) exporter.AddSelectedObject(element, withChildren);
  }
  exporter.SetExportPerObject(exportType == kOneFilePerObject);

  LogInfo("Export scene to %s", StringToStdString(outputFile.GetString()).c_str());
  // Stop carries out the export and returns once it has ended.
  const Int32 result = exporter.Stop();
  if (result == SceneExporter::kResultOk) {
    LogInfo("Ostrel scene export ready");
    exporter.ReplaceWithProcedurals(doc);
  }
  return result == SceneExporter::kResultOk;
}

bool RegisterSceneExportCommand() {
  RegistrationIcons icons;
  RegisterCommandRow({kSceneExportCommandId, PLUGINFLAG_HIDEPLUGINMENU, "osc.png"}, icons.Get("osc.png"),
                     HandToHost<OstrelSceneExportCommand>());
  return true;
}
