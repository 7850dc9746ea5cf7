#include "plugin/base/Stage.h"

// Its header names another file of this folder, not this one.
int Stage::Clear() const { return 0; }
