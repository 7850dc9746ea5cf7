// Renderer light object (1030424) → the renderer light entry its light type (101) names
// ("point_light" … "mesh_light"; a "light_portal" becomes a "quad_light" with "portal" on).
// Every parameter of the entry comes from the object; the translator adds the local frame of
// each kind, quad and portal corners, cylinder ends, disk and cylinder radii from the
// object's scale, the sky dome's closure shader, a mesh light's mesh and emission shader,
// and colour correction. Dirty state read: the light base's, plus the linked colour shader,
// temperature and colour correction of quads (0x2000) and sky domes (0x1000, also the
// resolution), and a mesh light's mesh translator. Motion keys: "matrix" and the entry's
// keyed parameters.
#pragma once
#include "plugin/translators/lights/AbstractLightTranslator.h"

class OxLightTranslator : public AbstractLightTranslator {
public:
  OxLightTranslator(BaseList2D* element, RenderContext* context);

  bool IsMeshLight() override;
  BaseObject* GetMeshLightObject(bool useOverride) override;
  Int32 GetLightLinkMode() override;
  InExcludeData* GetLightLinkList() override;

  void Init() override;
  Matrix GetGlobalMatrix() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void PropagateUpdateFlags() override;
  void OnQueuedForRemoval() override;
  void OnUpdated() override;
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  AbstractTranslator* GetMeshTranslator() const { return _meshTranslator; }

  // Update bits: the universe caches to flush after a re-export.
  static constexpr Int32 kSkyDomeFlush = 0x1000;   // flush mask 2
  static constexpr Int32 kQuadLightFlush = 0x2000;  // flush mask 4

private:
  Int32 LightType() const;
  void ExportQuad(OtNode* node, Int32 widthId, Int32 heightId);
  void ExportSkyDome(OtNode* node);
  void ExportMeshLight(OtNode* node);
  bool IsTemperatureColorChanged(Int32 colorId);
  bool IsColorShaderChanged(Int32 colorId);
  // Asks the old mesh geometry to export its own shaders and visibility again.
  void RequeueMesh();

  AbstractTranslator* _meshTranslator = nullptr;
  BaseList2D* _colorShader = nullptr;
  double _skyResolution = 0.0;
  bool _temperatureMultiply = false;
  double _temperature = 0.0;
  Vector _colorValue;
  std::string _entryName;
};
