// The node library's templates and built-in node registry, description databases, material
// node spaces and module initialisations.
#include "maxon/nodeslib.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "c4d_basedocument.h"
#include "datatypes_internal.h"
#include "c4d_general.h"
#include "c4d_renderdata.h"
#include "host_testing_nodes.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/nodespaces.h"
#include "maxon/uiconversions.h"
#include "node_templates_internal.h"

namespace maxon {

namespace {

// Builds node templates from description databases and keeps the process-wide registries behind
// them: finalizers, built-in nodes, databases, node spaces and module records. A registry is a
// function-local static with its own mutex, so registrations can come from static constructors
// elsewhere. LoadTemplate hands out a lazy template whose creator runs at the first Get;
// BuildNodeFromDescription takes a description from the first database that has it, turns its
// entries into ports and attributes, and runs the node's finalizer last. Finalizers, databases and
// module functions are copied out and called with the registry lock released, since they may call
// back into these functions.
const Id KEY_COMMAND("net.maxon.description.base.command");
const Id CLASS_DATA("data");
const Id COMMAND_ATTRIBUTE("attribute");
const Id KEY_CLASSIFICATION("net.maxon.description.data.base.classification");
const Id KEY_VARIADICCOUNT("net.maxon.description.data.base.variadiccount");
const Id GRADIENT_BUNDLE("net.maxon.render.portbundle.gradient");
const Id SPLINE_BUNDLE("net.maxon.render.portbundle.spline");

// Null stands both for a missing key and for a value that does not give a T, so callers treat an
// entry of the wrong type as if it were absent.
template <class T>
const T* Member(const DataDictionary& entry, const Id& key) {
  const Data* value = entry.Find(key);
  return value ? value->GetTypedPtr<T>() : nullptr;
}

// ---- port bundles

NodeTemplatePort MemberPort(const char* id, Data value) {
  NodeTemplatePort port;
  port.id = Id(id);
  // The type is read before the value is moved away in the next step; after the move there would
  // be nothing dependable to ask.
  port.type = value.GetType();
  port.defaultValue = std::move(value);
  return port;
}

// The knots of a bundle: count copies of the knot template, "_0", "_1", ..., which also
// makes the knots a user adds.
void AddKnots(NodeTemplatePort& list, const NodeTemplatePort& knot, Int count) {
  // The template kept in entry has no number of its own; only the copies get an id. With count 3
  // the children are _0, _1 and _2; with count 0 there are no children, but entry is still set, so
  // knots can be added later.
  list.entry = std::make_shared<NodeTemplatePort>(knot);
  for (Int i = 0; i < count; ++i) {
    NodeTemplatePort made = knot;
    made.id = Id(String("_" + std::to_string(i)));
    list.children.push_back(std::move(made));
  }
}

// Gives a port of a bundle type its child ports; false for any other type.
bool MakeBundlePort(const Id& type, const DataDictionary& entry, NodeTemplatePort& port) {
  // A knot holds every member a curve editor writes: a colour knot its position, colour, bias
  // and interpolation; a curve knot its point, both tangents and interpolation.
  if (type == GRADIENT_BUNDLE) {
    // The knot itself gets no id here, because AddKnots names its copies.
    NodeTemplatePort knot;
    // The colour takes three or four components: curve editors write the first, the colour
    // ramp's finalizer the second.
    NodeTemplatePort color = MemberPort("color", Data(ColorA{}));
    // MemberPort set the type to that of ColorA. Clearing it leaves the port untyped while its
    // default stays a ColorA, so a three-component value is not tied to the four-component type.
    color.type = DataType();
    knot.children = {MemberPort("position", Data(Float64(0.0))), color, MemberPort("bias", Data(Float64(0.5))),
                     MemberPort("interpolation", Data(Id()))};
    // A description without a count gives a gradient with no knots, and a negative count is raised
    // to 0: -2 makes none, 2 makes _0 and _1.
    const Int64* count = Member<Int64>(entry, KEY_VARIADICCOUNT);
    AddKnots(port, knot, count ? std::max<Int64>(*count, 0) : 0);
    return true;
  }
  if (type == SPLINE_BUNDLE) {
    NodeTemplatePort knot;
    knot.children = {MemberPort("positionx", Data(Float64(0.0))), MemberPort("positiony", Data(Float64(0.0))),
                     MemberPort("tangentleft", Data(Vector2d{})), MemberPort("tangentright", Data(Vector2d{})),
                     MemberPort("interpolation", Data(Id()))};
    // Unlike a gradient, whose knots are direct children of the port, a curve keeps its knots one
    // level down, under a child named points. Paths to a knot differ accordingly: points, then _0,
    // against _0 at once.
    NodeTemplatePort points;
    points.id = Id("points");
    AddKnots(points, knot, 2);  // a new curve runs between two points
    port.children.push_back(std::move(points));
    return true;
  }
  return false;
}

// ---- description finalizers

struct Finalizers {
  std::mutex mutex;
  std::map<Id, DescriptionFinalizer> byNode;
};
// The static is made on first use, and the language makes that step thread-safe. A namespace-scope
// object could still be unconstructed when another source file registers something during static
// initialisation.
Finalizers& TheFinalizers() {
  static Finalizers registry;
  return registry;
}

// Returns a copy, so the caller can run the finalizer after the lock is gone and an unregistration
// in the meantime does not pull it away. A node without one gives an empty function, which the
// caller must test before calling.
DescriptionFinalizer FinalizerOf(const Id& nodeId) {
  Finalizers& registry = TheFinalizers();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.byNode.find(nodeId);
  return it == registry.byNode.end() ? DescriptionFinalizer() : it->second;
}

// ---- built-in nodes

struct BuiltinNodes {
  std::mutex mutex;
  // Holds the lazy templates, not built nodes; registering a node does not run its creator.
  std::map<Id, LazyNodeTemplate> nodes;
};
BuiltinNodes& TheBuiltinNodes() {
  static BuiltinNodes registry;
  return registry;
}

// ---- description databases

// A folder of description files: "<node id>.json" holds the node's description.
class FolderDatabase : public DataDescriptionDatabaseImpl {
public:
  // The id is kept so that LoadDescription can report which database answered.
  FolderDatabase(Id id, std::filesystem::path folder) : _id(std::move(id)), _folder(std::move(folder)) {}
  Result<DataDescriptionDefinition> LoadDescription(const Id& category, const LanguageRef&, const Id& dataTypeId,
                                                    const Id&, Id* found) const override {
    // Contains ignores the language and its third argument, so empty values do for both. An
    // unaccepted category gives the same error as a missing file.
    if (!Contains(category, dataTypeId, Id(), LanguageRef())) return Error(String("No description ") + dataTypeId.ToString());
    DataDescriptionDefinition definition;
    DataDictionary info;
    info.Set(DESCRIPTION_BASE_IDENTIFIER, Data(dataTypeId));
    definition.SetInfo(info);
    // The out parameter is optional and is written only on success; after an error it keeps the
    // caller's value.
    if (found) *found = _id;
    return definition;
  }
  bool Contains(const Id& category, const Id& dataTypeId, const Id&, const LanguageRef&) const override {
    // The error_code overload makes an unreadable or missing path count as false instead of
    // throwing.
    std::error_code error;
    // The extension is appended to the id as text because ids contain dots: a.b.c becomes
    // a.b.c.json, whereas replacing the extension would turn it into a.b.json and lose the last
    // part.
    return category == DATADESCRIPTION_CATEGORY_DATA &&
           std::filesystem::is_regular_file(_folder / (dataTypeId.ToString().GetUtf8() + ".json"), error);
  }
  // The folder is the plug-in's: read-only.
  Result<void> StoreDescription(const Id&, const LanguageRef&, const Id&, const DataDescriptionDefinition&) const override {
    return UnsupportedOperationError("FolderDatabase::StoreDescription");
  }
  Result<void> DeleteDescription(const Id&, const LanguageRef&, const Id&) const override {
    return UnsupportedOperationError("FolderDatabase::DeleteDescription");
  }
  Result<std::vector<IdAndVersion>> GetRegisteredDescriptions(const Id& category, const LanguageRef&) const override {
    std::vector<IdAndVersion> found;
    // Another category is not an error, it just has no descriptions here.
    if (!(category == DATADESCRIPTION_CATEGORY_DATA)) return found;
    std::error_code error;
    // A folder that cannot be opened yields an end iterator, so the result is an empty list. The
    // stem takes off just the last extension, which reverses the naming in Contains: a.b.c.json
    // gives back a.b.c.
    for (const auto& entry : std::filesystem::directory_iterator(_folder, error))
      if (entry.is_regular_file(error) && entry.path().extension() == ".json")
        found.push_back(IdAndVersion{Id(entry.path().stem().string().c_str()), Id()});
    return found;
  }
  Result<std::vector<LanguageRef>> GetRegisteredLanguages(const Id&) const override {
    return std::vector<LanguageRef>();
  }
  // There is never anything pending in a read-only folder, so this succeeds, unlike the storing
  // calls. An error here would make the WriteDataBases that asks all databases report a failure
  // whenever such a folder is registered.
  Result<void> WriteDataBases() const override { return OK; }
  Result<void> RenameId(const Id&, const Id&, const Id&) const override {
    return UnsupportedOperationError("FolderDatabase::RenameId");
  }
  Result<void> RenameAttribute(const Id&, const Id&, const Id&) const override {
    return UnsupportedOperationError("FolderDatabase::RenameAttribute");
  }
  bool CheckUniqueAttributeName(const Id&, const Id&) const override { return true; }
  Result<bool> UpdateDescriptions(const Id&, const Id&, const LanguageRef&) const override { return false; }
  bool IsWritableDatabase() const override { return false; }
  Int GetChangeCounts() const override { return 0; }
  Int GetUserChangeCount() const override { return 0; }
  Result<void> Write(const Id&, const LanguageRef&, const Id&) const override {
    return UnsupportedOperationError("FolderDatabase::Write");
  }
  Result<void> WriteUserChangedDataBases() const override { return OK; }

private:
  Id _id;
  std::filesystem::path _folder;
};

struct Databases {
  std::mutex mutex;
  // A vector and not a map, because registration order matters: LoadDescription asks the databases
  // from front to back and the first that has the description answers. Ids are unique, which
  // RegisterDatabase checks.
  std::vector<std::pair<Id, std::shared_ptr<const DataDescriptionDatabaseImpl>>> entries;
  // Filled by UpdateDescription and emptied by TakeDescriptionUpdates, under the same mutex as the
  // entries.
  std::vector<host_testing::DescriptionUpdate> updates;
};
Databases& TheDatabases() {
  static Databases databases;
  return databases;
}

// ---- material node spaces

struct NodeSpaces {
  std::mutex mutex;
  std::map<Id, std::shared_ptr<const NodeSpaceObject>> spaces;
};
NodeSpaces& TheNodeSpaces() {
  static NodeSpaces spaces;
  return spaces;
}

// ---- module initialisations

struct ModuleRecord {
  // Other records name this id in their dependencies.
  std::string id;  // empty: nothing depends on it
  std::vector<std::string> dependencies;
  std::function<Result<void>()> init;
  std::function<void()> free;
  // Set by RunModuleInitializations just before init is called and cleared by
  // FreeModuleInitializations, so a later run starts the module again.
  bool initialised = false;
  Int runOrder = 0;  // frees go in reverse
};
struct ModuleRecords {
  std::mutex mutex;
  std::vector<std::shared_ptr<ModuleRecord>> records;
};
ModuleRecords& TheModuleRecords() {
  static ModuleRecords records;
  return records;
}

}  // namespace

// Shared by the copies of a lazy template, so a node fetched several times through LoadTemplate is
// built once for all of them.
struct LazyNodeTemplate::State {
  Id id;
  NodeTemplateCreatorFunc creator;
  std::mutex mutex;
  // Empty until a creator call has succeeded.
  std::optional<NodeTemplate> built;
};

const Id& LazyNodeTemplate::GetId() const {
  // The function returns a reference, so an empty template needs an id that outlives the call.
  static const Id none;
  return _state ? _state->id : none;
}

Result<NodeTemplate> LazyNodeTemplate::Get() const {
  if (!_state) return Error(String("Illegal state: an empty node template. "));
  // The lock is held while the creator runs, so of two threads asking at once one builds and the
  // other waits for the result. The creator must therefore not call Get on its own template: the
  // mutex is not recursive.
  std::lock_guard lock(_state->mutex);
  if (_state->built) return *_state->built;
  Result<NodeTemplate> made = _state->creator();
  // A failure is not remembered; built stays empty and the next Get calls the creator again. This
  // lets a build succeed later, for example once the description database is registered.
  if (!made) return made.GetError();
  _state->built = made.GetValue();
  return *_state->built;
}

// Only stores the creator; errors in the description show up at the first Get, not here.
Result<LazyNodeTemplate> CreateLazyTemplate(const Id& nodeId, NodeTemplateCreatorFunc creator) {
  if (nodeId.IsEmpty() || !creator) return Error(String("Illegal argument: a lazy template needs an id and a creator. "));
  LazyNodeTemplate lazy;
  lazy._state = std::make_shared<LazyNodeTemplate::State>();
  lazy._state->id = nodeId;
  lazy._state->creator = std::move(creator);
  return lazy;
}

// Turns the description's entries into ports in entry order, so the order in the description is
// the order of the node's inputs and outputs. The first bad entry ends the build with an error,
// and no partly built node is returned.
Result<NodeTemplate> BuildNodeFromDescription(const Id& nodeId) {
  // An unknown language does not fail the build; the lookup then goes on with an empty language.
  Result<LanguageRef> language = FindLanguage(Id("en-US"));
  Result<DataDescriptionDefinition> loaded = DataDescriptionDefinitionDatabaseInterface::LoadDescription(
      DATADESCRIPTION_CATEGORY_DATA, language ? language.GetValue() : LanguageRef(), nodeId);
  if (!loaded) return loaded.GetError();
  const DataDescriptionDefinition& data = loaded.GetValue();
  NodeTemplate node;
  for (Int index = 0; index < data.GetEntryCount(); ++index) {
    const DataDictionary& entry = data.GetEntry(index);
    const Id* classification = Member<Id>(entry, KEY_CLASSIFICATION);
    const Id* portId = Member<Id>(entry, DESCRIPTION_BASE_IDENTIFIER);
    // Entries without a classification or an identifier cannot be placed on the node and are
    // passed over without an error.
    if (!classification || !portId) continue;
    // Ports are attribute entries too; only the ones classified "data" belong to the node.
    if (*classification == CLASS_DATA) {
      const Id* command = Member<Id>(entry, KEY_COMMAND);
      const Data* value = entry.Find(DESCRIPTION_DATA_BASE_DEFAULTVALUE);
      // An attribute without a populated default is left out, so what is in the attributes list
      // always carries a value.
      if (command && *command == COMMAND_ATTRIBUTE && value && value->IsPopulated())
        node.attributes.emplace_back(*portId, *value);
      continue;
    }
    const bool input = *classification == Id("input");
    // Classifications other than data, input and output are skipped too.
    if (!input && !(*classification == Id("output"))) continue;
    NodeTemplatePort port;
    port.id = *portId;
    const Id* type = Member<Id>(entry, DESCRIPTION_DATA_BASE_DATATYPE);
    // Bundles are tried before the type lookup: their port takes its shape from child ports, and
    // its own type and default are left unset. MakeBundlePort changes the port only when it
    // returns true, so an ordinary type goes on below with just its id set.
    if (type && MakeBundlePort(*type, entry, port)) {
      (input ? node.inputs : node.outputs).push_back(std::move(port));
      continue;
    }
    // A port without a type entry is allowed and stays untyped, but a type that is named and
    // cannot be found is an error.
    if (type) {
      Result<DataType> found = FindDataType(*type);
      if (!found) return Error(String("Unknown data type ") + type->ToString() + String(" of port ") + portId->ToString());
      port.type = found.GetValue();
    }
    if (const Data* value = entry.Find(DESCRIPTION_DATA_BASE_DEFAULTVALUE)) {
      // The default must match the type exactly; a Float64 port with a String default is refused.
      // The check is skipped for an unpopulated default, for an untyped port and for marker types,
      // where there is no concrete type to compare with.
      if (value->IsPopulated() && port.type.IsValid() && !(value->GetType() == port.type) &&
          !IsMarkerDataType(port.type))
        return Error(String("The default of port ") + portId->ToString() + String(" is not of the port's type"));
      port.defaultValue = *value;
    }
    (input ? node.inputs : node.outputs).push_back(std::move(port));
  }
  // Runs last because the finalizer writes to ports, which must exist by then. Its error fails the
  // whole build.
  if (const DescriptionFinalizer finalizer = FinalizerOf(nodeId))
    if (Result<void> finalized = FinalizeNodeTemplate(finalizer, node); !finalized) return finalized.GetError();
  return node;
}

Result<RegistrationHandle> RegisterBuiltinNode(const Id& nodeId, const LazyNodeTemplate& nodeTemplate) {
  if (!nodeTemplate.IsValid()) return Error(String("Illegal argument: no node template for ") + nodeId.ToString());
  BuiltinNodes& registry = TheBuiltinNodes();
  std::lock_guard lock(registry.mutex);
  // Duplicates are refused rather than replaced: the handle erases by id, so with replacement the
  // first owner's handle would remove the second owner's node.
  if (registry.nodes.count(nodeId)) return Error(String("The node is registered already: ") + nodeId.ToString());
  registry.nodes[nodeId] = nodeTemplate;
  // The function given to the handle captures the id, not an iterator or reference into the map,
  // and takes the lock afresh, since it runs after this call's lock is gone.
  return RegistrationHandle([nodeId] {
    BuiltinNodes& nodes = TheBuiltinNodes();
    std::lock_guard released(nodes.mutex);
    nodes.nodes.erase(nodeId);
  });
}

// Looks up by node id alone and does not build; a broken description still loads here and fails in
// Get.
Result<LazyNodeTemplate> LoadTemplate(const Id&, const Id& nodeId) {
  BuiltinNodes& registry = TheBuiltinNodes();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.nodes.find(nodeId);
  if (it == registry.nodes.end()) return Error(String("Unknown node asset: ") + nodeId.ToString());
  return it->second;
}

namespace DescriptionFinalizers {

Result<RegistrationHandle> Register(const Id& nodeId, DescriptionFinalizer finalizer) {
  if (nodeId.IsEmpty() || !finalizer) return Error(String("Illegal argument: a finalizer needs a node id and a body. "));
  Finalizers& registry = TheFinalizers();
  std::lock_guard lock(registry.mutex);
  // One finalizer per node. As with built-in nodes, the handle erases by id, so a second
  // registration under the same id must not succeed.
  if (registry.byNode.count(nodeId)) return Error(String("The finalizer is registered already: ") + nodeId.ToString());
  registry.byNode[nodeId] = std::move(finalizer);
  return RegistrationHandle([nodeId] {
    Finalizers& finalizers = TheFinalizers();
    std::lock_guard released(finalizers.mutex);
    finalizers.byNode.erase(nodeId);
  });
}

Int GetCount() {
  Finalizers& registry = TheFinalizers();
  std::lock_guard lock(registry.mutex);
  return static_cast<Int>(registry.byNode.size());
}

}  // namespace DescriptionFinalizers

Int GetBuiltinNodeCount() {
  BuiltinNodes& registry = TheBuiltinNodes();
  std::lock_guard lock(registry.mutex);
  return static_cast<Int>(registry.nodes.size());
}

namespace DataDescriptionDefinitionDatabaseInterface {

// The new database goes to the end of the list, so it answers only for descriptions that no
// earlier database has.
Result<void> RegisterDatabase(const Id& databaseId, std::shared_ptr<const DataDescriptionDatabaseImpl> database) {
  if (!database) return Error(String("Illegal argument: no database for ") + databaseId.ToString());
  Databases& databases = TheDatabases();
  std::lock_guard lock(databases.mutex);
  for (const auto& [id, registered] : databases.entries)
    if (id == databaseId) return Error(String("The description database is registered already: ") + databaseId.ToString());
  databases.entries.emplace_back(databaseId, std::move(database));
  return OK;
}

Result<void> RegisterDatabaseWithUrl(const Id& databaseId, const Url& folder, const String&) {
  Result<String> path = folder.GetSystemPath();
  if (!path) return path.GetError();
  std::error_code error;
  // Checked at registration so that a wrong path fails here, instead of giving a database that
  // finds nothing. A path that exists but is a file is refused as well.
  if (!std::filesystem::is_directory(path.GetValue().GetUtf8(), error))
    return Error(String("The description folder does not exist: ") + path.GetValue());
  return RegisterDatabase(databaseId, std::make_shared<FolderDatabase>(databaseId, path.GetValue().GetUtf8()));
}

Result<void> UnregisterDatabase(const Id& databaseId) {
  // Tested before the list is touched: a refused call leaves the database registered and
  // answering.
  if (host_testing::IsDatabaseUnregisterRefused())
    return Error(String("The description database could not be unregistered: ") + databaseId.ToString());
  Databases& databases = TheDatabases();
  std::lock_guard lock(databases.mutex);
  const auto it = std::find_if(databases.entries.begin(), databases.entries.end(),
                               [&](const auto& entry) { return entry.first == databaseId; });
  if (it == databases.entries.end()) return Error(String("No description database ") + databaseId.ToString());
  // Only the list's reference is dropped. A call that copied the pointer earlier, such as a
  // running LoadDescription, keeps the database alive until it is done.
  databases.entries.erase(it);
  return OK;
}

std::vector<Id> GetRegisteredDatabases() {
  Databases& databases = TheDatabases();
  std::lock_guard lock(databases.mutex);
  std::vector<Id> ids;
  for (const auto& [id, database] : databases.entries) ids.push_back(id);
  return ids;
}

// Returns shared ownership, so the database stays usable for the caller even if it is unregistered
// meanwhile; null means the id is not registered.
std::shared_ptr<const DataDescriptionDatabaseImpl> FindDatabase(const Id& databaseId) {
  Databases& databases = TheDatabases();
  std::lock_guard lock(databases.mutex);
  for (const auto& [id, database] : databases.entries)
    if (id == databaseId) return database;
  return nullptr;
}

namespace {

// Every registered database, asked outside the registry's lock (a database may call back).
Result<void> AskEveryDatabase(Result<void> (DataDescriptionDatabaseImpl::*write)() const) {
  std::vector<std::shared_ptr<const DataDescriptionDatabaseImpl>> all;
  {
    Databases& databases = TheDatabases();
    std::lock_guard lock(databases.mutex);
    for (const auto& [id, database] : databases.entries) all.push_back(database);
  }
  Result<void> first;
  for (const auto& database : all) {
    Result<void> written = (database.get()->*write)();
    // A failing database does not stop the others from being written. The second condition holds
    // only while no error is stored, so with failures in the second and third databases the
    // second's error is returned.
    if (!written && first) first = written;
  }
  return first;
}

}  // namespace

Result<void> WriteDataBases() { return AskEveryDatabase(&DataDescriptionDatabaseImpl::WriteDataBases); }
Result<void> WriteUserChangedDataBases() {
  return AskEveryDatabase(&DataDescriptionDatabaseImpl::WriteUserChangedDataBases);
}

Result<DataDescriptionDefinition> LoadDescription(const Id& category, const LanguageRef& language,
                                                  const Id& dataTypeId) {
  std::vector<std::shared_ptr<const DataDescriptionDatabaseImpl>> candidates;
  {
    Databases& databases = TheDatabases();
    std::lock_guard lock(databases.mutex);
    for (const auto& [id, database] : databases.entries) candidates.push_back(database);
  }
  // The first database that contains the description decides the outcome: if its load fails, that
  // error is returned and later databases are not tried.
  for (const auto& database : candidates)
    if (database->Contains(category, dataTypeId, Id(), language))
      return database->LoadDescription(category, language, dataTypeId, Id(), nullptr);
  return Error(String("No description ") + category.ToString() + String(" of ") + dataTypeId.ToString());
}

Result<bool> UpdateDescription(const Id& databaseId, const Id& category, const LanguageRef& language,
                               const Id& dataTypeId, const DataDescriptionDefinition& definition, Int) {
  Databases& databases = TheDatabases();
  std::lock_guard lock(databases.mutex);
  // The update is recorded for TakeDescriptionUpdates, with the definition reduced to its number
  // of entries.
  databases.updates.push_back(host_testing::DescriptionUpdate{databaseId, category, language.identifier, dataTypeId,
                                                              definition.GetEntryCount()});
  return true;
}

}  // namespace DataDescriptionDefinitionDatabaseInterface

namespace MaterialNodeSpaces {

Result<RegistrationHandle> Register(const Id& spaceId, std::shared_ptr<const NodeSpaceObject> space) {
  if (!space) return Error(String("Illegal argument: no node space for ") + spaceId.ToString());
  NodeSpaces& spaces = TheNodeSpaces();
  std::lock_guard lock(spaces.mutex);
  if (spaces.spaces.count(spaceId)) return Error(String("The node space is registered already: ") + spaceId.ToString());
  spaces.spaces[spaceId] = std::move(space);
  // Erases from the registry only; holders of a pointer from Find keep their space.
  return RegistrationHandle([spaceId] {
    NodeSpaces& registered = TheNodeSpaces();
    std::lock_guard released(registered.mutex);
    registered.spaces.erase(spaceId);
  });
}

std::shared_ptr<const NodeSpaceObject> Find(const Id& spaceId) {
  NodeSpaces& spaces = TheNodeSpaces();
  std::lock_guard lock(spaces.mutex);
  const auto it = spaces.spaces.find(spaceId);
  return it == spaces.spaces.end() ? nullptr : it->second;
}

Int GetCount() {
  NodeSpaces& spaces = TheNodeSpaces();
  std::lock_guard lock(spaces.mutex);
  return static_cast<Int>(spaces.spaces.size());
}

}  // namespace MaterialNodeSpaces

// Maps the active document's render engine to the node space that lists it. The standard space is
// the answer in the remaining cases: no document, no render data, or an engine that no registered
// space names.
Id GetActiveNodeSpaceId() {
  const Id standard("net.maxon.nodespace.standard");
  BaseDocument* doc = GetActiveDocument();
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!renderData) return standard;
  const Int engine = renderData->GetDataInstance()->GetInt32(RDATA_RENDERENGINE);
  NodeSpaces& spaces = TheNodeSpaces();
  std::lock_guard lock(spaces.mutex);
  // The map is ordered by id, so if two spaces list the same engine the one with the lower id
  // wins, whatever the order of registration.
  for (const auto& [id, space] : spaces.spaces) {
    const Data* renderers = space->data.Find(NODESPACE_RENDERERS);
    const auto* list = renderers ? renderers->GetTypedPtr<std::vector<Data>>() : nullptr;
    // A space without a renderer list is passed over and cannot become active through the engine.
    if (!list) continue;
    for (const Data& renderer : *list)
      if (const auto* value = renderer.GetTypedPtr<Int>(); value && *value == engine) return id;
  }
  return standard;
}

