// Render settings: a container of render options plus the video posts and multi-passes.
// Render data can be nested (child settings).
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"

class BaseVideoPost;

// Ids of the render-settings container.
enum : Int32 {
  RDATA_XRES = 5008,  // Float
  RDATA_YRES = 5009,  // Float
  RDATA_FRAMESEQUENCE = 5016,  // Int32: the frame mode (RDATA_FRAMESEQUENCE_* below)
  RDATA_FORMAT = 5033,         // Int32: image format (FILTER_) of the regular image
  RDATA_SAVEIMAGE = 5076,      // Bool: save the regular image
  RDATA_FRAMEFROM = 5017,  // BaseTime
  RDATA_FRAMETO = 5018,    // BaseTime
  RDATA_RENDERACTIVEOBJECTS = 5021,
  RDATA_PATH = 5041,
  RDATA_FRAMESTEP = 5081,
  RDATA_MULTIPASS_FILENAME = 5206,
  RDATA_RENDERENGINE = 5300,
  // Frame modes of RDATA_FRAMESEQUENCE: the frames 5017 to 5018, the current frame, the
  // document's time range, its preview range.
  RDATA_FRAMESEQUENCE_MANUAL = 0,
  RDATA_FRAMESEQUENCE_CURRENTFRAME = 1,
  RDATA_FRAMESEQUENCE_ALLFRAMES = 2,
  RDATA_FRAMESEQUENCE_PREVIEWRANGE = 3,
  RDATA_PIXELASPECT = 6008,
  RDATA_RENDERREGION = 7004,         // Bool: render only the region inside the borders below
  RDATA_RENDERREGION_LEFT = 7005,    // Int32 pixels
  RDATA_RENDERREGION_TOP = 7006,     // Int32 pixels
  RDATA_RENDERREGION_RIGHT = 7007,   // Int32 pixels
  RDATA_RENDERREGION_BOTTOM = 7008,  // Int32 pixels
  RDATA_STEREO = 8000,
  RDATA_OUTPUT_PROFILE = 28507,      // ColorProfileData: profile of 8- and 16-bit image files
};

// A multi-pass entry of render data (element type 300001048).
class MultipassObject : public BaseList2D {
public:
  MultipassObject* GetNext() const { return static_cast<MultipassObject*>(_next); }

protected:
  MultipassObject(Int32 type) : BaseList2D(type, type) {}
  friend class ElementFactory;
};

class RenderData : public BaseList2D {
public:
  static RenderData* Alloc();
  static void Free(RenderData*& renderData);

  RenderData* GetNext() const { return static_cast<RenderData*>(_next); }
  RenderData* GetPred() const { return static_cast<RenderData*>(_prev); }
  RenderData* GetUp() const { return static_cast<RenderData*>(_up); }
  RenderData* GetDown() const { return static_cast<RenderData*>(_down); }

  BaseVideoPost* GetFirstVideoPost() const;
  // Inserts after pred, or first when pred is null.
  void InsertVideoPost(BaseVideoPost* videoPost, BaseVideoPost* pred = nullptr);
  void InsertVideoPostLast(BaseVideoPost* videoPost);
  // The first video post of a type, or null.
  BaseVideoPost* FindVideoPost(Int32 type) const;
  GeListHead* GetVideoPostListHead() { return _videoPosts.get(); }

  MultipassObject* GetFirstMultipass() const;
  void InsertMultipass(MultipassObject* multipass, MultipassObject* pred = nullptr);
  void CollectBranches(std::vector<GeListHead*>& out) const override;

protected:
  RenderData(Int32 type);
  ~RenderData() override;
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  void OnDirty(Int32 flags) override;
  std::unique_ptr<GeListHead> _videoPosts;
  std::unique_ptr<GeListHead> _multipasses;
  friend class ElementFactory;
};
#pragma GCC visibility pop
