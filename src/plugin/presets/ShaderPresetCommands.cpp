// The shader nodes' load, save and delete preset commands: the preset dialog for the node's
// shader type, then the preset manager.
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/OstrelPresetDialog.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/graph/NodeCommandServices.h"

void LoadShaderPreset(OstrelShaderNode& node) {
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
  OstrelPresetDialog dialog;
  dialog.OpenForShader(manager, node.GetTypeId(), kPresetDialogLoad);
  const String identifier = dialog.GetSelectedPresetId();
  if (!identifier.IsEmpty()) manager->ApplyShaderPreset(node, identifier);
}

// The new preset is saved first; the one it replaces is erased only once that succeeded.
void SaveShaderPreset(OstrelShaderNode& node) {
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
  OstrelPresetDialog dialog;
  dialog.OpenForShader(manager, node.GetTypeId(), kPresetDialogSave);
  const String path = dialog.GetPresetPath();
  if (path.IsEmpty()) return;
  if (!manager->SaveShaderNodePreset(node, path)) {
    MessageDialog(String("Failed to save the user preset: ") + Filename::FromString(path).GetFileString());
    return;
  }
  const String replaced = dialog.GetSelectedPresetId();
  if (!replaced.IsEmpty()) manager->DeletePreset(replaced);
}

void DeleteShaderPreset(OstrelShaderNode& node) {
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
  OstrelPresetDialog dialog;
  dialog.OpenForShader(manager, node.GetTypeId(), kPresetDialogDelete);
  const String identifier = dialog.GetSelectedPresetId();
  if (!identifier.IsEmpty()) manager->DeletePreset(identifier);
}
