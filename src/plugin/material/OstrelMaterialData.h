// OstrelMaterialData: the base of the plug-in's material plug-ins. It keeps the preview
// settings every such material starts with and the link to the material whose preview it
// shows (a copy made for a preview document shows its original), and answers request 1026.
#pragma once
#include "c4d.h"

enum : Int32 {
  OSTREL_REQUEST_PREVIEW_SOURCE = 1026,  // material: void answer = the element whose preview it shows
};

class OstrelMaterialData : public MaterialData {
public:
  // Preview defaults: the host's swatch settings on the user scene "Ostrel Sphere" and a
  // fresh plug-in preview record; no preview source.
  Bool Init(GeListNode* node, Bool isCloneInit) override;
  // The host's read; on success the preview record is made fresh and the source cleared.
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  // Outside the active document a copy keeps the source's preview source when it has one;
  // otherwise the copy shows the source itself.
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;

  // The renderer node entry the material stands for; empty for a network of its own.
  virtual String GetNodeEntryName() const = 0;
  // Classification bits of what the material renders (surface, volume, light filter, ...).
  virtual Int32 GetRootShaderFlags(const BaseList2D* material) const;
  // Metres per scene unit of the preview scene.
  virtual Float GetPreviewScale(const BaseList2D* material) const;

  // The element whose preview this material shows; null without one.
  BaseList2D* GetPreviewSource() const { return _previewSource.ForceGetLink(); }

private:
  BaseLink _previewSource;
};
