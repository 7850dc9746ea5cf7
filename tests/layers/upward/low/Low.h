#pragma once
#include "plugin/high/High.h"
