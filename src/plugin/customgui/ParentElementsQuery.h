// The question a gadget asks its parent dialog for the elements whose parameter it shows:
// a container with id 30 holding 'meid' = the gadget's id, 'meva' = 30 and, under 2, the
// address of a record that the parent fills (the parameter's description id and one link
// per element under 0, 1, 2 and so on).
#pragma once
#include <vector>

#include "c4d.h"

struct ParentElementsRecord {
  DescID id;
  BaseContainer elements;
};

// The elements the parent named, in order, up to the first entry that is missing or does
// not resolve; empty without a parent or an answer.
std::vector<BaseList2D*> QueryParentElements(GeDialog* parent, Int32 gadgetId, DescID* id = nullptr);
