// The registration of the plug-in's custom data types and custom GUIs at system
// initialisation, before any description names them. A data type with a GUI is registered
// as a chain (data type, the GUI's library record, the GUI) that stops at the first step
// the host refuses.
#pragma once
#include "c4d.h"

// The library record a GUI publishes under its id: one per GUI, living as long as the
// process.
CustomGuiLib& CustomGuiLibraryRecord(Int32 guiId);

// True only when every step of the chain succeeded.
bool RegisterFilterGui();
bool RegisterArrayGui();
bool RegisterImgPreviewGui();
bool RegisterMatPreviewGui();
bool RegisterVColorGui();
bool RegisterSavePathGui();
// True when the data type and the GUI were accepted; the library step is not examined.
bool RegisterClosureGui();
bool RegisterFloatPerChannelGui();
bool RegisterAovListGui();
// The GUIs without a data type of their own, each registered only when its library was
// installed.
void RegisterPlainCustomGuis();
// The preset popup and, once it is registered, its colour variant; true when both are.
bool RegisterPresetPopupGuis();
// Every data type and custom GUI of the plug-in in the order of system initialisation: the
// parameter data types, the filter GUI, the root-port types, the other data types with
// their GUIs, the plain GUIs and the preset popups. A type or GUI the host knows already is
// refused and left as it is.
void RegisterCustomDataTypesAndGuis();
