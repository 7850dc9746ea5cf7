// Test controls of sub-dialogs.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_subdialog.h"

namespace hosttest {
// The sub-dialog attached to a sub-dialog gadget, or null.
SubDialog* DialogSubDialog(const GeDialog& dialog, Int32 id);
}  // namespace hosttest
#pragma GCC visibility pop
