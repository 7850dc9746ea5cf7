#include "plugin/commands/MaterialManagerMenu.h"

#include <algorithm>

#include "c4d_menus.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/host/ContainerSearch.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Byte order: std::string compares its bytes as unsigned characters.
bool MenuTreeNodeNameLess(const std::unique_ptr<MenuTreeNode>& a, const std::unique_ptr<MenuTreeNode>& b) {
  return a->name < b->name;
}
bool MenuCommandLabelLess(const std::pair<Int32, std::string>& a, const std::pair<Int32, std::string>& b) {
  return a.second < b.second;
}

// A menu path piece as the menu shows it: underscores as spaces, first character upper case.
std::string MenuLevelName(std::string piece) {
  CapitalizeWordsCString(piece.data(), false);
  return piece;
}

}  // namespace

MenuTreeNode& MenuTreeNode::Child(const std::string& childName) {
  for (const std::unique_ptr<MenuTreeNode>& child : children)
    if (child->name == childName) return *child;
  children.push_back(std::make_unique<MenuTreeNode>());
  children.back()->name = childName;
  return *children.back();
}

void FillMenuFromTree(MenuTreeNode& node, BaseContainer& menu) {
  std::sort(node.children.begin(), node.children.end(), MenuTreeNodeNameLess);
  std::sort(node.commands.begin(), node.commands.end(), MenuCommandLabelLess);
  menu.InsData(MENURESOURCE_STRING, GeData(String(node.name.c_str())));
  for (const std::unique_ptr<MenuTreeNode>& child : node.children) {
    BaseContainer sub;
    FillMenuFromTree(*child, sub);
    menu.InsData(MENURESOURCE_SUBMENU, GeData(sub));
  }
  for (const auto& [id, label] : node.commands)
    menu.InsData(MENURESOURCE_COMMAND, GeData(String((MENURESOURCE_PLUGIN_COMMAND_PREFIX + std::to_string(id)).c_str())));
}

void BuildMaterialManagerMenu() {
  BaseContainer* resource = GetMenuResource(String("M_MATERIAL_MANAGER"));
  BaseContainer* file = FindSubMenu(resource, "IDS_MATERIAL_MANAGER_FILE");
  if (!file) return;

  MenuTreeNode root;
  root.name = "Ostrel";
  // Every shader with a command lists it under its own path, also where several shaders
  // declare one id (the command itself is the one the lowest entry id registered).
  C4DOxShaders::GetInstance(true)->ForEach([&](const NodeEntryInfo* info) {
    const auto* shader = static_cast<const C4DOxShaderInfo*>(info);
    if (shader->commandId == 0) return;
    std::vector<std::string> pieces;
    SplitByChar(shader->menuPath.c_str(), '/', pieces);
    if (pieces.empty()) pieces.push_back("Undefined");
    MenuTreeNode* node = &root;
    for (const std::string& piece : pieces) node = &node->Child(MenuLevelName(piece));
    if (const BasePlugin* command = FindPlugin(shader->commandId, PLUGINTYPE_COMMAND))
      node->commands.emplace_back(shader->commandId, command->GetName().GetUtf8());
  });

  if (BaseContainer* existing = FindSubMenu(file, "Ostrel")) {
    existing->FlushAll();
    FillMenuFromTree(root, *existing);
    return;
  }
  BaseContainer menu;
  FillMenuFromTree(root, menu);
  file->InsDataAfter(MENURESOURCE_SUBMENU, GeData(menu), FindSubMenuEntry(file, "IDS_SHADER"));
}
