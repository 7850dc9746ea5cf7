// Names that follow an element's renderer node entry: "Ostrel " and the entry's label (or
// name) until the user names the element otherwise.
#pragma once
#include <string>

#include "c4d.h"

class AbstractOxNodeEntries;

// True when the element's name is empty or begins (ignoring ASCII case) with the automatic
// name of any entry of the registry, or of the family prefix, followed by the end, a blank,
// a full stop or a digit.
bool HasAutomaticName(const BaseList2D* element, const AbstractOxNodeEntries* registry, const char* familyPrefix);
// Names the element after the entry whose id its container holds under typeParameterId;
// objects of a document get ".1", ".2", ... while the name is taken. Unknown ids change
// nothing.
void SetAutomaticName(BaseList2D* element, const AbstractOxNodeEntries* registry, Int32 typeParameterId,
                      bool capitalize, const char* stripPrefix);
// The name, or the name followed by "." and the smallest n from 1 that no object of the
// document bears (the name itself when there is no document).
String UniqueObjectName(const BaseDocument* doc, const std::string& name);
