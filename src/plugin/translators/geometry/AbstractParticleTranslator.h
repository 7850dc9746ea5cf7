// Base of every translator whose element is a set of particles or points (emitters, points
// of meshes, Thinking Particles, particle groups, scatter, external particle systems).
// Subclasses say how many particles there are (GetParticleCount) and fill the channels per
// motion key (ReadParticles); this base renders them in one of three ways, chosen by Init:
//   0 points: one "points" node; "points", "radius" and every further channel as uniform
//     user data, each array holding all motion keys;
//   1 instances: one "instancer" node (OstrelInstancer) placing a shape object per particle;
//   2 generator cache: no node of its own; one ordinary translator per cache object.
//
// Motion keys: arrays are allocated once per export with all keys (PrepareMotionKeys) and
// filled in place by Export(key). Points of a single key are read straight into the node's
// arrays (the channels are bound to them for the read) instead of through buffers of their own. Particles born or dead inside the shutter are completed at
// the last key (FillMissingKeys): radius 0 outside their life. With velocity blur the keys
// come from one read moved along the velocity channel.
//
// Dirty state: the geometry base's bits; a change of document time sets 0x2. Instances add
// 0x4000 (shapes or their choice changed) and 0xC000 (shape attributes changed); cache
// objects 0x4008 (materials or shader tags of the element changed).
// Ownership: the channels, the velocity copies, the instancer and the clones made for cache
// objects belong to this translator. Threads: the export thread only.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/geometry/ParticleChannel.h"
#include "plugin/translators/geometry/ShapeAttributes.h"
#include "plugin/util/ids/RendererIds.h"

class BaseContainer;
class OstrelInstancer;
class OstrelInstanceProperties;
struct BoundingBox;

class AbstractParticleTranslator : public AbstractGeometryTranslator {
public:
  enum : Int32 { kRenderPoints = 0, kRenderInstances = 1, kRenderCache = 2 };
  // Points modes beyond the renderer's own 0, 1 and 2.
  enum : Int32 { kPointsShapeList = 100, kPointsChildShapes = 101, kPointsDisabled = 999 };
  // Update bits of the shape instancing: shapes or their choice changed; shape attributes.
  static constexpr Int32 kShapesChanged = 0x4000;
  static constexpr Int32 kAttributesChanged = 0x8000;

  // The first motion key written and the last written plus one; -1 while not written.
  // Wide enough for every key count the arrays can hold.
  using Lifetime = std::pair<Int32, Int32>;
  using ChannelList = std::vector<std::unique_ptr<ParticleChannel>>;

  AbstractParticleTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ~AbstractParticleTranslator() override;

  // ---- Operations added by the particle family. ----
  virtual void ReadShapeAttributes(ShapeAttributes& attributes);
  virtual void PickShapes(const std::vector<BaseObject*>& shapes, std::vector<BaseObject*>& out);
  virtual UInt32 GetParticleCount() = 0;
  virtual BaseContainer* GetSettingsContainer();
  virtual BaseList2D* GetSettingsObject();
  virtual Int32 GetShapeMode();
  virtual Int32 GetShapeSeed();
  // Gives the node a new array of a named channel for the keys (zeroed unless the reader clears
  // what it leaves out); a channel of the node's own parameters needs no declaration.
  virtual void DeclareChannelArray(ParticleChannel& channel, UInt32 count, Int32 keys);
  virtual bool CanUseChildShapes() { return false; }
  virtual bool UsesRadiusAsScale() { return false; }
  virtual Int32 GetDefaultPointsMode();
  virtual Int32 GetPointsMode();
  virtual Int32 GetRenderMode();
  // The particles' extent in host units.
  virtual void GetBoundingBox(BoundingBox& box);
  virtual void ClearCacheObjects();
  virtual void ResetInstancing(bool destroyNode);
  virtual void CollectShapes(std::vector<BaseObject*>& out);
  virtual bool HasShapeChanges();
  virtual void PrepareInstances();
  virtual void RefreshLinkedTree(AbstractTranslator* translator);
  virtual bool UsesVelocityBlur() { return false; }
  virtual void ApplyVelocity(Int32 key);
  virtual bool ExportsChannelRanges() { return false; }
  virtual void CreateChannels();
  // Fills the channels for motion key `key` (-1: the current time, nothing marked), at most
  // GetParticleCount particles, calling MarkParticleSeen for every particle written.
  virtual void ReadParticles(ChannelList& channels, Int32 key) = 0;
  // True when ReadParticles clears every value it does not write of a channel marked
  // `unwritten`: the node's arrays of a single key are then made without clearing them first.
  virtual bool ClearsUnwrittenValues() const { return false; }
  // Applies each channel's range; bounds that are only reported are worked out only when
  // `reportBounds` (nothing reads them otherwise).
  virtual void ApplyChannelRanges(bool reportBounds = true);
  virtual void ClearChannels();
  virtual bool HasParticleIds() = 0;
  // A new "id" channel read at key 0, or null without ids or particles.
  virtual std::unique_ptr<ParticleChannel> ReadIdChannel();
  // Reads key 0 into channels of the caller's, leaving the lifetimes the export recorded as
  // they were.
  void ReadKeyZeroAside(ChannelList& channels);
  virtual void ResetParticleTracking() = 0;
  virtual void ExportCacheObjects(Int32 key);
  virtual void ExportInstances(Int32 key);
  virtual void ExportPointChannels(Int32 key);
  virtual void ExportInstanceChannels(Int32 key, OstrelInstanceProperties& properties);

