// Scatter objects (1055097) → one renderer "instancer" node placing one shape per scattered
// point. The object generates its points on request 1901 (a new ScatterPointData per motion
// step, owned here until the step is exported); the shapes are the object's children, the
// point's shape index chooses among them.
//
// Dirty state: the particle base's, plus 0x4000 (shapes and instances gathered anew) when
// the object or anything its points depend on changed, or the point count changed at a
// relink. Objects whose points follow the render view's camera are polled on every update.
// Motion keys: every key samples the object anew; a count that varies between keys is
// reported once per export and the smaller count is written.
#pragma once
#include <memory>

#include "plugin/scatter/ScatterDependencyState.h"
#include "plugin/translators/geometry/AbstractParticleTranslator.h"

struct ScatterPointData;

class OstrelScatterTranslator : public AbstractParticleTranslator {
public:
  OstrelScatterTranslator(BaseList2D* element, RenderContext* context);
  ~OstrelScatterTranslator() override;

  // The points of the current step, asked of the object when there are none; null when it
  // answers none.
  ScatterPointData* GetPointData();

  bool ShouldExportChild(BaseList2D* child) override;
  BaseTag* GetHostObject(bool useOverride) override;
  bool NeedsPolling() override;
  void Init() override;
  void Relink() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void ComputeDirtyFlags() override;
  void StoreDirtySnapshot() override;
  void Export(Int32 key) override;
  UInt32 GetParticleCount() override;
  void PickShapes(const std::vector<BaseObject*>& shapes, std::vector<BaseObject*>& out) override;
  bool CanUseChildShapes() override { return true; }
  Int32 GetDefaultPointsMode() override { return kPointsChildShapes; }
  Int32 GetRenderMode() override { return 1; }
  void CreateChannels() override;
  void ReadParticles(ChannelList& channels, Int32 key) override;
  bool HasParticleIds() override { return false; }
  void ResetParticleTracking() override {}

  Int32 GetExportCount() const { return _exportCount; }

private:
  void FreePointData();

  ScatterPointData* _pointData = nullptr;  // owned
  ScatterDependencyState _dependencies;
  Int32 _pointCount = 0;
  Int32 _exportCount = 0;
  bool _severalKeys = false;
  bool _countWarningGiven = false;
};
