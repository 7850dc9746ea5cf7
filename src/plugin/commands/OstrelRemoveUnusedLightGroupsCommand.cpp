/*
 * Reads the light groups into a table, takes out those without users, writes the table back and
 * then notifies.
 */
#include "plugin/commands/OstrelRemoveUnusedLightGroupsCommand.h"

#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/PluginMessages.h"

Bool OstrelRemoveUnusedLightGroupsCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return true;
  LightGroupTable table;
  table.Collect(doc);
  const std::vector<LightGroupName> unused = table.GetUnusedGroups();
  // Leaves before Store, so a document with nothing to remove is not rewritten and no notice goes
  // out.
  if (unused.empty()) return true;
  for (const LightGroupName& group : unused) table.RemoveById(group.id);
  table.Store(doc);
  SpecialEventAdd(kLightManagerId, kLightGroupsChanged);
  EventAdd();
  return true;
}
