/*
 * Defines Stage::Draw outside the folder of its class; it returns 1 whatever the object's state.
 */
#include "plugin/base/Stage.h"

int Stage::Draw() const { return 1; }
