// Scene hook 1054188 (the document's second object hierarchy) -> no renderer node of its own.
// Links a translator for every object of the hook's hierarchy, depth first, so that its
// registration registers them all. Dirty: its own snapshot plus value 2 when the hierarchy's
// first object goes or changes (deeper changes reach the linked translators themselves).
// No motion keys.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"

class BaseLink;
class BaseObject;

// The scene hook that owns the hierarchy, and the message that asks it for the first object
// (the data is a BaseObject** that receives it, null when the hierarchy is empty).
inline constexpr Int32 kSceneNodesHookId = 1054188;
inline constexpr Int32 MSG_GET_SCENE_NODES_ROOT = 180420109;

class SceneNodeTranslator : public AbstractTranslator {
public:
  SceneNodeTranslator(BaseList2D* sceneHook, RenderContext* context);
  ~SceneNodeTranslator() override;

  void Init() override;
  OtNode* CreateNode() override { return nullptr; }
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return ""; }

  // Links the translators of the object and of all its descendants.
  void LinkHierarchy(BaseObject* object);

private:
  BaseObject* LinkedFirstObject() const;

  BaseLink* _hierarchyLink = nullptr;
  BaseObject* _firstObject = nullptr;
  UInt32 _dirtyCount = 0;
};
