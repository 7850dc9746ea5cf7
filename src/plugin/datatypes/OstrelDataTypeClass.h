// The common part of the plug-in's data-type classes whose values are plain copyable structs:
// values are made, freed and copied as the struct; ordering and the stored form are each
// type's own.
#pragma once
#include <memory>

#include "c4d.h"

// The registration info of the plug-in's data types: flags the host reads, their meaning the
// host's.
inline constexpr Int32 kValueTypeInfo = 0x20000088;
inline constexpr Int32 kFilterTypeInfo = 0x2000008F;
inline constexpr Int32 kNoValueTypeInfo = 0x20000008;  // a type whose values hold nothing

// -1, 1 or 0 for a value smaller, greater or neither (equal, or NaN).
template <class V>
Int32 OrderOf(const V& a, const V& b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

template <class T, Int32 kTypeId>
class OstrelValueDataTypeClass : public CustomDataTypeClass {
public:
  Int32 GetId() override { return kTypeId; }
  CustomDataType* AllocData() override { return std::make_unique<T>().release(); }
  void FreeData(CustomDataType* data) override { std::unique_ptr<T>(static_cast<T*>(data)).reset(); }
  Bool CopyData(const CustomDataType* source, CustomDataType* dest, AliasTrans*) override {
    if (!source || !dest) return false;
    *static_cast<T*>(dest) = *static_cast<const T*>(source);
    return true;
  }
  // Missing values count as equal.
  Int32 Compare(const CustomDataType* a, const CustomDataType* b) override {
    return a && b ? CompareValues(*static_cast<const T*>(a), *static_cast<const T*>(b)) : 0;
  }
  // Both answer whether the value went through whole: "true" for a short or damaged file, or
  // a write that failed, would report a lost value as saved or read.
  Bool WriteData(const CustomDataType* data, HyperFile* file) override {
    return data && file && Write(*static_cast<const T*>(data), *file);
  }
  Bool ReadData(CustomDataType* data, HyperFile* file, Int32 level) override {
    return data && file && Read(*static_cast<T*>(data), *file, level);
  }

protected:
  virtual Int32 CompareValues(const T& a, const T& b) = 0;
  virtual Bool Write(const T& value, HyperFile& file) = 0;
  // Reads a complete value or leaves it as it was and fails (a short or damaged file).
  virtual Bool Read(T& value, HyperFile& file, Int32 level) = 0;
};

// Settings every parameter of a data type with a GUI of its own starts from: the GUI (21)
// and the setting 10 the host reads as the type's default mode.
inline void SetDefaultGuiProperties(BaseContainer& settings, Int32 mode, Int32 gui) {
  settings.SetInt32(10, mode);
  settings.SetInt32(21, gui);
}
