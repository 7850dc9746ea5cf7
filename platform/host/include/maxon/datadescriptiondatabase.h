// The host's data-description-definition database
// ("net.maxon.interface.datadescriptiondefinitiondatabase"), as far as node commands go: a
// plug-in registers a message record for a (node id, command id) pair, and the node editor
// runs it when the user activates that command entry of a node. The editor hands the
// command its arguments: the node's graph model under "net.maxon.arguments.nodecore.graphmodel"
// (a GraphModelValue) and the node's path under "net.maxon.arguments.nodecore.nodepath".
#pragma once
#include <functional>

#include "maxon/data.h"
#include "maxon/result.h"

namespace maxon {

inline const Id ARGUMENTS_GRAPHMODEL("net.maxon.arguments.nodecore.graphmodel");
inline const Id ARGUMENTS_NODEPATH("net.maxon.arguments.nodecore.nodepath");

// What a command's availability callback answers (flags; 3: enabled and visible).
using DESCRIPTIONMESSAGECHECKFLAGS = Int;

struct DescriptionMessageFunction {
  Id category;
  std::function<DESCRIPTIONMESSAGECHECKFLAGS(const DataDictionary&)> check;
  std::function<Result<void>(const DataDictionary&)> second;
  std::function<Result<void>(const DataDictionary&, DataDictionary&)> execute;
};

namespace DataDescriptionDefinitionDatabaseInterface {
// Registers (or replaces) the record of a command of a node; the third id is reserved.
Result<void> RegisterMessage(const Id& nodeId, const Id& commandId, const Id& reserved,
                             const DescriptionMessageFunction& record);
}  // namespace DataDescriptionDefinitionDatabaseInterface

}  // namespace maxon
