// Bitmap data (values the picture viewer reads) and names of multipass layers.
#include "c4d_basecontainer.h"
#include "c4d_bitmap.h"
#include "c4d_gedata.h"
#include "c4d_string.h"

// Created by the first SetData, so data_ stays null on a bitmap that never stored a value.
struct BaseBitmap::DataStore {
  BaseContainer values;
};

BaseBitmap::BaseBitmap() : profile_(ColorProfile::GetDefaultSRGB()) {}
BaseBitmap::~BaseBitmap() = default;

Bool BaseBitmap::SetData(Int32 id, const GeData& data) {
  if (!data_) data_ = std::make_unique<DataStore>();
  data_->values.SetData(id, data);
  return true;
}

GeData BaseBitmap::GetData(Int32 id, const GeData& preset) const {
  // Type 0 means that nothing is stored under the id; preset is returned then, and also before the
  // first SetData.
  if (!data_ || !data_->values.GetType(id)) return preset;
  return data_->values.GetData(id);
}

void MultipassBitmap::SetName(const String& name) { name_ = name.GetUtf8(); }
String MultipassBitmap::GetName() const { return String(name_); }

// Any id other than MPBTYPE_NAME gives an empty GeData.
GeData MultipassBitmap::GetParameter(Int32 id) const { return id == MPBTYPE_NAME ? GeData(GetName()) : GeData(); }
