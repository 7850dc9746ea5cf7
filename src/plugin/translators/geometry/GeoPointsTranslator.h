// The points of a polygon object that carries a mesh-particles tag (1036721), rendered as
// particles ("points") or as instances of shapes: one per tag, made, named ("<mesh>|points")
// and linked by the polygon mesh's translator, which then makes no mesh of its own.
//
// Settings are the tag's container. A point selection named by the tag limits the points;
// radii, orientations and user data (vertex maps and vertex colours as "vmap_<name>") come
// from the tag's modes. Objects whose points come in fours (host type 1018545) render one
// matrix per four points.
//
// Dirty state: the particle base's, plus 0x4003 for a moved object or a rebuilt tag owner.
// The chosen points are chosen again by every Init (the framework's relink).
#pragma once
#include <vector>

#include "plugin/translators/geometry/AbstractParticleTranslator.h"

class BaseLink;

// A user channel filled from a vertex map (FLOAT) or vertex colour tag (RGBA).
class VertexMapChannel : public ParticleChannel {
public:
  VertexMapChannel(BaseTag* tag);
  std::unique_ptr<ParticleChannel> Clone() const override;

  BaseTag* tag = nullptr;  // not owned
};

class GeoPointsTranslator : public AbstractParticleTranslator {
public:
  GeoPointsTranslator(BaseObject* geometry, BaseTag* tag, RenderContext* context);
  ~GeoPointsTranslator() override;

  BaseTag* GetParticlesTag() const { return _tag; }
  void SetPointQuadruples(bool on) { _pointQuadruples = on; }
  bool HasPointQuadruples() const { return _pointQuadruples; }
  const std::vector<Int32>& GetChosenPoints() const { return _chosen; }

  bool ShouldExportChild(BaseList2D* child) override;
  BaseContainer* GetSettingsContainer() override;
  void Init() override;
  UInt32 GetParticleCount() override { return _chosenCount; }
  void CreateChannels() override;
  void ReadParticles(ChannelList& channels, Int32 key) override;
  bool CanUseChildShapes() override { return true; }
  bool UsesRadiusAsScale() override { return true; }
  Int32 GetDefaultPointsMode() override { return 1; }
  bool HasParticleIds() override { return false; }
  void ResetParticleTracking() override {}
  Matrix GetGlobalMatrix() override { return Matrix(); }
  void CheckElementReplaced() override;
  void ComputeDirtyFlags() override;
  void StoreDirtySnapshot() override;
  void Export(Int32 key) override;

  virtual void ReadRadius(float* radii);
  virtual void ReadMatrices(Matrix* matrices);

private:
  void SelectPoints();
  BaseTag* FindSelectionTag();

  BaseTag* _tag;                // not owned
  BaseLink* _tagLink = nullptr;  // owned
  PolygonObject* _polygon = nullptr;
  std::vector<Int32> _chosen;
  UInt32 _chosenCount = 0;
  bool _pointQuadruples = false;
  Matrix _matrixSnapshot;
};
