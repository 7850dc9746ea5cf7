// The translation graph's map from host element to its translator, asked several times for
// every translator on each change scan of the interactive render.
#pragma once
#include "plugin/util/maths/PointerIndex.h"

class AbstractTranslator;
class BaseList2D;

using ElementTranslatorMap = PointerIndex<BaseList2D, AbstractTranslator>;
