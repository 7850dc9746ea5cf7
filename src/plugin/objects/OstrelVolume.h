// The renderer volume object (1033693): a volume file, an implicit volume, a box, a sphere or
// another volume entry of the renderer, and the queries its translator makes of it: whether
// it is an implicit volume and which file it reads at a frame.
//
// The object keeps, besides its settings, only what serves the viewport: the bounding box
// (per file: in the file's length unit with z mirrored; otherwise in document units), the
// file name it last resolved, and the boxes of the files already queried. None of it is
// stored with the document. Its callbacks run on the host's main thread and take no lock;
// file queries block the caller while a core thread reads the file.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/objects/AbstractOstrelNode.h"
#include "plugin/util/documents/NodeEntrySelectorIds.h"
#include "plugin/util/documents/VolumeObjectIds.h"
#include "plugin/util/ids/RendererIds.h"

class PathResolver;

// A file's box as the object caches it.
struct CachedVolumeBounds {
  double bounds[6] = {};  // min x, y, z, max x, y, z
  bool valid = false;
};

class OstrelVolume : public AbstractOstrelNode {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelVolume>(); }

  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  void GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const override;
  DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp* bh) override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

  Int32 GetNodeTypeParameterId() const override { return VOLUME_KIND; }
  AbstractOxNodeEntries* GetNodeEntries() const override;
  TranslatorUtil* GetTranslatorUtil() const override;
  void InitDefaults(BaseObject* op) const override;

  // Whether the file of the current frame (document resolver, no search) differs from the
  // one last stored.
  bool HasFilenameChanged(const BaseObject* op) const;
  // Fills the bounds (see the file comment) and marks them valid.
  void ComputeBounds(BaseDocument* doc, const BaseObject* op);
  // The file's grid names, one per line, appended to text. A file name with a frame pattern
  // switches the sequence on; when its current frame has no file, the first of frames
  // 0..999 that has one is read.
  static void GetFileGridList(BaseObject* op, String& text);

  const double* GetBounds() const { return _bounds; }
  bool AreBoundsValid() const { return _boundsValid; }

private:
  void ResetBounds();
  void EnsureBounds(BaseDocument* doc, const BaseObject* op);
  void DrawBox(BaseDraw* bd) const;

  double _bounds[6] = {};
  bool _boundsValid = false;
  double _lastTime = 0.0;
  std::string _lastFilename;
  std::map<std::string, CachedVolumeBounds> _boundsCache;
};

// Appends the grid names of the volume file, in file order, to names (names already there
// stay). The file is read on a core thread while the caller waits.
void GetVolumeFileGrids(const std::string& path, std::vector<std::string>& names);

// Kind "volume" with source 1.
bool IsImplicitVolume(const BaseObject* object);
// The object's volume file for a frame (-1: the resolver's), with its frame sequence
// applied and resolved by the resolver (searching relative files when asked); empty
// without a file.
std::string ResolveVolumeFilename(const BaseObject* object, const PathResolver& resolver, Int32 frame, bool search);
