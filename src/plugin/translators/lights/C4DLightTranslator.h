// Host light (Olight) → one renderer light node whose entry follows the light's kind: point,
// spot, distant, quad, cylinder, disc or photometric ("point_light" … "photometric_light").
// Values come through the light's parameter interface, the link list and mode from its
// container, the light group from its renderer object tag. Dirty state read: the light base's.
// Motion keys: "matrix", through the kind's matrix adjustment.
#pragma once
#include <memory>

#include "plugin/translators/lights/AbstractLightTranslator.h"
#include "plugin/translators/lights/C4DLightExporters.h"

class C4DLightTranslator : public AbstractLightTranslator {
public:
  C4DLightTranslator(BaseList2D* element, RenderContext* context);
  ~C4DLightTranslator() override;

  // The kind of the light's type and area shape; kLightKindNone without light or without a
  // renderer equivalent.
  Int32 GetLightKind();

  BaseContainer* GetLightData() override;
  bool IsMeshLight() override { return GetLightKind() == kLightKindMesh; }
  BaseObject* GetMeshLightObject(bool useOverride) override;
  Int32 GetLightLinkMode() override;
  InExcludeData* GetLightLinkList() override;

  const char* GetNodeEntryName() override;
  void Init() override;
  void EnsureNode() override;
  Matrix GetGlobalMatrix() override;
  void ComputeDirtyFlags() override;
  void PropagateUpdateFlags() override;
  void OnQueuedForRemoval() override;
  void OnUpdated() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  const AbstractC4DLightExporter* GetExporter() const { return _exporter.get(); }

private:
  std::unique_ptr<AbstractC4DLightExporter> _exporter;
};