// Only records the functions; nothing runs before RunModuleInitializations. The record has no id,
// so others cannot name it, and no dependencies, so it is ready in the first pass.
ModuleInitialization::ModuleInitialization(std::function<Result<void>()> init, std::function<void()> free) {
  ModuleRecords& modules = TheModuleRecords();
  std::lock_guard lock(modules.mutex);
  auto record = std::make_shared<ModuleRecord>();
  record->init = std::move(init);
  record->free = std::move(free);
  modules.records.push_back(std::move(record));
}

ModuleInitialization::ModuleInitialization(const char* id, std::vector<std::string> dependencies,
                                           std::function<Result<void>()> init, std::function<void()> free) {
  ModuleRecords& modules = TheModuleRecords();
  std::lock_guard lock(modules.mutex);
  auto record = std::make_shared<ModuleRecord>();
  // A std::string must not be made from a null pointer, so a null id becomes the empty one.
  record->id = id ? id : "";
  record->dependencies = std::move(dependencies);
  record->init = std::move(init);
  record->free = std::move(free);
  modules.records.push_back(std::move(record));
}

}  // namespace maxon

namespace host_testing {

namespace {
bool databaseUnregisterRefused = false;
}  // namespace

// Returns true only if each record ran and no init failed. Calling it again runs just the records
// not yet initialised, such as modules registered since.
bool RunModuleInitializations() {
  std::vector<std::shared_ptr<maxon::ModuleRecord>> records;
  {
    maxon::ModuleRecords& modules = maxon::TheModuleRecords();
    std::lock_guard lock(modules.mutex);
    // Works on a copy because an init function may itself register modules, which takes this
    // mutex. Records added that way are not in the copy and wait for the next call.
    records = modules.records;
  }
  // Counts on across calls, so modules started by a later call get higher numbers and are freed
  // before those of an earlier one.
  static maxon::Int runs = 0;
  bool allDone = true;
  // In dependency order: each pass runs what has its dependencies run; what is left once a
  // pass runs nothing depends on a missing or circular initialisation.
  const auto ready = [&](const maxon::ModuleRecord& record) {
    for (const std::string& dependency : record.dependencies) {
      const auto found = std::find_if(records.begin(), records.end(),
                                      [&](const auto& other) { return other->id == dependency; });
      if (found == records.end() || !(*found)->initialised) return false;
    }
    return true;
  };
  // If A depends on B and was registered first, pass one skips A and runs B as 1, pass two runs A
  // as 2, and pass three runs nothing and ends the loop. Each further pass needs at least one
  // record started, so the loop ends even with circular dependencies.
  for (bool ran = true; ran;) {
    ran = false;
    for (const auto& record : records) {
      if (record->initialised || !ready(*record)) continue;
      // Set before init is called and kept if it fails: a failed module is not tried again in the
      // next pass, its dependents still run, and its free function is called at shutdown.
      record->initialised = true;
      record->runOrder = ++runs;
      ran = true;
      // A record may come without an init function; it still counts as run for those that depend
      // on it.
      if (!record->init) continue;
      if (maxon::Result<void> done = record->init(); !done) {
        ApplicationOutput("host: module initialisation failed: @", done.GetError().GetMessage());
        allDone = false;
      }
    }
  }
  for (const auto& record : records) {
    if (record->initialised) continue;
    ApplicationOutput("host: module initialisation @ not run: a dependency is missing or circular", record->id);
    allDone = false;
  }
  return allDone;
}

void FreeModuleInitializations() {
  std::vector<std::shared_ptr<maxon::ModuleRecord>> records;
  {
    maxon::ModuleRecords& modules = maxon::TheModuleRecords();
    std::lock_guard lock(modules.mutex);
    records = modules.records;
  }
  // Highest run order first, so a module is freed before what it depends on: with B run as 1 and A
  // as 2, A goes first. Only the local copy is sorted; the registry keeps registration order for
  // the next run.
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a->runOrder > b->runOrder; });
  for (const auto& record : records) {
    if (!record->initialised) continue;
    // Cleared before the call, so a second FreeModuleInitializations does not free the module
    // twice.
    record->initialised = false;
    if (record->free) record->free();
  }
}

// Stays in force until it is called again with false.
void RefuseDatabaseUnregister(bool refuse) { databaseUnregisterRefused = refuse; }
bool IsDatabaseUnregisterRefused() { return databaseUnregisterRefused; }

std::vector<DescriptionUpdate> TakeDescriptionUpdates() {
  maxon::Databases& databases = maxon::TheDatabases();
  std::lock_guard lock(databases.mutex);
  // Hands over the list and leaves an empty one in a single step under the lock, so an update is
  // returned once and none recorded in between is lost.
  return std::exchange(databases.updates, {});
}

}  // namespace host_testing
