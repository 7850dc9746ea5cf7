// One generation run of a scatter object: the samplers and counts, the placement settings,
// the orientation inputs, the variation channels, the shapes and their picker. Lives on the
// stack for the duration of OstrelScatter::GeneratePoints.
#pragma once
#include <map>
#include <vector>

#include "c4d.h"
#include "plugin/scatter/ScatterGeo.h"
#include "plugin/scatter/WeightedElementTable.h"
#include "plugin/tag/PointShapes.h"

struct ScatterPointData;

// A variation of offset, scale or rotation: its vector, reduced at random by up to amount.
struct ScatterVariationChannel {
  Vector vector;
  Float64 randomAmount = 0.0;
};

class ScatterGenerator {
public:
  ScatterGenerator() = default;
  ScatterGenerator(const ScatterGenerator&) = delete;
  ScatterGenerator& operator=(const ScatterGenerator&) = delete;

  void Setup(const std::vector<ScatterGeo*>& samplers, const std::vector<Int32>& counts, BaseObject* scatter,
             BaseDocument* doc, const Vector& defaultColor);
  void PrepareSamplers();
  void PlacePoints(ScatterPointData& points);
  void ApplyVariations(ScatterPointData& points);
  void AssignShapes(ScatterPointData& points);
  // Lets the enabled effectors of the list act on the points, then drops the points they
  // switched off.
  void ApplyEffectors(ScatterPointData& points);
  // Placement, variations, shapes and effectors for a further batch of points (overlap refill).
  void GenerateBatch(ScatterPointData& points);
  // Every sampler's Release for the mode.
  void FinishGeneration();
  Int32 LocalIndex(Int32 sampler, Int32 i) const { return i - _starts[static_cast<size_t>(sampler)]; }
  // Builds the three axes of a point whose offset holds its world position.
  void OrientPoint(ScatterSample& sample, Matrix& point);

  Int32 GetMode() const { return _settings.mode; }
  const std::vector<BaseObject*>& GetShapes() const { return _shapes; }

private:
  void ReadVariationSettings(BaseObject* scatter, BaseDocument* doc);
  void StorePoint(ScatterSample& sample, ScatterPointData& points, UInt32 i);

  std::vector<ScatterGeo*> _samplers;
  std::vector<Int32> _counts;
  std::vector<Int32> _starts;
  ScatterSampleSettings _settings;
  std::map<Int32, ScatterSurfaceGroup> _groups;
  Int32 _upMode = 1, _upAxis = 2, _faceMode = 0, _faceAxis = 5;
  Bool _upInvert = false, _faceInvert = false;
  BaseObject* _upTarget = nullptr;
  BaseObject* _faceTarget = nullptr;
  BaseObject* _camera = nullptr;
  BaseObject* _surface = nullptr;
  Int32 _variationSeed = 1;
  ScatterVariationChannel _offset, _scale, _rotation;
  std::vector<BaseObject*> _shapes;
  ShapePicker _picker;
  Vector _defaultColor;
  Int32 _pivot = 0;
  struct Effector {
    BaseObject* object;
    Float strength;
  };
  std::vector<Effector> _effectors;
  bool _cloneMode = false;
  BaseObject* _scatter = nullptr;
};
