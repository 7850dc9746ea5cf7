// The keys the plug-in's tree views share: the arrows move the selection (a single row)
// through the shown rows and open or close them; Enter hands the selected row to the
// view's Enter action and ends a rename. Every key counts as handled.
#pragma once
#include <functional>

#include "plugin/dialog/OstrelTreeViewFunctions.h"

struct TreeItem;

bool TreeKeyInput(OstrelTreeViewFunctions& view, void* root, void* userdata, const BaseContainer& msg,
                  const std::function<void(TreeItem*)>& onEnter = {});
