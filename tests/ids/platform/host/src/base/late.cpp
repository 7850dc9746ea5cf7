// An include below the code is reported; one above it is not.
#include "base.h"
int First() { return 1; }
#include "late.h"
