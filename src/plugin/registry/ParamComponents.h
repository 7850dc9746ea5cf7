// Components of colour and vector values (codes 0 whole, 1-4 r g b a, 5-7 x y z) and the
// host ids and port Ids of linked renderer outputs.
#pragma once
#include "c4d.h"
#include "maxon/id.h"
#include "ox/ox.h"

class C4DOxParam;

enum : Int32 {
  COMPONENT_WHOLE = 0,
  COMPONENT_R = 1,
  COMPONENT_G = 2,
  COMPONENT_B = 3,
  COMPONENT_A = 4,
  COMPONENT_X = 5,
  COMPONENT_Y = 6,
  COMPONENT_Z = 7,
};

// "r" .. "z"; empty for 0 and unknown codes.
const char* GetComponentSuffix(Int32 component);
// "R" .. "Z"; empty for 0 and unknown codes.
const char* GetComponentLabel(Int32 component);
// The component codes of a value type, -1 in the unused slots.
void GetTypeComponents(Int32 type, Int32 components[4]);
// The component codes of the descriptor's type, -1 in the unused slots.
void GetParamComponents(const C4DOxParam* param, Int32 components[4]);
// "output", "output.r" .. "output.z"; empty for unknown codes.
maxon::Id GetOutputPortId(Int32 component);
// The component code of a link's component index on an output of the given type.
Int32 GetLinkComponent(Int32 outputType, int componentIndex);
// The source of a parameter's link: node (null when unlinked), output name (left untouched
// for entries with a single unnamed output) and component code.
void GetLinkedOutput(const OtNode* node, OtString paramName, OtNode*& sourceNode, OtString& outputName,
                     Int32& component);
// Host id of an output port: hash of "<entry>.<output>[.<suffix>]", or for entries with a
// single unnamed output the component code itself.
Int32 GetOutputHostId(const OtNode* sourceNode, OtString outputName, Int32 component);
// The port Id of an output name ("output" when empty) with ".<suffix>" for a component.
maxon::Id ComposeOutputName(const OtNode* sourceNode, OtString outputName, Int32 component);
