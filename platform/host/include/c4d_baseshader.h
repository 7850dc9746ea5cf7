// Shaders: owned by a material, tag, object or video post (their shader list) or by another
// shader (as children).
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"
#include "c4d_math.h"
#include "c4d_nodedata.h"

// Values of one shader evaluation.
struct ChannelData {
  Vector p;    // texture position (UVW)
  Vector n;    // normal
  Vector d;    // delta (filter size)
  BaseTime t;  // time
  Int32 texflag = 0;
  void* vd = nullptr;
  Float off = 0.0, scale = 0.0;
};

class BaseDocument;

// What a shader is prepared for before sampling.
struct InitRenderStruct {
  BaseDocument* doc = nullptr;
  BaseTime time;
};

class BaseShader : public BaseList2D {
public:
  // The plug-in object is freed while the element is whole (its Free sees this type).
  ~BaseShader() override { ReleaseNodeData(); }
  static BaseShader* Alloc(Int32 type);
  static void Free(BaseShader*& shader);

  BaseShader* GetNext() const { return static_cast<BaseShader*>(_next); }
  BaseShader* GetPred() const { return static_cast<BaseShader*>(_prev); }
  BaseShader* GetDown() const { return static_cast<BaseShader*>(_down); }
  // Prepares the shader for sampling (its plug-in's InitRender); every successful call needs
  // a FreeRender.
  INITRENDERRESULT InitRender(const InitRenderStruct& irs);
  void FreeRender();
  // The colour of the shader at the channel data's position (its plug-in's Output); black
  // while the shader is not prepared.
  Vector Sample(ChannelData* cd);
  Int32 GetPreparedCount() const { return _prepared; }

protected:
  BaseShader(Int32 type) : BaseList2D(type, Xbase) {}
  void OnDirty(Int32 flags) override;
  Int32 _prepared = 0;
  friend class ElementFactory;
};
#pragma GCC visibility pop
