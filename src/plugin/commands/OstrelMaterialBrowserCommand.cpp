/*
 * Connects host commands to renderer shaders by command id. Registration collects ids and names
 * from the shader registry and hands the host one command object per id. When run, that object
 * looks its shader up by id and makes a material named after it.
 */
#include "plugin/commands/OstrelMaterialBrowserCommand.h"
#include "c4d_registry.h"

#include <vector>

#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelShaderNetwork.h"

Bool OstrelMaterialBrowserCommand::Execute(BaseDocument* doc, GeDialog*) {
  // Looked up at each run, so the command holds no pointer into a registry that may be rebuilt.
  const C4DOxShaderInfo* shader = C4DOxShaders::GetInstance(true)->FindByCommandId(_commandId);
  if (!shader) return false;
  const String name(shader->name.c_str());
  return OstrelShaderNetwork::CreateMaterial(doc, name, shader->id, name) != nullptr;
}

bool RegisterMaterialBrowserCommands() {
  // Copies of the id and name, since both are used after ForEach has returned.
  struct Pending {
    Int32 commandId;
    String name;
  };
  std::vector<Pending> pending;
  C4DOxShaders::GetInstance(true)->ForEach([&](const NodeEntryInfo* info) {
    const auto* shader = static_cast<const C4DOxShaderInfo*>(info);
    if (shader->commandId == 0) return;
    for (const Pending& earlier : pending)
      if (earlier.commandId == shader->commandId) return;  // a shared id goes to the lower entry id
    pending.push_back({shader->commandId, String(shader->GetMenuName())});
  });
  // Registered outside the registry's lock: the host may call back into the plug-in.
  for (Pending& command : pending) {
    // Ids registered by an earlier call are found here, so calling this again adds nothing twice.
    if (FindPlugin(command.commandId, PLUGINTYPE_COMMAND)) continue;
    RegisterCommandPlugin(command.commandId, command.name, PLUGINFLAG_HIDEPLUGINMENU, nullptr, String(),
                          HandToHost<OstrelMaterialBrowserCommand>(command.commandId, command.name));
  }
  return true;
}
