// The description view's parameter filter (custom GUI 1000469): a view can be given a callback
// that it asks about each parameter it would show, by the parameter's description id. A
// parameter the callback hides is not shown: the view lists no gadget for it and the user
// cannot edit it there. The view keeps the callback until another one is installed, an empty
// one removes it, or the view goes.
#pragma once
#pragma GCC visibility push(default)
#include <functional>

#include "c4d_gedialog.h"

class DescID;

// True hides the parameter with that description id.
using DescriptionFilterCallback = std::function<Bool(const DescID& id)>;

// Installs the view's filter, replacing one installed before; an empty callback shows every
// parameter again. The view redraws with the new choice.
void SetDescriptionFilter(DescriptionCustomGui& view, DescriptionFilterCallback hide);
// Whether the view shows the parameter: true unless its filter hides it.
Bool IsDescriptionParameterShown(const DescriptionCustomGui& view, const DescID& id);
#pragma GCC visibility pop
