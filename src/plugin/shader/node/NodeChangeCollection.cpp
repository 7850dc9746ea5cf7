// Collection of the edits of a watched graph and the change handler's reaction to a commit.
#include "plugin/shader/node/NodeChangeCollection.h"

#include <algorithm>
#include <cstring>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "maxon/jobs.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/node/NodeChangeReactions.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/node/NodeSystemChangedHandler.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/shader/node/NodeSpaceStrings.h"

namespace {

using MODIFIED = maxon::GraphModelInterface::MODIFIED;
constexpr UInt32 kRelevantMask = 0x31a;  // data, inherited, synthesised attributes; connections

// Compares whole names, so "scale" does not match "uniform_scale".
bool IsOneOf(const maxon::Id& port, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (std::strcmp(port.GetCString(), name) == 0) return true;
  return false;
}

// Logs with the node's path and hands the error back, so that a caller can log and leave in one
// statement. Leaving Collect with an error instead of true reports the failure to the listing.
maxon::Error LogNodeChangesError(const maxon::GraphNode& node, const maxon::Error& error) {
  LogErrorResult(error, "Failed to read node changes: %s", ToStdString(node.GetPath()).c_str());
  return error;
}

}  // namespace

// Filter in front of ReactToChangedPort. Apart from matrix ports, a port refused here never
// reaches a reaction, so a new reaction there needs its port named here as well.
bool IsWatchedShaderPort(Int32 shaderType, const maxon::Id& port) {
  switch (shaderType) {
    case EntryIds::kImage:
      // Image ports that carry the colour correct prefix are matched by that prefix alone, so the
      // mirrored parameters need no list of names.
      return std::strncmp(port.GetCString(), NodeSpaceStrings::COLOR_CORRECT_PREFIX.c_str(),
                          NodeSpaceStrings::COLOR_CORRECT_PREFIX.size()) == 0 ||
             IsOneOf(port, {"filename", "sscale", "tscale", "uniform_scale"});
    case EntryIds::kNoise:
    case EntryIds::kCellNoise:
    case EntryIds::kTriplanar: return IsOneOf(port, {"uniform_scale", "scale"});
    case EntryIds::kObject: return IsOneOf(port, {"ref", "param_name", "param"});
    case EntryIds::kStandardSurface:
      return IsOneOf(port, {"subsurface_radius", "uniform_sss_radius", "material_type", "metalness", "transmission",
                            "subsurface", "thin_walled", "metal_presets", "sss_presets"});
    case EntryIds::kUvTransform: return IsOneOf(port, {"uniform_scale", "scale_frame"});
    case EntryIds::kSubstanceShader: return IsOneOf(port, {"asset"});
    case EntryIds::kAovWriteFloat:
    case EntryIds::kAovWriteRgb:
    case EntryIds::kAovWriteInt:
    case EntryIds::kAovWriteVector:
    case EntryIds::kAovWriteRgba: return IsOneOf(port, {"aov_name"});
    case EntryIds::kOpenPbrSurface:
      return IsOneOf(port, {"material_type", "base_metalness", "transmission_weight", "subsurface_weight",
                            "geometry_thin_walled", "metal_presets", "subsurface_presets"});
    case EntryIds::kLightBlocker: return IsOneOf(port, {"use_geometry"});
    // Every port is watched, because each value may have a prefixed twin on the image node that
    // feeds this one.
    case EntryIds::kColorCorrect: return true;
    case EntryIds::kDisplacement: return IsOneOf(port, {"mode"});
    default: return false;
  }
}

// Ports are kept in the order of their first report: a, b, a leaves a, b. The reactions read the
// current value when they run, so one entry per port is enough.
void RecordChangedPort(std::map<maxon::NodePath, std::vector<maxon::Id>>& changedPorts, const maxon::NodePath& node,
                       const maxon::Id& port) {
  std::vector<maxon::Id>& ports = changedPorts[node];
  if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
}

