/*
 * Reports one fixed version number, the same on each call.
 */
#include "c4d_general.h"

Int32 GetC4DVersion() { return 2024400; }
