// The base of every shape translator (polygon meshes, floors, hair, generators, instances,
// curves, volumes, particles, procedurals): host object → a renderer shape node of the
// subclass's entry.
//
// What it writes on every shape: "matrix" (motion keys when the object moves within the
// shutter, else one key), "id" (|djb2| of the node's name), "index" inside generator caches,
// "display_color" when the object shows its colour, "receive_shadows" / "self_shadows" from
// the compositing tag, "visibility" 0 for objects that do not render, and the shading.
//
// Dirty and update bits: the framework's kDirtyData (0x1: geometry data, re-exported with the
// node) and kDirtyMatrix (0x2: transformation, only "matrix" is written again), and this
// family's own 0x8 selection shading, 0x1000 main shading, 0x2000 light links, 0x4000
// visibility only. Geometry and shading re-export on kGeometryRebuildMask (data or selection
// shading). A replaced element or a changed renderer object tag, which the framework counts
// as a structural change, counts as data here: both change what the shape exports.
//
// Ownership: the converted polygon object (a generator's state turned into one polygon
// object) and the default-shader and tag-shader translators belong to this translator.
// Threads: the render job's export thread only.
#pragma once
#include <array>
#include <set>
#include <vector>

#include "plugin/translators/AbstractTranslator.h"
#include "plugin/translators/MaterialAssignment.h"

class BaseObject;
class PolygonObject;

constexpr Int32 kGeometryDirtySelectionShading = 0x8;
constexpr Int32 kGeometryDirtyMainShading = 0x1000;
constexpr Int32 kGeometryDirtyLightLinks = 0x2000;
constexpr Int32 kGeometryDirtyVisibility = 0x4000;
// Geometry (and the node) is rebuilt on any of these.
constexpr Int32 kGeometryRebuildMask = kDirtyData | kGeometryDirtySelectionShading;

// Light linking of a shape, from the last ComputeLightLinks.
struct LightLinkRecord {
  Int32 linkedLightCount = 0;
  std::vector<OtNode*> lightGroup;
  std::vector<OtNode*> shadowGroup;
  bool forced = false;
};

class AbstractGeometryTranslator : public AbstractTranslator {
public:
  AbstractGeometryTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ~AbstractGeometryTranslator() override;

  // ---- Operations added by the geometry family. ----
  // The host object whose shape is exported; the element by default.
  virtual BaseObject* GetGeometryObject();
  virtual bool IsRenderedAsPoints() { return false; }
  // Whether custom-AOV and object-mask tag shaders are wanted in this render.
  virtual bool NeedsAovShaders();
  // Links the translator of the first mesh-light tag of the geometry object.
  virtual void WalkTags();
  virtual bool HasTransformMotion();
  virtual bool HasDeformationMotion();
  // "receive_shadows" and "self_shadows" from the compositing tag.
  virtual void ExportShapeFlags(BaseObject* object);
  // "shader" (and per selection, displacement, tag shaders). Until the shading layer
  // (materials per selection, displacement, tag shaders) exists, the shape gets the
  // universe's default shader.
  virtual void ExportShading();
  // Light and shadow groups from the light links. The light-link computation waits for the
  // light translators; shapes are lit by every light meanwhile, and nothing is written.
  virtual void ComputeLightLinks(LightLinkRecord& record);
  virtual void ExportLightGroups();
  virtual bool HaveLightLinksChanged(const LightLinkRecord& record);
  // "vmap_" user data of the vertex maps; waits for the vertex-map export of the shading layer.
  virtual void ExportVertexMaps() {}

  // ---- Framework overrides. ----
  bool IsEnabled() override;
  Int32 GetObjectKind() const override;
  BaseObject* GetPolygonObject(Int32 index) override;
  void CollectNodeIds(std::set<Int32>& ids) override;
  void Init() override;
  void GetStepMatrix(Int32 key) override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  bool NeedsPolling() override { return _needsPolling; }

  // ---- Polygon form. ----
  // The deformed polygon form of the override or geometry object, or null.
  PolygonObject* GetDeformedPolygonObject();
  // The polygon object to render: the deformed form, the object itself, a single polygon
  // cache, or a conversion of the object's current state (kept until the next call).
  PolygonObject* ResolvePolygonObject();
  void ReleaseConvertedPolygonObject();

  // "sidedness" 255 without element or when its boolean is on, else 0.
  void ExportSidedness(BaseList2D* element, Int32 booleanId);
  void AddLightLinkAlias(BaseObject* object);
  const std::set<BaseObject*>& GetLightLinkAliases() const { return _lightLinkAliases; }

  MaterialAssignment& GetMaterialAssignment() { return _materialAssignment; }
  const std::array<Float, 3>& GetDisplayColor() const { return _displayColor; }

  // |djb2| of a node name; 0 for none (null).
  static UInt32 NodeNameId(const char* name);

protected:
  // The colour the object shows (mode automatic or on), or zero.
  std::array<Float, 3> CurrentDisplayColor(BaseObject* object) const;
  // Change counts of the user-data containers of the object's user-data tags and logical
  // parents.
  std::vector<UInt32> CollectInheritedUserDataDirty(BaseObject* object) const;

private:
  void ExportInstanceIndex(BaseObject* object);
  void ExportDisplayColor(BaseObject* object);
  // Declares a constant user parameter; in the interactive render only when missing.
  void DeclareUserParameter(OtNode* node, const char* name, const char* declaration);
  PolygonObject* FindOrConvertPolygonObject(BaseObject* source);

  BaseObject* _convertedPolygonObject = nullptr;  // owned, freed through the host
  BaseObject* _snapshotPolygonObject = nullptr;
  UInt32 _snapshotPolygonDirty = 0;
  MaterialAssignment _materialAssignment;
  std::array<Float, 3> _displayColor{0.0, 0.0, 0.0};
  LightLinkRecord _lightLinks;
  bool _needsPolling = false;
  std::vector<UInt32> _inheritedUserDataDirty;
  std::set<BaseObject*> _lightLinkAliases;
};