// Sorts one modified node into the set. Returning true goes on with the listing. The branches run
// from structure to value, and a connection change returns before the value branch, so a rewired
// port is not also recorded as a changed value.
maxon::Result<bool> NodeChangeCollector::Collect(const maxon::GraphNode& node, MODIFIED flags) {
  const UInt32 bits = flags;
  // An exact comparison: this case is for nodes whose sole change is the meta attribute. Combined
  // with other bits, the relevant mask decides instead.
  if (bits == maxon::GraphModelInterface::DIRECT_META_ATTRIBUTE) {
    // A meta change of the root (a rollback, the editor's state) concerns no shader.
    if (!node.IsSame(_root)) _anyChanged = true;
  } else if (bits & kRelevantMask) {
    _anyChanged = true;
  }
  if (bits & maxon::GraphModelInterface::NODE_ADDED) _set.addedNodes.push_back(node.GetPath());
  // The root has an empty path and no port id to examine, so nothing below applies to it. Added
  // nodes were recorded just above, before this exit.
  if (node.IsEmpty() || !node.IsValid() || node.GetPath().GetCount() == 0) return true;

  if (bits & maxon::GraphModelInterface::INPUT_CONNECTION) {
    maxon::Result<maxon::GraphNode> owner = node.GetAncestor(maxon::NODE_KIND::NODE);
    if (!owner) return LogNodeChangesError(node, owner.GetError());
    std::vector<maxon::GraphConnection> connections;
    if (maxon::Result<void> listed = node.GetConnections(maxon::PORT_DIR::INPUT, connections); !listed)
      return LogNodeChangesError(node, listed.GetError());
    // Only an input fed by a single connection is of interest. A removed connection leaves none,
    // and an input with several has no single source, so both pass without an entry.
    if (connections.size() == 1) {
      maxon::Result<maxon::GraphNode> source = connections.front().port.GetAncestor(maxon::NODE_KIND::NODE);
      if (!source) return LogNodeChangesError(node, source.GetError());
      _set.connectedInputs.push_back(InputConnectionChange{source.GetValue().GetPath(),
                                                           connections.front().port.GetPath().GetLastId(),
                                                           owner.GetValue().GetPath(), node.GetPath().GetLastId()});
    }
    // A port can report both directions at once. It then goes on to the output branch; otherwise
    // it is finished here.
    if (!(bits & maxon::GraphModelInterface::OUTPUT_CONNECTION)) return true;
  }
  if (bits & maxon::GraphModelInterface::OUTPUT_CONNECTION) {
    maxon::Result<maxon::GraphNode> owner = node.GetAncestor(maxon::NODE_KIND::NODE);
    if (!owner) return LogNodeChangesError(node, owner.GetError());
    const maxon::NodePath ownerPath = owner.GetValue().GetPath();
    // The type is read from the owner's path. Only image nodes are kept, for the later update of
    // their colour correct link.
    if (ParamIdOfPortId(ownerPath.ToString()) == EntryIds::kImage) _set.imageOutputChanges.push_back(ownerPath);
    return true;
  }
  // Again an exact comparison, so only a pure value change counts. A port that reports further
  // bits with it is not recorded.
  if (bits == maxon::GraphModelInterface::DATA_ATTRIBUTE_MASK) {
    const maxon::Id port = node.GetPath().GetLastId();
    if (port.IsEmpty()) return true;
    maxon::Result<maxon::GraphNode> owner = node.GetAncestor(maxon::NODE_KIND::NODE);
    if (!owner) return LogNodeChangesError(node, owner.GetError());
    const maxon::NodePath ownerPath = owner.GetValue().GetPath();
    // Matrix ports are recorded on any shader type, because their component ports have to be kept
    // in step wherever they occur.
    if (IsMatrixPort(port) || IsWatchedShaderPort(ParamIdOfPortId(ownerPath.ToString()), port))
      RecordChangedPort(_set.changedPorts, ownerPath, port);
  }
  return true;
}

// ---- the handler

maxon::Result<void> OstrelNodeSystemChangedHandler::Initialize(const maxon::GraphModelRef& graph) {
  // Starts from the graph's present state, so edits made before the handler was set up are not
  // reported as new.
  _modificationStamp = graph.GetModificationStamp();
  return maxon::OK;
}

// Lists what changed since the stored stamp, refreshes the material's referencing shaders, and
// queues the reactions instead of running them here, inside the graph's own notification.
maxon::Result<void> OstrelNodeSystemChangedHandler::HandleGraphChanged(const maxon::GraphModelRef& graph) {
  // Read before any work and stored only at the end. An edit made after this read stays newer than
  // the stored stamp and is still found by the next call.
  const Int stamp = graph.GetModificationStamp();
  maxon::Result<void> result = maxon::OK;
  auto* material = static_cast<BaseMaterial*>(maxon::GetGraphOwner(graph));
  const std::string name = material ? material->GetName().GetUtf8() : std::string("???");
  const bool elsewhere = material && material->GetDocument() != GetActiveDocument();
  if (!IsSuspended() && !elsewhere) {
    result = [&]() -> maxon::Result<void> {
      maxon::Result<maxon::NodeSystemManagerRef> manager = maxon::GetManager(graph);
      if (!manager) return manager.GetError();
      const maxon::GraphModelRef view = manager.GetValue().GetMainView();
      NodeChangeCollector collector(graph.GetRoot());
      maxon::Result<bool> listed = maxon::GetModificationsSince(
          view, _modificationStamp.load(),
          [&](const maxon::GraphNode& node, maxon::GraphModelInterface::MODIFIED flags) {
            return collector.Collect(node, flags);
          },
          true);
      if (!listed) return listed.GetError();
      // Comes before the test for an empty set, since a relevant change, such as the value of an
      // unwatched port, may call for no reaction and still affect shaders that refer to this
      // material.
      if (collector.AnyChanged() && material) OstrelShaderNetwork::UpdateReferencees(material);
      if (collector.GetSet().IsEmpty()) return maxon::OK;
      // The job holds the handler strongly: it may outlive the handler's registration, and a
      // plain pointer was then used after the handler was freed.
      return QueueNodeChangeReactions(manager.GetValue(), std::move(collector.GetSet()), shared_from_this());
    }();
    if (!result) LogErrorResult(result.GetError(), "Node system change handler failed: %s", name.c_str());
  }
  // Moves on even when the handler was suspended, the document was not active or the listing
  // failed. Those edits are dropped, not retried, which is what keeps the edits committed by
  // ReactToNodeChanges from being listed later.
  _modificationStamp = stamp;
  return result;
}
