// Node commands registered through the description database, and the node editor running them.
#include "maxon/datadescriptiondatabase.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "host_testing_nodes.h"
#include "maxon/graph.h"

namespace {

using CommandKey = std::pair<std::string, std::string>;

// One mutex guards both containers. A key may sit in both, because refusing a pair leaves a record
// stored earlier in place and lookups read only the records.
struct NodeCommands {
  std::mutex mutex;
  std::map<CommandKey, maxon::DescriptionMessageFunction> records;
  std::set<CommandKey> refused;
};

NodeCommands& TheNodeCommands() {
  static NodeCommands commands;
  return commands;
}

CommandKey KeyOf(const maxon::Id& nodeId, const maxon::Id& commandId) {
  return {nodeId.ToString().GetUtf8(), commandId.ToString().GetUtf8()};
}

}  // namespace

namespace maxon::DataDescriptionDefinitionDatabaseInterface {

Result<void> RegisterMessage(const Id& nodeId, const Id& commandId, const Id&, const DescriptionMessageFunction& record) {
  NodeCommands& commands = TheNodeCommands();
  std::lock_guard lock(commands.mutex);
  const CommandKey key = KeyOf(nodeId, commandId);
  // Tested before anything is stored, so a refused call leaves an earlier record of the pair as it
  // was. An accepted pair that is registered again has its record replaced.
  if (commands.refused.count(key))
    return Error(String("The message could not be registered: ") + nodeId.ToString() + String(" ") + commandId.ToString());
  commands.records[key] = record;
  return OK;
}

}  // namespace maxon::DataDescriptionDefinitionDatabaseInterface

namespace host_testing {

// Hands back a copy, so the caller can go on using the record once the lock is gone, even if the
// pair is registered again or cleared meanwhile.
std::optional<maxon::DescriptionMessageFunction> FindNodeCommand(const maxon::Id& nodeId, const maxon::Id& commandId) {
  NodeCommands& commands = TheNodeCommands();
  std::lock_guard lock(commands.mutex);
  const auto it = commands.records.find(KeyOf(nodeId, commandId));
  if (it == commands.records.end()) return std::nullopt;
  return it->second;
}

// Takes the node's asset id as the first half of the key, then calls the record found with the
// graph model and the node path as arguments. A failed read of the asset id ends the call with
// that error.
maxon::Result<void> RunNodeCommand(const maxon::GraphNode& node, const maxon::Id& commandId) {
  const maxon::Result<maxon::Data> asset = node.GetValue(maxon::graph_attributes::ASSET_ID);
  if (!asset) return asset.GetError();
  const auto* id = asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>();
  // Without a typed asset id the search uses a default Id. The lock is already released when
  // execute runs, so a command may itself register or look up commands without locking the mutex
  // twice.
  const std::optional<maxon::DescriptionMessageFunction> record =
      FindNodeCommand(id ? id->id : maxon::Id(), commandId);
  if (!record || !record->execute) return maxon::Error(maxon::String("No such node command: ") + commandId.ToString());
  maxon::DataDictionary arguments, unused;
  arguments.Set(maxon::ARGUMENTS_GRAPHMODEL, maxon::Data(maxon::GraphModelValue{node.GetGraph().GetImpl()}));
  arguments.Set(maxon::ARGUMENTS_NODEPATH, maxon::Data(node.GetPath()));
  return record->execute(arguments, unused);
}

void RefuseNodeCommand(const maxon::Id& nodeId, const maxon::Id& commandId, bool refuse) {
  NodeCommands& commands = TheNodeCommands();
  std::lock_guard lock(commands.mutex);
  if (refuse) commands.refused.insert(KeyOf(nodeId, commandId));
  else commands.refused.erase(KeyOf(nodeId, commandId));
}

void ClearNodeCommands() {
  NodeCommands& commands = TheNodeCommands();
  std::lock_guard lock(commands.mutex);
  commands.records.clear();
  commands.refused.clear();
}

}  // namespace host_testing
