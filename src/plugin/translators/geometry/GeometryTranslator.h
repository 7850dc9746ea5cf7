// Polygon objects (Opolygon) and parametric primitives (resolved to their polygon form) →
// renderer "polymesh": "vlist" (a key per deformation key), "nlist" (phong normals per face
// vertex), "nsides", "vidxs", "nidxs", "shidxs", "uvidxs"/"uvlist" and further UV sets as
// indexed user parameters.
//
// Winding: every per-face-vertex array lists a polygon's corners reversed (quad a, d, c, b;
// triangle c, b, a): the host's winding is the other way round from the renderer's once z is
// negated.
//
// Dirty state: the geometry base's bits; the node is rebuilt from scratch on kDirtyData or
// 0x8 (selection shading), which re-exports everything; a matrix-only change (kDirtyMatrix)
// writes "matrix" again. A change of the deformed polygon object, its cache or its
// subdivision-surface parent sets kDirtyData.
// Motion keys: "matrix" (geometry base), "vlist" and "nlist" when the object deforms within
// the shutter.
//
// Objects with a mesh-particles tag render as points through child translators (points mode)
// and make no "polymesh" of their own.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/documents/NodeReferences.h"

class BaseTag;
class GeoPointsTranslator;
class PolygonBlocks;
class UVWTag;
struct CPolygon;

class GeometryTranslator : public AbstractGeometryTranslator {
public:
  GeometryTranslator(BaseList2D* element, RenderContext* context);
  ~GeometryTranslator() override;

  bool IsEnabled() override;
  // Points mode: one points translator per mesh-particles tag instead of the mesh.
  void Init() override;
  void ClearLinked() override;
  bool ShouldExportChild(BaseList2D* child) override;
  bool RefreshElement() override;
  void ClearOverrideObject() override;
  bool IsVolume() const override;
  bool IsMotionBlurred() override;
  std::string GetNameSuffix() override;
  OtNode* GetNode() const override;
  OtNode* CreateNode() override;
  void EnsureNode() override;
  Matrix GetGlobalMatrix() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override;
  Int32 GetTagNodeEntryId() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  bool IsRenderedAsPoints() override;

  // The first subdivision-surface ancestor, or null.
  virtual BaseObject* FindSubdivisionSurface();
  // Subdivided by an enabled surface above, else by the object tag's subdivision type;
  // smooth unless the scheme is bilinear (smooth meshes get their normals from the renderer).
  virtual bool IsSubdivided();
  virtual bool IsSmoothSubdivided();
  // The object tag's "sss_setname" and "sidedness" (or, without a tag, the default
  // "disp_height") besides the framework's ids.
  void ExportUserIds(Int32 key) override;
  // The vertex maps the object tag selects (none, its list, or all).
  void CollectVertexMaps(std::vector<BaseTag*>& tags) override;
  // Besides the base's channels: colours per polygon corner as "indexed RGBA".
  void ExportUserDataChannel(BaseTag* tag, const std::string& name) override;

