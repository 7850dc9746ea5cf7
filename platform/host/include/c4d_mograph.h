// MoGraph point data and effectors: a MoData record holds per-point arrays (matrices, colours,
// texture coordinates, flags, clone values) that generators hand to effector objects (base
// type 1018560) with message MSG_EXECUTE_EFFECTOR; each effector changes the arrays in place.
#pragma once
#pragma GCC visibility push(default)
#include <map>
#include <vector>

#include "c4d_math.h"
#include "c4d_types.h"

class BaseObject;

enum : Int32 {
  Obaseeffector = 1018560,
  MSG_EXECUTE_EFFECTOR = 1018630,
  Omgplain = 1021337,  // the host's plain effector
};

// Parameters of the plain effector: while the position switch is on, every point it is
// handed moves by the position offset times the strength of the call (in the generator's
// space), and with the colour switch on takes the effector's colour.
enum : Int32 {
  ID_MG_BASEEFFECTOR_POSITION_ACTIVE = 1021338,  // Bool, default true
  ID_MG_BASEEFFECTOR_POSITION = 1021339,         // Vector, default (0, 0, 0)
  ID_MG_BASEEFFECTOR_COLOR_ACTIVE = 1021340,     // Bool, default false
  ID_MG_BASEEFFECTOR_COLOR = 1021341,            // Vector, default (1, 1, 1)
};

// Array ids of MoData and the data types they are added with.
enum : Int32 {
  MODATA_MATRIX = 40000000,  // Matrix (data type 25)
  MODATA_COLOR = 40000001,   // Vector (data type 3)
  MODATA_UVW = 40000003,     // Vector (data type 23)
  MODATA_FLAGS = 40000004,   // Int32 (data type 15)
  MODATA_CLONE = 40000006,   // Float (data type 19), 0 to 1
};

// Bits of the flags array.
enum : Int32 { MOGENFLAG_CLONE_ON = 1, MOGENFLAG_BORN = 4 };

class MoData {
public:
  static MoData* Alloc();
  static void Free(MoData*& data);

  // Sizes every array to count points (new elements zero, matrices identity).
  Bool SetCount(Int32 count);
  Int32 GetCount() const { return _count; }
  // Adds a zero-filled array of a data type (25, 23, 3, 15 or 19); false for another type or
  // an id that has an array already.
  Bool AddArray(Int32 id, Int32 dataType);
  // The array of an id, or null: Matrix*, Vector*, Int32* or Float* by its data type.
  void* GetArray(Int32 id);
  const void* GetArray(Int32 id) const;

private:
  struct Array {
    Int32 dataType = 0;
    std::vector<unsigned char> bytes;
  };
  void SizeArray(Array& array) const;
  Int32 _count = 0;
  std::map<Int32, Array> _arrays;
};

// What an effector receives with MSG_EXECUTE_EFFECTOR.
struct EffectorMessage {
  BaseObject* generator = nullptr;
  MoData* data = nullptr;
  Float strength = 1.0;
  Int32 reserved = 0;
};
#pragma GCC visibility pop
