/*
 * Turns a node id and a node system into a registered template. RegisterLazyNode wraps both in a
 * creator, makes the lazy template from it and registers that; the creator itself runs when the
 * template is built.
 */
#include "plugin/shader/node/NodeTemplates.h"

#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/node/OstrelNodeSystemClass.h"

maxon::Result<maxon::NodeTemplate> NodeTemplateCreator::operator()() const {
  // A null node system is therefore reported when the template is built, not when the node is
  // registered.
  if (!nodeSystem) return maxon::Error(maxon::String("No node system for the template of ") + nodeId.ToString());
  maxon::Result<maxon::NodeTemplate> built = maxon::BuildNodeFromDescription(nodeId);
  if (!built) return built;
  // Nodes of the template are finished by the space's node system.
  maxon::NodeTemplate made = std::move(built).GetValue();
  made.nodeSystemClass = nodeSystem;
  return made;
}

maxon::Result<maxon::LazyNodeTemplate> CreateLazyNodeTemplate(const maxon::Id& nodeId,
                                                              const NodeTemplateCreator& creator) {
  return maxon::CreateLazyTemplate(nodeId, creator);
}

maxon::Result<void> RegisterBuiltinNode(const maxon::Id& nodeId, const maxon::LazyNodeTemplate& nodeTemplate) {
  maxon::Result<maxon::RegistrationHandle> registered = maxon::RegisterBuiltinNode(nodeId, nodeTemplate);
  if (!registered) return registered.GetError();
  // The handle is moved on only after success, so the node space receives no handle for a failed
  // registration.
  OstrelNodeSpace::GetInstance()->AddRegistration(std::move(registered).GetValue());
  return maxon::OK;
}

maxon::Result<void> RegisterLazyNode(const maxon::Id& nodeId, std::shared_ptr<const OstrelNodeSystemClass> nodeSystem) {
  maxon::Result<maxon::LazyNodeTemplate> lazy = CreateLazyNodeTemplate(nodeId, NodeTemplateCreator{nodeId, std::move(nodeSystem)});
  if (!lazy) return lazy.GetError();
  // The leading :: matters: the arguments are maxon types, so an unqualified call would also
  // consider maxon::RegisterBuiltinNode.
  return ::RegisterBuiltinNode(nodeId, lazy.GetValue());
}
