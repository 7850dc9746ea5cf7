// The renderer object tag (1029989): renderer parameters of one host object. Its container
// holds the parameters of every camera, light and shape entry it can show; which of them the
// user sees depends on the object: the tag asks the translator framework which translator
// would render the object and shows that translator's entry ("polymesh" for a polygon
// object, "persp_camera" for a camera), unless the user chose an entry explicitly. Entry
// 1000000 records the entry the values belong to; the translators find an object's tag by it.
//
// What the tag found out about its object is kept in an entry cache, built lazily and thrown
// away when the tag moves, when the explicit or camera entry changes and on the host's
// material-mark message. A recorded reference pose (ReferenceGeometry) is written after the
// container. Callbacks run on the host's main thread and take no lock.
#pragma once
#include <memory>
#include <string>

#include "c4d.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/objects/ReferenceGeometry.h"

class AbstractTranslator;
class TagTranslatorUtil;

// What the tag knows about its object.
struct TagEntryCache {
  TagTranslatorUtil* util = nullptr;  // not owned
  std::string entryName;              // empty when none
  Int32 descriptionId = -1;           // -1 none, 0 nothing to show
  Int32 defaultInitId = -1;
  const BaseObject* object = nullptr;  // identity only
};

class OstrelTag : public TagData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelTag>(); }
  ~OstrelTag() override;

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Write(const GeListNode* node, HyperFile* hf) const override;
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
              AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  EXECUTIONRESULT Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* bt, Int32 priority,
                          EXECUTIONFLAGS flags) override;

  virtual Bool IsInitialized(const BaseTag* tag) const;
  virtual void SetInitialized(BaseTag* tag, Bool value);

  void InitDefaults(BaseTag* tag);
  void EnsureDefaults(BaseTag* tag);
  // Rebuilds the entry cache for the tagged object (nothing without an object).
  void UpdateEntry(BaseTag* tag);
  // The entry whose parameters the tag shows; "" when none.
  const char* GetEntryName(BaseTag* tag);
  Int32 GetEntryDescriptionId(BaseTag* tag);
  // The translator whose entry the tag shows for the object; the caller deletes it. Made
  // without a render context and without Init.
  static AbstractTranslator* FindObjectTranslator(BaseTag* tag, BaseObject* object, bool walkChildren);
  // The aperture size of the camera entry from the f-number, and back.
  void UpdateApertureSize(BaseTag* tag);
  void UpdateFNumber(BaseTag* tag);

  const TagEntryCache* GetEntryCache() const { return _cache.get(); }
  ReferenceGeometry& GetReferenceGeometry() { return _reference; }
  bool IsRecordingPending() const { return _recordingPending; }

private:
  TagTranslatorUtil* GetUtil() const;
  void RecordReference(BaseTag* tag, BaseObject* object, bool withStatus);
  void HandleParameterSet(BaseTag* tag, Int32 id);
  void MarkMaterials(BaseTag* tag, void* data);

  std::unique_ptr<TagEntryCache> _cache;
  ReferenceGeometry _reference;
  bool _recordingPending = false;
  UInt32 _lastDirty = 0;
};

// Load conversion of old documents: every object that has a displacement from a renderer
// material on one of its texture tags and no object tag gets one with a displacement height
// of 100.
void AddDisplacementTags(BaseDocument* doc);