  void MarkParticleSeen(UInt32 index, Int32 key);

  // ---- Framework overrides. ----
  const char* GetNodeEntryName() override { return EntryNames::kPoints; }
  bool IsEnabled() override;
  Int32 GetObjectKind() const override;
  BaseObject* GetPolygonObject(Int32 index) override;
  bool IsVolume() const override;
  void CollectNodeIds(std::set<Int32>& ids) override;
  void CollectNodes(std::set<OtNode*>* nodes) override;
  void Init() override;
  void ClearLinked() override;
  BaseTag* GetHostObject(bool useOverride) override;
  std::string GetNameSuffix() override { return _nodeName; }
  void EnsureNode() override;
  Matrix GetGlobalMatrix() override { return Matrix(); }
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 key) override;

  // ---- State, for subclasses and tests. ----
  ChannelList& GetChannels() { return _channels; }
  // The last channel with the role id, or null.
  ParticleChannel* FindChannel(Int32 id) const;
  UInt32 GetStoredParticleCount() const { return _particleCount; }
  Int32 GetStoredRenderMode() const { return _renderMode; }
  const std::vector<Lifetime>& GetLifetimes() const { return _lifetimes; }
  void SetLifetimeTracking(bool on) { _trackLifetimes = on; }
  std::map<Int32, UInt32>& GetIdIndexMap() { return _idToIndex; }
  const std::vector<BaseObject*>& GetShapes() const { return _shapes; }
  const std::vector<BaseObject*>& GetParticleShapes() const { return _particleShapes; }
  const std::vector<BaseObject*>& GetOwnedClones() const { return _ownedClones; }
  const std::vector<BaseObject*>& GetCacheList() const { return _cacheList; }
  const ShapeAttributes& GetShapeAttributes() const { return _shapeAttributes; }
  OstrelInstancer* GetInstancer() const { return _instancer.get(); }
  const std::string& GetStoredNodeName() const { return _nodeName; }
  const std::string& GetShortNodeName() const { return _shortNodeName; }

protected:
  // Render mode 2: one translator per cache object (ParticleCacheObjects.cpp).
  void CreateCacheTranslators();
  void CreateCacheTranslator(BaseObject* object, const std::string& attributes);
  void CreateCacheTranslatorTree(BaseObject* object, const std::string& attributes);
  void RebuildCacheList();
  bool IsCacheListCurrent();
  void UpdateCacheObjectMatrices();
  // Completes the keys in which a particle was not written (at the last key).
  void FillMissingKeys();
  // The document time in seconds (0 for a zero denominator).
  Float64 CurrentTimeSeconds() const;
  // The object whose particles are read: the override object, else the geometry object.
  BaseObject* GetSourceObject();
  Int32 ComputeInstancingDirtyFlags(Int32 dirty);
  // Points of one key: each channel whose node array matches it is bound to that key of the
  // array (radius cleared), so reading writes the node directly; the others get a buffer.
  void BindChannelsToNode(Int32 key);
  // Back to channels without buffers; the arrays are unmapped.
  void UnbindChannels();

private:
  void AddCacheObjectTree(BaseObject* object);
  std::map<BaseTag*, UInt32> CurrentTagDirtyCounts();
  std::vector<BaseList2D*> CurrentTextureMaterials();
  void ReadWeights(std::vector<Float>& out);

  std::unique_ptr<OstrelInstancer> _instancer;
  std::vector<BaseObject*> _particleShapes;  // one per particle (render mode 1); not owned
  std::vector<BaseObject*> _ownedClones;     // freed through the host
  std::vector<BaseObject*> _shapes;
  ChannelList _channels;
  std::vector<OtArray*> _mappedArrays;  // mapped while channels are bound to them
  bool _freshArrays = false;            // the node's arrays are as PrepareMotionKeys made them
  bool _uncleared = false;              // ... and hold values nothing has written yet
  UInt32 _particleCount = 0;
  Float64 _timeSnapshot = 0.0;
  std::map<Int32, UInt32> _idToIndex;
  Int32 _renderMode = kRenderPoints;
  std::map<BaseTag*, UInt32> _tagDirty;
  std::vector<Lifetime> _lifetimes;
  bool _trackLifetimes = true;
  std::vector<BaseObject*> _cacheList;
  UInt32 _topDirty = 0;
  BaseObject* _topCacheParent = nullptr;
  Int32 _shapeModeSnapshot = 0;
  Int32 _seedSnapshot = 0;
  std::vector<Float> _weightsSnapshot;
  ShapeAttributes _shapeAttributes;
  std::unique_ptr<ParticleChannel> _positionCopy;
  std::unique_ptr<ParticleChannel> _matrixCopy;
  std::unique_ptr<ParticleChannel> _velocityCopy;
  std::unique_ptr<ParticleChannel> _angularVelocityCopy;
  std::string _nodeName;
  std::string _shortNodeName;
};
