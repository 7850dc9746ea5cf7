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
// The family's masks are always built from these names, never from bare numbers: data is
// the framework's 0x1 and the matrix its 0x2 (a transformation-only change is a word of
// kDirtyMatrix, with or without 0x10), so "rebuild" means kDirtyData | 0x8 (0x9), shading
// kGeometryRebuildMask | 0x1000 and light links kGeometryRebuildMask | 0x2000, in the
// generator, instance, spline and line translators as here. A mask read as 0xa (data taken
// as 0x2) would rebuild on every move and miss an edit of the points.
//
// Ownership: the converted polygon object (a generator's state turned into one polygon
// object) and the default-shader and tag-shader translators belong to this translator.
// Threads: the render job's export thread only.
#pragma once
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/LightLinkRecord.h"
#include "plugin/translators/framework/PolygonShapeTranslator.h"
#include "plugin/translators/materials/MaterialAssignment.h"

class AbstractLightTranslator;
class BaseObject;
class BaseTag;
class DefaultShaderTranslator;
class PolygonObject;

// Geometry (and the node) is rebuilt on any of these.
constexpr Int32 kGeometryRebuildMask = kDirtyData | kGeometryDirtySelectionShading;

class AbstractGeometryTranslator : public AbstractTranslator, public PolygonShapeTranslator {
public:
  AbstractGeometryTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ~AbstractGeometryTranslator() override;

  // ---- Operations added by the geometry family. ----
  // The displacement shader translator of a material, or of a texture tag's material; with
  // refresh, a material translator that needs a rebuild gives none.
  virtual AbstractTranslator* GetElementDisplacement(BaseList2D* element, bool refresh);
  virtual AbstractTranslator* GetTranslatorDisplacement(AbstractTranslator* translator, bool refresh);
  // Vertex-map and vertex-colour tags of the object, then of the geometry object's cache
  // parents (names not seen yet).
  virtual void CollectVertexMapTags(BaseObject* object, std::vector<BaseTag*>& tags);
  // The host object whose shape is exported; the element by default.
  virtual BaseObject* GetGeometryObject();
  virtual bool IsRenderedAsPoints() { return false; }
  // Whether custom-AOV and object-mask tag shaders are wanted in this render.
  virtual bool NeedsAovShaders();
  // Links the translator of the first mesh-light tag of the geometry object.
  virtual void WalkTags();
  virtual bool HasTransformMotion();
  virtual bool HasDeformationMotion();
  // Custom-AOV and object-mask tags of one object; of the geometry object and its logical
  // parents.
  virtual void CollectShaderTags(BaseObject* object, std::vector<BaseTag*>& tags);
  virtual void CollectInheritedShaderTags(std::vector<BaseTag*>& tags);
  // Texture tags of the geometry object, last first; else of the nearest ancestor with any.
  virtual void CollectTextureTags(std::vector<BaseTag*>& tags);
  // The custom-AOV and object-mask tags of the geometry object, then of each logical parent.
  void CollectAovTags(std::vector<BaseTag*>& tags);
  // Non-empty names of the object's polygon-selection tags, in tag order.
  virtual void CollectSelectionNames(BaseObject* object, std::vector<std::string>& names);
  // The shape's shaders from the texture tags of its polygon form, object or ancestors.
  virtual void BuildMaterialAssignment(MaterialAssignment& record, bool firstBuild, bool report);
  // The materials the texture tags assign now, for the dirty tests.
  virtual void CollectAssignedMaterials(std::vector<BaseList2D*>& unrestricted, std::vector<BaseList2D*>& restricted,
                                        std::vector<BaseList2D*>* displacement, BaseObject* lastObject);
  // Whether a shader translator may shade this shape (surface, or volume for volumes).
  virtual bool ValidateShader(AbstractTranslator* shader, bool report);
  // "shader" without any material: the default shader.
  virtual void SetShader();
  // The shader node wrapped in one tag-shader translator per tag; the last wrapper's node.
  virtual OtNode* WrapWithTagShaders(const std::vector<BaseTag*>& tags, OtNode* shader);
  void ApplyTagShaders() override;
  // "shader" (one node, or an array per selection), "disp_map" for polygon meshes, tag shaders.
  virtual void ExportShading();
  virtual void ExportDisplacement(const MaterialAssignment& record);
  // "receive_shadows" and "self_shadows" from the compositing tag.
  virtual void ExportShapeFlags(BaseObject* object);
  // Whether the light's link list names this shape; lit / shadowed / forced as it decides.
  virtual bool GetLightLinkFlags(AbstractLightTranslator* light, bool& lit, bool& shadowed, bool& forced);
  // One vertex map or per-point vertex colours as per-vertex user data.
  virtual void ExportUserDataChannel(BaseTag* tag, const std::string& name);
  virtual void CollectVertexMaps(std::vector<BaseTag*>& tags);
  // "vmap_" user data of the collected vertex maps.
  virtual void ExportVertexMaps();
  virtual void ExportLightGroups();
  virtual bool HaveLightLinksChanged(const LightLinkRecord& record);
  virtual void ComputeLightLinks(LightLinkRecord& record);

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
  // User data of the object and its logical parents, each after that of its user-data tags.
  void ExportElementValueParameter() override;
  bool NeedsPolling() override { return _needsPolling; }

