// The material manager's "Ostrel" menu: in its File menu after the shader menu, one entry
// per renderer shader that has a command, in sub-menus along the shader's menu path
// (metadata "c4d_menu", "/"-separated; "my_shaders" shows as "My shaders"). Every level lists
// its sub-menus, then its commands, each in byte order. A rebuild refills the menu in place.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"

// One level of the menu: its name, its sub-menus and its commands (id, label).
struct MenuTreeNode {
  std::string name;
  std::vector<std::unique_ptr<MenuTreeNode>> children;
  std::vector<std::pair<Int32, std::string>> commands;

  // The child of that name, appended when there is none.
  MenuTreeNode& Child(const std::string& childName);
};

// Writes the node as a menu container: title (id 4), sub-menus (id 5), commands (id 3
// "PLUGIN_CMD_<id>"); sorts the node's levels on the way.
void FillMenuFromTree(MenuTreeNode& node, BaseContainer& menu);
void BuildMaterialManagerMenu();
