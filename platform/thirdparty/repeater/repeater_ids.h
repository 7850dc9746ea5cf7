// The host ids of the repeater plug-in's object and of its parameters, and of the requests
// through which a renderer asks the object for its copies.
#pragma once
#include "c4d.h"

namespace repeater {

enum : Int32 {
  kRepeaterId = 1065517,
  // The renderer's instancer convention: objects that answer its requests carry this value
  // under this id in their container.
  kInstancerMarkerId = 900000000,
  kInstancerMarkerValue = 128974629,
};

// The repeater's parameters (its description "Orepeater").
enum : Int32 {
  kCopies = 1000,        // Int32: copies of the first child, the first where the child stands
  kStep = 1001,          // Vector: the offset from one copy to the next, in the object's axes
  kVisibleEvery = 1002,  // Int32: only every n-th copy is seen by the camera (1: all)
};

// A renderer's request: host message 9 with a container holding the request code under 1000,
// its arguments from 2001 and, once answered, the answers from 2011.
enum : Int32 {
  kRequestMessage = 9,
  kRequestCode = 1000,
  kRequestArgumentKey = 2002,
  kAnswerCount = 2011,
  kAnswerData = 2012,
  kRequestInstanceCount = 1058,
  kRequestPrototypes = 1059,
  kRequestInstanceData = 1060,
};

}  // namespace repeater
