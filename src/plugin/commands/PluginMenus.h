// The plug-in's menus as the host asks for them: the main-window and console menus, the
// commands of the renderer shaders, then the material manager's menu (which lists them).
#pragma once

void BuildPluginMenus();
