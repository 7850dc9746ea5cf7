// The material import command (1053547): run plainly it asks for a file and imports its
// materials; run with sub-id 1 it imports the file named by the options container stored
// under its id in the document's settings (kind 2) and writes the result code into entry
// 1000 of that container.
#pragma once
#include "c4d.h"
#include "plugin/util/ids/CommandIds.h"

inline constexpr Int32 kMaterialImportRunSubId = 1;

// Entries of the material import options container.
enum MaterialImportOption : Int32 {
  kMaterialImportFile = 0,     // Filename
  kMaterialImportKind = 1,     // Int32: 1 shader network, 0 node material; the preference when absent
  kMaterialImportResult = 1000,  // Int32, written by the command
};

class OstrelMaterialImportCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

bool RegisterMaterialImportCommand();
