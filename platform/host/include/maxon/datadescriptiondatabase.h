// The host's data-description-definition database
// ("net.maxon.interface.datadescriptiondefinitiondatabase"), as far as node commands go: a
// plug-in registers a message record for a (node id, command id) pair, and the node editor
// runs it when the user activates that command entry of a node. The editor hands the
// command its arguments: the node's graph model under "net.maxon.arguments.nodecore.graphmodel"
// (a GraphModelValue) and the node's path under "net.maxon.arguments.nodecore.nodepath".
//
// Description databases: a plug-in registers an object that answers description loads
// (by category "data", "gui" or "string" with a language, node id and version) under a
// database id, or a folder of description files under an id. The host asks every
// registered database in registration order; UpdateDescription records what it was given.
// Databases of description files are read-only.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <memory>
#include <vector>

#include "maxon/data.h"
#include "maxon/datadescriptiondefinition.h"
#include "maxon/result.h"
#include "maxon/url.h"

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

// A description a database holds: the node (data type) id and its version.
struct IdAndVersion {
  Id id;
  Id version;
  friend bool operator==(const IdAndVersion&, const IdAndVersion&) = default;
};

// The error of an operation a database does not offer (class
// "net.maxon.error.unsupportedoperation"); where names the implementation that refused.
inline Error UnsupportedOperationError(const char* where) {
  return Error(String("net.maxon.error.unsupportedoperation: ") + String(where));
}

// What a registered database object answers ("net.maxon.interface.datadescriptiondefinitiondatabaseimpl"),
// in the interface's order. A read-only database refuses the writing operations with
// UnsupportedOperationError and answers the two write requests as successful no-ops.
class DataDescriptionDatabaseImpl {
public:
  virtual ~DataDescriptionDatabaseImpl() = default;
  virtual bool Contains(const Id& category, const Id& dataTypeId, const Id& versionId,
                        const LanguageRef& language) const = 0;
  virtual Result<DataDescriptionDefinition> LoadDescription(const Id& category, const LanguageRef& language,
                                                            const Id& dataTypeId, const Id& versionId,
                                                            Id* foundDatabaseId) const = 0;
  virtual Result<void> StoreDescription(const Id& category, const LanguageRef& language, const Id& dataTypeId,
                                        const DataDescriptionDefinition& definition) const = 0;
  virtual Result<void> DeleteDescription(const Id& category, const LanguageRef& language,
                                         const Id& dataTypeId) const = 0;
  virtual Result<std::vector<IdAndVersion>> GetRegisteredDescriptions(const Id& category,
                                                                      const LanguageRef& language) const = 0;
  virtual Result<std::vector<LanguageRef>> GetRegisteredLanguages(const Id& category) const = 0;
  // Writes what changed to the database's storage.
  virtual Result<void> WriteDataBases() const = 0;
  virtual Result<void> RenameId(const Id& category, const Id& oldId, const Id& newId) const = 0;
  virtual Result<void> RenameAttribute(const Id& dataTypeId, const Id& oldAttribute, const Id& newAttribute) const = 0;
  // Whether no description of the data type uses the attribute name yet.
  virtual bool CheckUniqueAttributeName(const Id& dataTypeId, const Id& attribute) const = 0;
  // Hands a stored description to UpdateDescription; false when the database does not hold it.
  virtual Result<bool> UpdateDescriptions(const Id& category, const Id& dataTypeId,
                                          const LanguageRef& language) const = 0;
  virtual bool IsWritableDatabase() const = 0;
  // How often the database changed, and how often the user changed it.
  virtual Int GetChangeCounts() const = 0;
  virtual Int GetUserChangeCount() const = 0;
  // Writes one description to storage.
  virtual Result<void> Write(const Id& category, const LanguageRef& language, const Id& dataTypeId) const = 0;
  // Writes what the user changed to the database's storage.
  virtual Result<void> WriteUserChangedDataBases() const = 0;
};

namespace DataDescriptionDefinitionDatabaseInterface {
// Registers a database object under an id; an error when the id is taken or no object is given.
Result<void> RegisterDatabase(const Id& databaseId, std::shared_ptr<const DataDescriptionDatabaseImpl> database);
// Registers the description files of a folder under an id; an error when the folder does
// not exist or the id is taken.
Result<void> RegisterDatabaseWithUrl(const Id& databaseId, const Url& folder, const String& reserved);
// Unregisters a database; an error when none is registered under the id.
Result<void> UnregisterDatabase(const Id& databaseId);
// The ids of the registered databases, in registration order.
std::vector<Id> GetRegisteredDatabases();
// The database registered under the id; null when none.
std::shared_ptr<const DataDescriptionDatabaseImpl> FindDatabase(const Id& databaseId);
// Asks every registered database to write what changed (WriteDataBases), or what the user
// changed (WriteUserChangedDataBases); every database is asked, the first error is returned.
// The host writes the user's changes when it ends.
Result<void> WriteDataBases();
Result<void> WriteUserChangedDataBases();
// The description of a node from the first registered database that has it.
Result<DataDescriptionDefinition> LoadDescription(const Id& category, const LanguageRef& language,
                                                  const Id& dataTypeId);
// Tells the host that a database changed a description; recorded (host_testing_nodes.h).
Result<bool> UpdateDescription(const Id& databaseId, const Id& category, const LanguageRef& language,
                               const Id& dataTypeId, const DataDescriptionDefinition& definition, Int flags);
// Registers (or replaces) the record of a command of a node; the third id is reserved.
Result<void> RegisterMessage(const Id& nodeId, const Id& commandId, const Id& reserved,
                             const DescriptionMessageFunction& record);
}  // namespace DataDescriptionDefinitionDatabaseInterface

}  // namespace maxon
#pragma GCC visibility pop