  // ---- Polygon form. ----
  // The deformed polygon form of the override or geometry object, or null.
  PolygonObject* GetDeformedPolygonObject();
  // The polygon object to render: the deformed form, the object itself, a single polygon
  // cache, or a conversion of the object's current state (kept until the next call).
  PolygonObject* ResolvePolygonObject() override;
  void ReleaseConvertedPolygonObject();

  // "sidedness" 255 without element or when its boolean is on, else 0.
  void ExportSidedness(BaseList2D* element, Int32 booleanId);
  void AddLightLinkAlias(BaseObject* object);
  const std::set<BaseObject*>& GetLightLinkAliases() const { return _lightLinkAliases; }

  MaterialAssignment& GetMaterialAssignment() { return _materialAssignment; }
  const LightLinkRecord& GetLightLinks() const { return _lightLinks; }

  // ---- Shading helpers. ----
  // One translator for the list: null, its only entry, or a layer stack linked to this one.
  AbstractTranslator* GetMaterialStack(const std::vector<AbstractTranslator*>& shaders);
  AbstractTranslator* GetTwoSidedMaterial(const std::vector<AbstractTranslator*>& front,
                                          const std::vector<AbstractTranslator*>& back);
  AbstractTranslator* BuildDisplacementStack(const std::vector<AbstractTranslator*>& shaders);
  // The usable shader translators of the texture tags, all and per side; the default shader
  // first when no tag covers the whole object.
  void CollectTagShaders(const std::vector<BaseTag*>& tags, std::vector<AbstractTranslator*>& all,
                         std::vector<AbstractTranslator*>* front, std::vector<AbstractTranslator*>* back, bool report);
  // The object's texture tags into the record; inherited (from an ancestor of poly) tags
  // restricted to selections poly lacks are not used for shading.
  void AssignMaterialsFromObject(BaseObject* object, MaterialAssignment& record, const std::vector<std::string>& names,
                                 bool report, BaseObject* poly);
  void CollectObjectMaterials(BaseObject* object, std::vector<BaseList2D*>& unrestricted,
                              std::vector<BaseList2D*>& restricted, std::vector<BaseList2D*>* displacement);
  static void CollectTextureTagsOf(BaseObject* object, std::vector<BaseTag*>& tags);
  void DestroyTagShaderTranslators();
  bool IsLightLinkAlias(BaseObject* object, bool withChildren) const;
  DefaultShaderTranslator* GetDefaultShaderTranslator() const { return _defaultShaderTranslator.get(); }
  const std::vector<std::unique_ptr<AbstractTranslator>>& GetTagShaderTranslators() const {
    return _tagShaderTranslators;
  }
  const std::array<Float, 3>& GetDisplayColor() const { return _displayColor; }

