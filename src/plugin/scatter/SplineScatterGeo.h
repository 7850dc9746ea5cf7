// The scatter sampler of a spline object: its control points, points along the spans between
// consecutive control points, the middle of each segment, or points spread by span length.
// Positions on the curve come from the host's spline evaluation; u and v are the curve
// parameter.
#pragma once
#include <vector>

#include "plugin/scatter/ScatterGeo.h"

class SplineObject;
struct Segment;

// The segment of a control point and the point's curve parameter within it.
struct SplinePointParam {
  Int32 segment = 0;
  Float64 t = 0.0;
};

class SplineScatterGeo : public ScatterGeo {
public:
  SplineScatterGeo() = default;
  ~SplineScatterGeo() override;

  void ApplySelection(const String& name, ScatterMode mode) override;
  void ComputeTotal() override;
  void Init(BaseObject* object, Bool owns, ScatterMode mode, const String& selection) override;
  void Clear() override;
  Int32 GetType() const override { return Ospline; }
  String GetName() const override;
  void GetNormal(ScatterSample& sample, ScatterMode mode) override;
  void GetUV(ScatterSample& sample, ScatterMode mode) override;
  void GetAttributeWeights(ScatterSample& sample, const std::vector<const BaseList2D*>& sources,
                           ScatterMode mode) override;
  Int32 GetElementCount() const override;
  Int32 GetElementIndex(Int32 i) const override;
  Int32 GetTableCount() const override;
  Int32 GetTableElement(Int32 j) const override;
  Float64 GetTableWeight(Int32 j) const override;
  void SampleVertex(ScatterSampleSettings& settings, ScatterSample& sample) override;
  Bool SampleEdge(ScatterSampleSettings& settings, ScatterSample& sample) override;
  Bool SampleCentre(ScatterSampleSettings& settings, ScatterSample& sample) override;
  Bool SampleSurface(ScatterSampleSettings& settings, ScatterSample& sample) override;

  // The segment a sample lies on.
  Int32 GetSampleSegment(const ScatterSample& sample, ScatterMode mode) const;
  const std::vector<SplinePointParam>& GetPointParams() const { return _pointParams; }
  const std::vector<Int32>& GetSelectedSegments() const { return _selectedSegments; }
  Int32 GetSegmentCount() const { return _segmentCount; }
  Float64 GetTangentStep() const { return _tangentStep; }
  // Length of an edge: four chords along the curve.
  Float64 EdgeLength(const ScatterEdge& edge) const;

private:
  // Parameters of an edge's ends; a closing span ends at 1.
  void EdgeRange(const ScatterEdge& edge, Float64& tA, Float64& tB) const;
  Vector CurvePoint(Float64 t, Int32 segment) const;
  Int32 SegmentSize(Int32 segment) const;
  // Places a sample at parameter t along an edge.
  void PlaceOnEdge(ScatterSample& sample, const ScatterEdge& edge, Float64 t) const;

  SplineObject* _spline = nullptr;
  Bool _closed = false;
  std::vector<Int32> _selectedSegments;
  std::vector<Int32> _segmentStarts;
  std::vector<SplinePointParam> _pointParams;
  Float64 _tangentStep = 0.01;
  // One segment of all points, made for a spline that reports none.
  std::vector<Segment> _ownSegments;
  Int32 _segmentCount = 0;
  const Segment* _segments = nullptr;
};
