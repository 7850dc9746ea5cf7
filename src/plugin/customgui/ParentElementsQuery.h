// The question a gadget asks its parent dialog for the elements whose parameter it shows: the
// host's element query (a container with id 30 holding 'meid' = the gadget's id, 'meva' = 30
// and, under 2, the address of the record that the parent fills), for gadgets that are not
// laid out through the host's own custom-GUI base.
#pragma once
#include <vector>

#include "c4d.h"

// The elements the parent named, in order, up to the first entry that is missing or does
// not resolve; empty without a parent or an answer.
std::vector<BaseList2D*> QueryParentElements(GeDialog* parent, Int32 gadgetId, DescID* id = nullptr);
