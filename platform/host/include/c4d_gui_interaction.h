// The message a dialog gets when the user has finished working with a gadget (after a drag
// of a slider, a typed field left, a list edited): dialogs store their values then. Kept
// apart from c4d_gedialog.h so that only its users depend on it.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_gedialog.h"

constexpr Int32 BFM_INTERACTEND = HostFourCC("inte");
#pragma GCC visibility pop
