// Alembic generators (1028083) → rendered through their caches like any generator. In the
// interactive render with "private copy" (1002) on, an evaluated copy of the object is
// rendered instead: it carries the texture, custom-AOV and object-mask tags the object
// inherits from its ancestors, follows the object's matrix on every export, and an inner
// generator translator turns its cache into children.
// Dirty state: the generator's; with the copy also the matrix bit for a moved object and
// 0x8 when the inherited materials or tags changed. No node of its own.
// Owned: the private copy (a host object), freed by ClearLinked and at destruction; the
// translators of its cache are told their elements went before anything reads them.
#pragma once
#include <map>
#include <vector>

#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"

class BaseMaterial;
class BaseTag;

class AlembicTranslator : public ObjectGeneratorTranslator {
public:
  AlembicTranslator(BaseList2D* element, RenderContext* context);
  ~AlembicTranslator() override;

  void Init() override;
  void ClearLinked() override;
  void RemoveLinked(AbstractTranslator* translator) override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void Export(Int32 step) override;
  bool NeedsDocumentPasses() override { return false; }

  void CollectInheritedTextureTags(std::vector<BaseTag*>& tags);
  void CollectInheritedAovTags(std::vector<BaseTag*>& tags);

  BaseObject* GetPrivateCopy() const { return privateCopy; }
  ObjectGeneratorTranslator* GetInnerGenerator() const { return innerGenerator; }

private:
  void BuildPrivateCopy();
  void FreePrivateCopy();

  BaseObject* privateCopy = nullptr;                 // owned
  ObjectGeneratorTranslator* innerGenerator = nullptr;  // the graph's
  std::vector<BaseMaterial*> inheritedMaterials;
  std::map<BaseTag*, Int32> inheritedTagStamps;
};
