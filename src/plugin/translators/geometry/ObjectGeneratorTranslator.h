// Host generators (primitives with several surfaces, cloners, any object the host marks as
// a generator) → no renderer node of their own: one child translator per object of the
// generator's cache (as a rule a polygon-mesh translator), named after the generator and
// linked with propagation, so the render job registers, exports and updates them like any
// other translator.
//
// Names: a child's explicit name is the generator's unique node name (without "/"), "|" and
// the cache object's path inside the cache; the cube primitive's children take the cube's
// own element path instead.
// Cache index: every cache object carries its depth-first place in the cache under
// kCacheIndexId, so a child finds its object again (through GetPolygonObject) after the host
// rebuilt the cache.
// Dirty state: the framework's bits (0x1 data, 0x2 matrix); a new first cache object adds
// the data bit, except for a cloner whose only change is its matrix. No motion keys.
// Threads: the export thread; GetPolygonObject may be called while children refresh, so the
// cache list is read and rebuilt under cacheMutex only.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "plugin/translators/geometry/AbstractGeometryTranslator.h"

class ObjectGeneratorTranslator : public AbstractGeometryTranslator {
public:
  ObjectGeneratorTranslator(BaseList2D* element, RenderContext* context);
  ~ObjectGeneratorTranslator() override;

  // ---- Framework and geometry overrides. ----
  bool ShouldExportChild(BaseList2D* child) override;
  BaseObject* GetPolygonObject(Int32 index) override;
  bool IsShapeEntry() override;
  bool IsGenerated() const override;
  void CollectNodeIds(std::set<Int32>& ids) override;
  void Init() override;
  void CollectSubTranslators(TranslatorList& translators) override;
  void RemoveLinked(AbstractTranslator* translator) override;
  std::string GetNameSuffix() override { return nodeName; }
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return ""; }
  void CollectNodes(std::set<OtNode*>* nodes) override;
  bool IsRenderedAsPoints() override;
  void WalkTags() override {}

  // ---- Generator operations. ----
  virtual bool CanCreateChildren() { return true; }
  // Rebuilds cacheObjects (depth-first over the whole cache) and the stamps it was built at.
  virtual void CollectCacheObjects();
  virtual void CreateChildTranslators();
  virtual bool NeedsDocumentPasses() { return documentPassFlag; }

  // Whether cacheObjects still describes the generator's current cache.
  bool IsCacheListCurrent();
  void CreateChildTranslator(BaseObject* object, TranslatorList& children, Int32 index);

  const std::vector<BaseObject*>& GetCacheObjects() const { return cacheObjects; }
  const TranslatorList& GetChildTranslators() const { return childTranslators; }
  const std::string& GetGeneratorNodeName() const { return nodeName; }

  // Set by the factory for generators whose caches need the document passes in the
  // interactive render.
  bool documentPassFlag = false;

protected:
  // The top of the chain of cache parents above the object (the object itself outside any
  // cache).
  static BaseObject* TopCacheParent(BaseObject* object);
  // The object's generator switch (906) as the host answers for it; on when it has none.
  static bool IsGeneratorSwitchOn(BaseObject* object);

  BaseObject* cacheSnapshot = nullptr;
  std::vector<BaseObject*> cacheObjects;
  Int32 generatorDirtyStamp = 0;
  Int32 topHierarchyDirtyStamp = 0;
  Int32 topCacheDirtyStamp = 0;
  std::mutex cacheMutex;
  std::string nodeName;
  std::string childNamePrefix;
  TranslatorList childTranslators;

private:
  void AddCacheObject(BaseObject* object);
  void AddCacheObjectTree(BaseObject* object);
};
