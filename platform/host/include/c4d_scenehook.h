// Scene hooks: one element per registered scene-hook plug-in in every document.
#pragma once
#include "c4d_baselist.h"

class BaseSceneHook : public BaseList2D {
public:
  BaseSceneHook* GetNext() const { return static_cast<BaseSceneHook*>(_next); }

protected:
  BaseSceneHook(Int32 type) : BaseList2D(type, SHbase) {}
  friend class ElementFactory;
};
