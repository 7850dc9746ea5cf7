// The commands that export (1041536) and import (1041537) operator graphs. A caller stores a
// request container under the command's id in the active document's settings (0: the file,
// 1: a link to the operators object), runs the command and reads the result code from
// entry 1000 of the container the command stores back, then removes it. Run without a
// request (from the command list, say), a command does nothing and stores nothing.
#pragma once
#include "c4d.h"

enum : Int32 {
  OPERATOR_EXPORT_COMMAND = 1041536,
  OPERATOR_IMPORT_COMMAND = 1041537,
  OPERATOR_REQUEST_FILE = 0,
  OPERATOR_REQUEST_OBJECT = 1,
  OPERATOR_REQUEST_RESULT = 1000,
};

class OstrelOperatorExportCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

class OstrelOperatorImportCommand : public CommandData {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};

// The caller's side: stores the request, runs the command and answers the result code
// (taken out of the document again); 0 when the command stored none.
Int32 RunOperatorGraphCommand(BaseDocument* doc, Int32 commandId, const Filename& file, BaseList2D* object);
