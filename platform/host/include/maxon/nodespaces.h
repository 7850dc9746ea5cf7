// The host's material node spaces ("net.maxon.nodes.registry.materialnodespaces"): a node
// space object carries its description data (node-space attributes by Id) and the two
// delegates the host calls: the graph factory ("net.maxon.nodes.nodespace.creatematerialgraphfunc"),
// which fills the graph of a new material of the space, and the preview configuration
// ("net.maxon.nodes.nodespace.configurepreviewimagerequestfunc"). BaseMaterial::AddNodeSpace
// runs the graph factory of the registered space inside one transaction.
//
// Module initialisations: a module declares (at load) an init and a free function; the host
// runs the inits of loaded modules before their plug-ins start and the frees after they end.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maxon/data.h"
#include "maxon/graph.h"
#include "maxon/registration.h"
#include "maxon/result.h"

namespace maxon {

inline const Id NODESPACE_NODESYSTEMCLASS("net.maxon.nodes.nodespace.nodesystemclass");
inline const Id NODESPACE_CREATEMATERIALGRAPHFUNC("net.maxon.nodes.nodespace.creatematerialgraphfunc");
inline const Id NODESPACE_CONFIGUREPREVIEWIMAGEREQUESTFUNC("net.maxon.nodes.nodespace.configurepreviewimagerequestfunc");
inline const Id NODESPACE_MATERIALEXCHANGEBUNDLEIDS("net.maxon.nodes.nodespace.materialexchangebundleids");
inline const Id NODESPACE_MATERIALEXCHANGECLASS("net.maxon.nodes.nodespace.materialexchangeclass");
inline const Id NODESPACE_MATERIALENDNODEIDS("net.maxon.nodes.nodespace.materialendnodeids");
inline const Id NODESPACE_RENDERERS("net.maxon.nodes.nodespace.renderers");
inline const Id NODESPACE_MATERIALPREVIEWIDS("net.maxon.nodes.nodespace.materialpreviewids");
inline const Id NODESPACE_IMAGENODEASSETID("net.maxon.nodes.nodespace.imagenodeassetid");
inline const Id NODESPACE_IMAGENODEPORTS("net.maxon.nodes.nodespace.IMAGENODEPORTS");

// Preview image requests: the intent the host asks for and the provider class chosen.
inline const Id PREVIEWIMAGEREQUEST_INTENT("net.maxon.nodes.previewimagerequest.intent");
inline const Id PREVIEWIMAGEREQUEST_PROVIDER("net.maxon.nodes.previewimagerequest.provider");

using CreateMaterialGraphFunc = std::function<Result<void>(const GraphModelRef& graph)>;
using ConfigurePreviewImageRequestFunc = std::function<Result<void>(DataDictionary* request)>;

class NodeSpaceObject {
public:
  virtual ~NodeSpaceObject() = default;
  const Id& GetId() const { return id; }

  Id id;
  DataDictionary data;
  CreateMaterialGraphFunc createMaterialGraph;
  ConfigurePreviewImageRequestFunc configurePreviewImageRequest;
};

namespace MaterialNodeSpaces {
// Registers a node space under its id; an error when the id is taken or no space is given.
Result<RegistrationHandle> Register(const Id& spaceId, std::shared_ptr<const NodeSpaceObject> space);
// The registered node space of an id; null when none.
std::shared_ptr<const NodeSpaceObject> Find(const Id& spaceId);
Int GetCount();
}  // namespace MaterialNodeSpaces

// The node space of the active document's render engine: the registered space whose
// renderers list holds the engine of the active render settings, else the host's standard
// space "net.maxon.nodespace.standard".
Id GetActiveNodeSpaceId();

// A module initialisation: constructed at library load by a static object, it is kept by the
// host until the process ends. Static objects are made in no defined order; the host runs
// an initialisation with an id only after those it depends on (by id) and frees it before
// them, as it orders modules by their dependencies.
struct ModuleInitialization {
  ModuleInitialization(std::function<Result<void>()> init, std::function<void()> free);
  ModuleInitialization(const char* id, std::vector<std::string> dependencies, std::function<Result<void>()> init,
                       std::function<void()> free);
};

}  // namespace maxon
#pragma GCC visibility pop
