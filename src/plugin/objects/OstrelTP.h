// The Thinking Particles object (1030371): picks one particle group of the document's
// particle system for the Thinking Particles translators (with the "points" parameters and
// the point-shape block), and, when asked, generates a copy of one of its children on every
// live particle of the group.
#pragma once
#include "c4d.h"
#include "c4d_particles.h"

enum : Int32 {
  TP_GROUP_INDEX = 492453792,
  TP_CHANNELS = 2005119075,
  TP_INSTANCES = 816249791,
};


// The particle-group list the host's particle system fills; Clear frees the element memory
// (after every use of a filled list).
struct TPChannelBuffer : TP_PGroupArray {
  TPChannelBuffer() = default;
  ~TPChannelBuffer() { Clear(); }
  TPChannelBuffer(const TPChannelBuffer&) = delete;
  TPChannelBuffer& operator=(const TPChannelBuffer&) = delete;
  void Clear();
};

class OstrelTP : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelTP>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

  // Writes the defaults of the renderer's "points" entry.
  virtual void InitNodeDefaults(BaseObject* op);

private:
  UInt32 _lastParticleDirty = 0;
};

// The document's particle system, or null.
TP_MasterSystem* GetParticleSystem(const BaseDocument* doc);
