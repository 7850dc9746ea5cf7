// The material export command (1051481): the entry point of every material export. Run
// with sub-id 1 it exports what the options container stored under its id in the
// document's settings (kind 2) asks for and writes the result code into entry 1000 of that
// container; run plainly it opens the material export window. The command-line material
// export fills the container from the option text of "-ostrelMaterialExport".
#pragma once
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/MaterialExportIds.h"

// One export request as read from the options container.
struct MaterialExportOptions {
  Filename filename;
  std::vector<BaseMaterial*> materials;
  String look;
  Bool relative = true;
  String properties;
  std::vector<BaseObject*> objects;
};

// Reads the container (names are looked up unchanged in the document).
MaterialExportOptions ReadMaterialExportOptions(const BaseContainer& options, BaseDocument* document);
// The materials to an OSC file ("osc" suffix): 0 success, 1 or 6 interrupted, 9 without
// materials, file name or on failure; each outcome is reported on the console.
Int32 ExportMaterialsToOsc(const MaterialExportOptions& options);
// The materials to a MaterialX file ("mtlx" suffix), each by name; codes as above, and the
// core writer's code when it fails.
Int32 ExportMaterialsToMaterialx(const MaterialExportOptions& options, BaseDocument* document);
// The scene's (or the chosen objects') material assignments as one look of a MaterialX file;
// an empty look name gives "look1" with a warning. 101 when another render is running.
Int32 ExportLookToMaterialx(const MaterialExportOptions& options, BaseDocument* document);

// Fills the options container from a ';'-separated key=value text, loads the scene it names
// and runs the command with sub-id 1. False without a scene, when loading fails, when the
// items cannot export anything (all that is missing named on one error line) or when the
// export failed; every outcome is reported on the console.
BaseContainer ParseMaterialExportOptions(const char* text, Filename* scene);
// The items an export of the options container lacks to write a file, as the option text
// names them (empty when it can run); names of materials the document lacks are warned of.
std::vector<std::string> MissingMaterialExportItems(const BaseContainer& options, BaseDocument* document);
bool RunMaterialExportFromOptions(const char* text);

class OstrelMaterialExportCommand : public CommandData {
public:
  // Opens the material export window.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

// Registers the export command for scripts, other tools and the command line, then the
// import command after it.
bool RegisterMaterialExportCommands();
