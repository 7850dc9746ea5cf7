#include "plugin/operator/OstrelOperatorNetworkEditor.h"

OstrelOperatorNetworkEditor* GetOperatorNetworkEditor() {
  static OstrelOperatorNetworkEditor editor;
  return &editor;
}
