// A user area that shows one bitmap stretched over the whole area. It keeps its own copy
// of the picture, so another thread can hand over a new one with SetImage at any time.
#pragma once

#include <mutex>

#include "c4d.h"

class ImageArea : public GeUserArea {
 public:
  // Starts with a black 90 x 90 picture.
  ImageArea();
  ~ImageArea() override;

  Bool Init() override;
  Bool InitValues() override;
  // The picture's size, each side capped at 90 with the size limit set.
  Bool GetMinSize(Int32& width, Int32& height) override;
  void Sized(Int32 width, Int32 height) override;
  void DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer& msg) override;

  Int32 GetImageWidth() const;
  Int32 GetImageHeight() const;
  void SetSizeLimit(bool limit);
  void SetNonProportional(bool nonProportional);
  // Loads a picture file; the area takes the file's size. Main thread only.
  IMAGERESULT LoadImage(const Filename& file);
  // The picture itself; it stays owned by the area.
  BaseBitmap* GetImage() const;
  // Copies the source (scaled to the area's picture size when the sizes differ); null is
  // ignored. Any thread, under the area's lock; does not ask for a redraw.
  void SetImage(const BaseBitmap* source);
  // Copies the rectangle x, y, width × height of a source of the picture's size (a render's
  // bucket); a source of another size is taken whole, as SetImage takes it. Any thread,
  // under the area's lock; does not ask for a redraw.
  void SetImageRegion(const BaseBitmap* source, Int32 x, Int32 y, Int32 width, Int32 height);
  // A black picture of the given size.
  void InitImage(Int32 width, Int32 height);

 private:
  // SetImage's copy, with the lock held.
  void TakeWhole(const BaseBitmap* source);

  BaseBitmap* bitmap = nullptr;
  bool sizeLimit = false;
  std::mutex lock;
  bool nonProportional = false;
};
