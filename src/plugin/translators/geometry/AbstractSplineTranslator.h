// Splines and line objects → renderer "curves", made only when the renderer object tag on the
// object or a logical parent has its render-as-curves switch on.
//
// Writes "points" (a key per deformation key, renderer units, z negated), "radius" (one per
// point without end-point duplicates), "num_points" (one per curve), "basis" and, on request,
// "curve_id"; subclasses add per-point channels (CollectChannels / FillChannelValues).
// Point mode: the host points are the control points. Sampled mode: each segment is evaluated
// at evenly spaced parameters (at least two samples) with a repeated first and last sample.
// A segment of fewer than two points is no curve in either mode: it is left out of "points",
// "radius" and "num_points" alike, so the three always agree.
// Dirty state: the geometry base's; the node is made again on a rebuild bit. Radii are written
// at step 0, positions at every step.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "c4d_baseobject.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/translators/geometry/CurveChannel.h"
#include "plugin/util/ids/RendererIds.h"

class BaseShader;
class SplineData;

// Where the writers of one segment are.
struct CurveSegmentContext {
  SplineObject* spline = nullptr;
  OtVector* points = nullptr;
  uint32_t pointCapacity = 0;
  uint32_t pointIndex = 0;
  float* radius = nullptr;
  uint32_t radiusCapacity = 0;
  uint32_t radiusIndex = 0;
  Int32 segmentIndex = 0;  // among the written curves
  Int32 hostSegment = 0;   // among the host's segments
  Int32 firstPoint = 0;
  Int32 pointCount = 0;
  bool closed = false;
  bool constantRadius = true;
  Float radiusValue = 0.0;
  Float multiplier = 1.0;
  const SplineData* widthCurve = nullptr;
  bool endPoints = false;
};

class AbstractSplineTranslator : public AbstractGeometryTranslator {
public:
  AbstractSplineTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ~AbstractSplineTranslator() override;

  // ---- Framework and geometry overrides. ----
  bool IsMotionBlurred() override;
  OtNode* CreateNode() override;
  void EnsureNode() override;
  Matrix GetGlobalMatrix() override;
  const char* GetNodeEntryName() override { return EntryNames::kCurves; }
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  // Per-point user data of a vertex map (FLOAT) or vertex colour tag (RGBA) under the name.
  void ExportUserDataChannel(BaseTag* tag, const std::string& name) override;

  // ---- Curve operations. ----
  virtual bool IsSampled() { return true; }
  virtual bool IsClosed() { return false; }
  virtual Int32 GetCurveBasis() { return 2; }
  virtual bool NeedsEndPoints() { return false; }
  virtual void CollectChannels() {}
  virtual void FillChannelValues(std::vector<std::unique_ptr<CurveChannel>>& list, Int32 step) {
    (void)list;
    (void)step;
  }
  virtual void FillChannels(Int32 step) { FillChannelValues(channels, step); }
  virtual void ClearChannels() { channels.clear(); }
  virtual void ExportCurveIds();
  // The segment records and their count; null without segment data.
  virtual const Segment* GetSegments(Int32& count) = 0;
  virtual void ExportSampledCurves(Int32 step) = 0;

  // ---- Shared steps. ----
  SplineObject* GetSplineObject();
  Int32 GetSamplesPerSegment();
  Int32 CountPoints(bool withEndPoints);
  Int32 CountCurves();
  // Host point index of every exported point (point mode only; empty otherwise).
  std::vector<Int32> BuildPointIndexMap(bool withEndPoints);
  void FillNumPoints();
  void ExportPoints(Int32 step);
  void ExportSegment(CurveSegmentContext& segment);
  void ExportSampledSegment(CurveSegmentContext& segment, Int32 samples);
  void ComputeRadius(CurveSegmentContext& segment, Float t);

  std::vector<std::unique_ptr<CurveChannel>>& GetChannels() { return channels; }

protected:
  // One host segment as the exporters see it.
  struct SegmentSpan {
    Int32 first = 0;
    Int32 count = 0;
    bool closed = false;
    Int32 hostIndex = 0;
  };
  // Every host segment in order (one of all points without segment data).
  std::vector<SegmentSpan> Spans();
  // Maps "points" and "radius" and reads the radius settings; false when "points" is missing.
  bool BeginSegments(CurveSegmentContext& segment, Int32 step);
  void EndSegments();
  // The multiplier of the next curve.
  Float NextMultiplier();
  void WritePoint(CurveSegmentContext& segment, const OtVector& point);
  OtVector ConvertPoint(const Vector& point);

  BaseShader* radiusShader = nullptr;
  Int32 invalidValueWarnings = 0;
  Int32 radiusCount = 0;
  Int32 endPointCount = 0;
  std::vector<std::unique_ptr<CurveChannel>> channels;

private:
  RadiusVariation _variation;
  bool _variationActive = false;
  OtArray* _mappedPoints = nullptr;
  OtArray* _mappedRadius = nullptr;
};
