// One of the eight workers that fill a shader-network material's viewport texture: samples
// a prepared shader at one point per pixel over a half-open band of rows and writes each row
// into the shared bitmap. Bands of different workers never overlap, so the workers share
// the bitmap and the shader without a lock; the shader must be prepared for sampling
// (InitHostShaderSampling) before the first worker starts and stay so until the last ends.
#pragma once
#include "c4d.h"

class ViewportShaderSampleThread : public C4DThread {
public:
  ViewportShaderSampleThread(BaseShader* shader, BaseBitmap* bitmap, Int32 firstRow, Int32 endRow, Int32 width,
                             Int32 height);
  ~ViewportShaderSampleThread() override;

  void Main() override;
  const Char* GetThreadName() override { return "ViewportShaderSampleThread"; }

  // The texture coordinate of pixel i of n: 0 at the first, 1 at the last; a side of one
  // pixel samples its middle.
  static Float PixelCoordinate(Int32 i, Int32 n);
  // A colour component as a byte: below 0 (and NaN) 0, above 1 255, else truncated.
  static UChar ComponentToByte(Float value);

private:
  BaseShader* _shader;  // not owned
  BaseBitmap* _bitmap;  // not owned
  Int32 _firstRow;
  Int32 _endRow;
  Int32 _width;
  Int32 _height;
};
