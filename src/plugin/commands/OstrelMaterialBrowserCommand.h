// A command per renderer shader that declares a command id (metadata "c4d_command_id"): a
// new material made of that shader. The commands are registered when the host builds its
// menus (and again after a reload of the renderer's plug-ins), each id once.
#pragma once
#include <string>

#include "plugin/commands/OstrelCommand.h"

class OstrelMaterialBrowserCommand : public OstrelCommand {
public:
  OstrelMaterialBrowserCommand(Int32 commandId, String name) : _commandId(commandId), _name(std::move(name)) {}

  // False when no shader carries the command's id or no material was made.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;

  Int32 GetCommandId() const { return _commandId; }
  const String& GetName() const { return _name; }

private:
  Int32 _commandId;
  String _name;
};

// Registers a command for every shader of the shader registry (built when needed), in
// ascending entry-id order, whose command id is set and not taken by any command plug-in;
// true.
bool RegisterMaterialBrowserCommands();
