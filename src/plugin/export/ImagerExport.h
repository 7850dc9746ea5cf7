// Imager chains as scene files: the exporter writes the imager video posts of a document's
// render settings as renderer imager nodes (a text USD file of frame 0, each node's "input"
// linked to the one before); the import reads such a file into a private universe and
// rebuilds the chain as new host imager video posts, following the "input" links from the
// chain's root. The imager presets and the two commands below stand on these.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/export/SceneExporter.h"

inline constexpr Int32 kImagerExportCommandId = 1059814;
inline constexpr Int32 kImagerImportCommandId = 1059815;
// Entries of the commands' request container (document settings, kind 2, under the id).
inline constexpr Int32 kImagerRequestFile = 0;     // Filename, written by the caller
inline constexpr Int32 kImagerRequestResult = 1000;  // Int32, written by the command

class OstrelImagerExporter : public SceneExporter {
public:
  OstrelImagerExporter(const Filename& file, BaseDocument* document);

  bool IsMotionBlurEnabled() override { return false; }
  // The imagers of the chain (those of the selection when there is one), each fed by the
  // one made before it; no options, camera or object translators.
  void CreateTranslators() override;
  // Text-overlay tokens stay unexpanded in the file.
  void BeginSession() override;
  // An imager file carries no metadata.
  void Start(OtMetadataStore*) override {}
};

// 1 without document, else the export's result (0 success, 6 interrupted, 9 failure).
Int32 ExportImagers(const Filename& file, BaseDocument* document);
// 0, with the new video posts (owned by the caller) appended in chain order; 9 when the
// file holds no imager chain or a video post cannot be made. An empty path changes nothing.
Int32 ImportImagers(BaseDocument* document, const Filename& file, std::vector<BaseVideoPost*>& imagers);

class OstrelImagerExportCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return 0x40000000; }
};

class OstrelImagerImportCommand : public CommandData {
public:
  // Replaces the document's imager chain by the file's when the import succeeds.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return 0x40000000; }
};

// Registers both commands for scripts and other tools; true when they are registered.
bool RegisterImagerExportCommands();
