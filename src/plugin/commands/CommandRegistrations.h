// Registration of the plug-in's general commands, status icons and the commands that go with
// its element classes. The rows are tables in CommandRegistrations.cpp; host results are not
// examined, so a refused registration leaves that one command missing.
#pragma once

class RegistrationIcons;

// The flush-caches, utilities and help commands, the status icons, the render, camera,
// renderer and light-group commands, in this order.
bool RegisterGeneralCommands();
// The commands of the shader-network material, the driver and the light, each registered by
// its element's routine (PluginRegistrations.cpp) before or after the element. The driver's
// and the light's take the routine's icons, so that command and element share one bitmap.
void RegisterShaderNetworkMaterialCommands();
void RegisterDriverCommand(RegistrationIcons& icons);
void RegisterLightCommand(RegistrationIcons& icons);
// The conversions of legacy and standard-surface materials into node materials, registered
// with the graph-view nodes, after the scatter object.
bool RegisterMaterialConverterCommands();