  // |djb2| of a node name; 0 for none (null).
  static UInt32 NodeNameId(const char* name);

protected:
  // The colour the object shows (mode automatic or on), or zero.
  std::array<Float, 3> CurrentDisplayColor(BaseObject* object) const;
  // Change counts of the user-data containers of the object's user-data tags and logical
  // parents.
  std::vector<UInt32> CollectInheritedUserDataDirty(BaseObject* object) const;
  // The data counts of the object's own tags that the shape reads itself (Stick Texture,
  // phong, ...), in tag order: an edited one changes what the shape exports. Tags with a
  // translator of their own (texture, AOV and mask tags) reach the shape through it.
  std::vector<UInt32> CollectTagDataDirty(const BaseObject* object) const;
  // Whether the counts above differ from the snapshot's, compared as they are read (the dirty
  // test runs on every change scan and allocates nothing).
  bool HasInheritedUserDataChanged(BaseObject* object) const;
  bool HasTagDataChanged(const BaseObject* object) const;

private:
  // Shading part of the dirty test: sets 0x1000 or 0x8.
  Int32 ComputeShadingDirtyFlags(Int32 dirty);
  // Reused helper translators among the current (and, in a relink, earlier) links.
  template <typename Helper, typename Match>
  Helper* FindLinkedHelper(const char* className, Match match);
  void ExportInstanceIndex(BaseObject* object);
  // An update of what the shape shows and nothing else (kGeometryDirtyVisibility without
  // data): "visibility" alone is written again.
  void ExportVisibilityOnly();
  void ExportDisplayColor(BaseObject* object);
  // Declares a constant user parameter; in the interactive render only when missing.
  void DeclareUserParameter(OtNode* node, const char* name, const char* declaration);
  PolygonObject* FindOrConvertPolygonObject(BaseObject* source);

  BaseObject* _convertedPolygonObject = nullptr;  // owned, freed through the host
  BaseObject* _snapshotPolygonObject = nullptr;
  UInt32 _snapshotPolygonDirty = 0;
  MaterialAssignment _materialAssignment;
  std::vector<std::unique_ptr<AbstractTranslator>> _tagShaderTranslators;
  std::array<Float, 3> _displayColor{0.0, 0.0, 0.0};
  std::unique_ptr<DefaultShaderTranslator> _defaultShaderTranslator;
  LightLinkRecord _lightLinks;
  bool _needsPolling = false;
  std::vector<UInt32> _inheritedUserDataDirty;
  std::vector<UInt32> _tagDataDirty;
  std::set<BaseObject*> _lightLinkAliases;
  // The materials the shading dirty test collects to compare with the record: kept between
  // tests so that the scan's visits reuse their storage.
  struct AssignedMaterials {
    std::vector<BaseList2D*> unrestricted, restricted, displacement;
  } _collectedMaterials;
  // What the shading dirty test of a change scan read of each texture tag, in the order it
  // reads them. The next scan reads a tag again only when the tag or its settings changed or
  // the document's materials did (one was edited, added or removed), and asks the material
  // again whether it displaces only when the material or what it holds changed: the link's
  // resolution, the restriction and the displacement question are read for every tag of
  // every shape on every scan, where comparing the change counts touches the tag and the
  // material alone. An element's change stamp is new for every element made, so a tag made
  // where a freed one was is read anew.
  struct TagReading {
    const BaseTag* tag = nullptr;
    UInt32 tagStamp = 0;  // the tag's stamp of changes to it
    UInt32 tagDirty = 0;  // its settings container's count
    UInt32 materials = 0;  // the document's material stamp the reading was made under
    BaseList2D* material = nullptr;
    bool restricted = false;
    UInt32 materialDirty = 0;   // the material's data container's count
    UInt32 materialHDirty = 0;  // the material's count of changes to it and to what it holds
    bool displaces = false;
    bool displacementRead = false;
  };
  std::vector<TagReading> _tagReadings;
  size_t _tagReadingAt = 0;
  uint64_t _tagReadingScan = 0;
  UInt32 _tagReadingMaterials = 0;  // the document's material stamp, read once per scan
};
