// Handles of the spline and gradient values that shader node getters return. A handle that
// owns its data frees it when destroyed; copying an owning handle copies the data, so each
// copy frees its own.
#pragma once
#include "c4d_customdata.h"

template <class Data>
class OwnedCurve {
public:
  OwnedCurve() = default;
  OwnedCurve(Data* curve, bool owns) : data(curve), owned(owns) {}
  OwnedCurve(const OwnedCurve& other) { CopyFrom(other); }
  OwnedCurve& operator=(const OwnedCurve& other) {
    if (this != &other) {
      Release();
      CopyFrom(other);
    }
    return *this;
  }
  ~OwnedCurve() { Release(); }

  Data* data = nullptr;
  bool owned = false;

private:
  void Release() {
    if (owned && data) Data::Free(data);
    data = nullptr;
    owned = false;
  }
  void CopyFrom(const OwnedCurve& other) {
    if (other.owned && other.data) {
      data = Data::Alloc();
      if (data) other.data->CopyTo(data);
      owned = true;
    } else {
      data = other.data;
      owned = other.owned;
    }
  }
};

using OwnedSpline = OwnedCurve<SplineData>;
using OwnedGradient = OwnedCurve<Gradient>;