  // ---- Export steps. ----
  void ReadPolygonData();
  void ExportGeometry(Int32 step);
  void ExportPoints(Int32 step);
  // Points of the copy taken at the frame time, moved along the motion vectors of its vertex
  // maps by the step's time offset: every key keeps the copy's topology.
  void ExportMotionVectorPoints(Int32 step);
  // The host's Phong normals into the step's key of "nlist"; false when there is no key to
  // fill or the host gives none.
  bool ExportNormals(Int32 step);
  // "vlist" and "nlist" of the sizes PrepareMotionKeys took, placed by the first export step
  // after it; whether the step's keys are then to be completed (CompletePreparedKey).
  bool PlacePreparedArrays(Int32 step);
  // Zeroes what the export step left unwritten of its key of a prepared array: the elements
  // from `written` on.
  void CompletePreparedKey(const OtString& name, Int32 step, uint32_t written);
  void ExportUVSets(bool main, bool extra);
  void ExportUVSet(UVWTag* tag, bool main, const std::string& name);
  // UVs of the texture tag that the object tag names for generated UVs, projected onto the
  // object as a temporary tag (the caller frees it); null when not asked for.
  UVWTag* GenerateProjectionUvs();
  void BuildShaderIndices();
  // "Pref" from the first active Stick Texture tag (object space).
  void ExportStickTexturePref();
  // "Pref" and "Nref" from the pose recorded in the object tag, as its switches say.
  void ExportReferencePose();
  // The last "Pref" of the recorded pose was written in world space.
  bool IsPrefInWorldSpace() const { return _prefWorldSpace; }
  // "subdiv_type", "subdiv_iterations", "subdiv_uv_smoothing" and the creases of a
  // subdivision surface above the mesh that renders through this mesh.
  void ExportSubdivision();
  // "step_size" and "volume_padding" of a mesh rendered as a volume.
  void ExportVolumeSettings();

  // The points translators by mesh-particles tag; null outside points mode.
  const std::map<BaseTag*, GeoPointsTranslator*>* GetPointsTranslators() const { return _pointsTranslators.get(); }

  // Per-polygon shader index, one per polygon; null before BuildShaderIndices.
  const std::vector<Int32>* GetShaderIndices() const { return _shaderIndices.get(); }

  // The copy taken for vector motion blur; null when not used.
  const PolygonObject* GetMotionVectorSource() const { return _motionVectorSource.get(); }

private:
  struct HostObjectFree {
    void operator()(PolygonObject* object) const;
  };
  // Frees the motion-vector copy; the exported object becomes the one it was taken from.
  void ReleaseMotionVectorSource();
  // A tag on the geometry object or one of its cache parents.
  bool HasTagUpCacheChain(Int32 type) const;
  bool UsesMotionVectors();

  Int32 _subdivisionDirty = 0;
  ObjectDirtyStamp _cacheStamp;
  // IsRenderedAsPoints as answered for that element in the change scan of that number.
  uint64_t _pointsModeScan = 0;
  BaseList2D* _pointsModeElement = nullptr;
  bool _pointsModeInScan = false;
  bool _prefWorldSpace = false;
  PolygonObject* _polygonObject = nullptr;
  Int32 _pointCount = 0;
  Int32 _faceVertexCount = 0;
  Int32 _polygonCount = 0;
  const Vector* _points = nullptr;
  const CPolygon* _polygons = nullptr;
  // _polygons in blocks for the writers of the per-corner arrays, made with them in
  // ReadPolygonData (which takes the face-vertex count from them): one pass over the polygons
  // for the count, the normals and the corner colours.
  std::unique_ptr<const PolygonBlocks> _polygonBlocks;
  std::unique_ptr<std::vector<Int32>> _shaderIndices;
  bool _topologyWarned = false;
  bool _motionVectorMapWarned = false;  // like _topologyWarned, for a per-corner colour map
  Int32 _preparedPointCount = 0;
  Int32 _preparedFaceVertexCount = 0;
  Int32 _preparedPolygonCount = 0;
  uint32_t _preparedNormalCount = 0;
  uint8_t _preparedKeys = 1;
  bool _preparedArraysPending = false;
  // Elements of the step's key of "vlist" and "nlist" that the export step wrote, from the first.
  uint32_t _pointsWritten = 0;
  uint32_t _normalsWritten = 0;
  // Copy of the polygon object at the frame time (owned, freed through the host) and the
  // object it was taken from.
  std::unique_ptr<PolygonObject, HostObjectFree> _motionVectorSource;
  PolygonObject* _motionVectorOrigin = nullptr;
  std::string _pointsNodeName;
  std::string _pointsBaseName;
  // The map is owned; the translators in it belong to the graph (linked to this one).
  std::unique_ptr<std::map<BaseTag*, GeoPointsTranslator*>> _pointsTranslators;
};
