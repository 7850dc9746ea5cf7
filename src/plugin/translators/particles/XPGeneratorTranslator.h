// X-Particles generator object (1027654) → one child translator per cache object, as for any
// generator, but a child stays with its particle across motion keys: the generator rebuilds
// its cache in another order for every key, so children are matched to objects through the
// particle id each cache object carries. Both maps are rebuilt under the cache mutex.
// Dirty state and motion keys: the generator base's.
#pragma once
#include <map>

#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"

class XPGeneratorTranslator : public ObjectGeneratorTranslator {
public:
  XPGeneratorTranslator(BaseList2D* element, RenderContext* context);

  // The object of the particle that the child at that cache index stood for when the export
  // began; the base's answer before any export.
  BaseObject* GetPolygonObject(Int32 index) override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void CollectCacheObjects() override;

private:
  std::map<UInt32, Int32> _indexMap;          // cache index → particle id, per export
  std::map<Int32, BaseObject*> _particleMap;  // particle id → object of the current cache
};
