// A description parameter dragged out of the attribute manager: the drag type and its data
// (the elements that show the parameter and the parameter's id).
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"

constexpr Int32 DRAGTYPE_DESCID = 113;

struct DescPropertyDragData {
  AtomArray* arr = nullptr;
  const DescID* descid = nullptr;
};
#pragma GCC visibility pop
