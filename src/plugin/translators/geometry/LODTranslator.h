// Level-of-detail objects (host type 431000174). With "render the first level" (1013) on, no
// children are made: the first level's objects render as themselves and every other object
// below the LOD object is hidden. Otherwise the cache objects of the shown level become
// child translators, and a change of the current level (polled on every pass) sets the data
// bit so the children are made again.
#pragma once
#include <set>

#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"

class LODTranslator : public ObjectGeneratorTranslator {
public:
  LODTranslator(BaseList2D* element, RenderContext* context);
  bool ShouldExportChild(BaseList2D* child) override;
  void ComputeDirtyFlags() override;
  bool NeedsPolling() override { return true; }
  void CollectCacheObjects() override;
  void CreateChildTranslators() override;
  bool NeedsDocumentPasses() override;

  bool IsLevelListCurrent();
  const std::set<BaseObject*>& GetLevelObjects() const { return levelObjects; }

private:
  bool RendersFirstLevel();
  void CollectFirstLevelObjects(std::set<BaseObject*>& objects);
  bool IsLevelCacheObjectShown(BaseObject* object);

  std::set<BaseObject*> levelObjects;
  Int32 storedLevelCount = 0;
  Int32 storedLevel = 0;
};
