// The text statements of a parameter-setting operator, one or more per assignment entry of
// its graph node, as the renderer reads its "assignment" array; and the target matrix that
// the Transform entries and the transform operator carry.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

class AbstractTranslator;

// Appends the statements of entry i (0 to 5, in the order the renderer applies them).
void AppendAssignmentStrings(AbstractTranslator* translator, const BaseContainer& container, Int32 i,
                             std::vector<String>& statements);
// The global matrix of the object linked under id (in the reference object's frame when one
// is given), found again in the document when one is given; identity when nothing is linked.
Matrix GetTargetMatrix(const BaseContainer* container, Int32 id, BaseObject* reference, BaseDocument* document);
// Number texts that read back the same whatever the locale: shortest plain decimals, and a
// fixed number of decimals. The host's number text may carry an exponent or a decimal comma,
// which the renderer's statement reader takes for another value.
std::string PlainNumberText(double value);
std::string FixedNumberText(double value, int decimals);
