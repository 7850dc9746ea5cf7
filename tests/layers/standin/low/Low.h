#pragma once
#include "Beside.h"
#include "ox/node.h"
#include "high/High.h"
