// Scene hooks with branches of their own, and the host's simulation hook whose
// "Simulation World" branch holds the document's simulation worlds.
#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_registry.h"
#include "c4d_particles.h"
#include "c4d_scenehook.h"
#include "elements/registry_internal.h"
#include "host_types_internal.h"
#include "elements/element_internal.h"
#include "document_info_internal.h"

BaseSceneHook::~BaseSceneHook() {
  // The branches' elements go before the hook's plug-in object and container.
  _branches.clear();
  ReleaseNodeData();  // while the hook is whole
}

// Lists the branches in the order they were added and stops at the first that cannot be appended.
// The entries carry plain pointers; the heads remain the hook's.
Bool BaseSceneHook::AppendOwnBranches(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const {
  for (const Branch& branch : _branches)
    if (!AppendBranch(info, flags, BranchInfo{branch.head.get(), branch.name, branch.id})) return false;
  return true;
}

// An id already present returns its existing head and keeps its old name, so a repeated call adds
// no second branch. CopyInto relies on this to fill branches the destination already has.
GeListHead* BaseSceneHook::AddBranch(Int32 id, const String& name) {
  for (Branch& branch : _branches)
    if (branch.id == id) return branch.head.get();
  // Each head has its own allocation, so pointers handed out earlier stay valid while _branches
  // grows.
  _branches.push_back(Branch{id, name, std::make_unique<GeListHead>(this, nullptr, HDIRTYFLAGS_SCENEHOOK)});
  return _branches.back().head.get();
}

// Destroys the head along with the entry: pointers that AddBranch returned for this id must not be
// used afterwards.
Bool BaseSceneHook::RemoveBranch(Int32 id) {
  const auto found = std::find_if(_branches.begin(), _branches.end(), [id](const Branch& b) { return b.id == id; });
  if (found == _branches.end()) return false;
  _branches.erase(found);
  return true;
}

// Copies the base part first, then each branch by id. A failure midway leaves the branches copied
// so far in the destination, and branches only the destination has are not removed.
Bool BaseSceneHook::CopyInto(C4DAtom* destAtom, Int32 flags, AliasTrans* trans) const {
  if (!BaseList2D::CopyInto(destAtom, flags, trans)) return false;
  auto* dest = static_cast<BaseSceneHook*>(destAtom);
  if (flags & COPYFLAGS_NO_BRANCHES) return true;
  for (const Branch& branch : _branches)
    if (!host_elements::CopyListInto(branch.head.get(), dest->AddBranch(branch.id, branch.name), flags, trans))
      return false;
  return true;
}

namespace host_scene {
// Tells every scene hook of the document about it (MSG_DOCUMENTINFO).
void SendDocumentInfo(BaseDocument* doc, Int32 kind, BaseList2D* element, const Filename& file) {
  if (!doc) return;
  // One data object on this stack serves all the hooks, so a hook must not keep its address after
  // Message returns.
  DocumentInfoData data;
  data.type = kind;
  data.doc = doc;
  data.filename = file;
  data.bl = element;
  // The next hook is read after the message, so a hook must still exist and be in the list when
  // its handler returns.
  for (BaseSceneHook* hook = doc->GetFirstSceneHook(); hook; hook = hook->GetNext()) hook->Message(MSG_DOCUMENTINFO, &data);
}
}  // namespace host_scene

namespace host_registry {

void RegisterHostSceneHookTypes() {
  PluginRegistration hook;
  hook.id = ID_SIMULATION_SCENEHOOK;
  hook.type = PLUGINTYPE_SCENEHOOK;
  hook.name = String("Simulation");
  hook.initDefaults = [](BaseList2D* element) {
    // The branch is made with the hook's defaults, so it is there before anyone asks for it; an
    // element that is not a scene hook is left alone.
    if (auto* simulation = dynamic_cast<BaseSceneHook*>(element))
      simulation->AddBranch(Osimulationworld, String("Simulation World"));
  };
  RegisterHostType(std::move(hook));

  PluginRegistration particles;
  particles.id = ID_THINKINGPARTICLES;
  particles.type = PLUGINTYPE_SCENEHOOK;
  particles.name = String("Thinking Particles");
  particles.elementClass = HostElementClass::ParticleSystem;
  RegisterHostType(std::move(particles));

  PluginRegistration world;
  world.id = Osimulationworld;
  world.type = PLUGINTYPE_HOSTELEMENT;
  world.name = String("Simulation World");
  world.elementClass = HostElementClass::Plain;
  RegisterHostType(std::move(world));
}

}  // namespace host_registry
