// The OSL editor: a window listing the "osl" shader nodes of every Ostrel material of the
// active document, with a code field that is written into the chosen node and compiled as
// the user types, a status field with the compiler's verdict and a File menu to start
// from the template, load and save source files. Main thread only.
#pragma once
#include <memory>
#include <vector>

#include "plugin/dialog/AbstractDialog.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelShaderNode;

enum : Int32 {
  OSL_EDITOR_SHADERS = 201,
  OSL_EDITOR_CODE = 202,
  OSL_EDITOR_STATUS = 203,
  OSL_EDITOR_COMPILE = 204,
  OSL_EDITOR_MENU_NEW = 1001,
  OSL_EDITOR_MENU_LOAD = 1002,
  OSL_EDITOR_MENU_SAVE = 1003,
  OSL_EDITOR_MENU_COMPILE = 1004,
};

class OstrelOSLEditorDialog : public AbstractDialog {
public:
  OstrelOSLEditorDialog();
  ~OstrelOSLEditorDialog() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override { return false; }

  // Lists the OSL nodes of the active document again, keeping the chosen entry.
  void RefreshShaderList();
  // Shows the node's code (none: empty).
  void ShowNode(OstrelShaderNode* node);
  // Writes the code field into the chosen node and shows the compiler's verdict.
  void Compile();
  void NewFromTemplate();
  Bool LoadSourceFile();
  Bool SaveSourceFile();
  Int32 GetNodeCount() const { return static_cast<Int32>(_nodes.size()); }

private:
  OstrelShaderNode* FindNodeById(Int32 id) const;
  OstrelShaderNode* GetSelectedNode() const;

  std::vector<std::unique_ptr<OstrelShaderNode>> _nodes;
};
