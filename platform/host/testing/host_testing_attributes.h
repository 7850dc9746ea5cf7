// What the attribute manager was asked to show (ActiveObjectManager_SetObject), in order.
#pragma once
#pragma GCC visibility push(default)
#include <vector>

#include "c4d_attributemanager.h"

namespace hosttest {

struct AttributeManagerCall {
  Int32 mode = 0;
  BaseList2D* element = nullptr;  // the first element of a list
  Int32 flags = 0;
  std::vector<BaseList2D*> elements;  // every element shown by the call
};

std::vector<AttributeManagerCall> AttributeManagerCalls();
// Forgets the calls and puts the manager back in no mode.
void ClearAttributeManagerCalls();

}  // namespace hosttest
#pragma GCC visibility pop
