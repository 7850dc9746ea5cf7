// The operator network editor: the node-graph editor for operator graphs.
#pragma once
#include "plugin/dialog/OstrelNodeEditor.h"

class OstrelOperatorNetworkEditor : public OstrelNodeEditor {};

// The process-wide operator network editor, built on first use.
OstrelOperatorNetworkEditor* GetOperatorNetworkEditor();
