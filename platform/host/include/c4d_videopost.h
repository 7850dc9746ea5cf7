// Video posts: render effects and render engines in a render data's list.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"

class BaseDocument;
class RenderData;

class BaseVideoPost : public BaseList2D {
public:
  // The plug-in object is freed while the element is whole (its Free sees this type).
  ~BaseVideoPost() override { ReleaseNodeData(); }
  static BaseVideoPost* Alloc(Int32 type);
  static void Free(BaseVideoPost*& videoPost);

  BaseVideoPost* GetNext() const { return static_cast<BaseVideoPost*>(_next); }
  BaseVideoPost* GetPred() const { return static_cast<BaseVideoPost*>(_prev); }
  // A video post is switched off by BIT_VPDISABLED.
  Bool IsEnabled() const { return !GetBit(BIT_VPDISABLED); }
  // The host's stereoscopic video post (VPstereo) answers how many eyes a render of the
  // document with the render data has: the render camera's count when the render data
  // render stereoscopically (RDATA_STEREO) through a stereoscopic camera, else 0. Other
  // video posts answer 0.
  Int32 StereoGetCameraCountRenderer(BaseDocument* doc, RenderData* renderData) const;

protected:
  BaseVideoPost(Int32 type) : BaseList2D(type, VPbase) {}
  void OnDirty(Int32 flags) override;
  friend class ElementFactory;
};
#pragma GCC visibility pop
