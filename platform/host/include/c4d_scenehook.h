// Scene hooks: one element per registered scene-hook plug-in in every document. A hook may
// keep elements of its own in named branches (the host's simulation hook keeps the
// simulation worlds of the document in its "Simulation World" branch).
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>
#include "c4d_baselist.h"
#include "maxon/basearray.h"

// The host's simulation scene hook, its branch and the type of the elements in it.
enum : Int32 { ID_SIMULATION_SCENEHOOK = 1057220, Osimulationworld = 1057221 };

class BaseSceneHook : public BaseList2D {
public:
  ~BaseSceneHook() override;
  BaseSceneHook* GetNext() const { return static_cast<BaseSceneHook*>(_next); }

  // GetBranchInfo lists the hook's branches in the order they were made.
  // The head of the branch with that id, made empty (last) when missing.
  GeListHead* AddBranch(Int32 id, const String& name);
  // Removes a branch with every element in it; false when there is none.
  Bool RemoveBranch(Int32 id);

protected:
  BaseSceneHook(Int32 type) : BaseList2D(type, SHbase) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  Bool AppendOwnBranches(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const override;
  friend class ElementFactory;

private:
  struct Branch {
    Int32 id;
    String name;
    std::unique_ptr<GeListHead> head;
  };
  std::vector<Branch> _branches;
};
#pragma GCC visibility pop
