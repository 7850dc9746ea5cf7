// Searches in host containers: menu entries and sub-menus by title, and strings in nested
// containers.
#pragma once
#include "c4d_types.h"

class BaseContainer;
class GeData;
class String;

// Menu containers: string entries name commands, sub-containers are sub-menus titled by
// their entry 4. Entries are returned as the stored values.
const GeData* FindStringEntry(const BaseContainer& menu, const String& text);
const GeData* FindEntryBeforeString(const BaseContainer& menu, const String& text);
const GeData* FindSubMenuEntry(const BaseContainer* menu, const String& title);
BaseContainer* FindSubMenu(const BaseContainer* menu, const String& title);
const GeData* FindSubMenuEntryDeep(const BaseContainer* menu, const String& title);
BaseContainer* FindSubMenuDeep(const BaseContainer* menu, const String& title);
const GeData* FindSubMenuInsertPosition(const BaseContainer* menu, const String& title);
const GeData* SearchSubMenuEntry(const BaseContainer& menu, const String& title);
const GeData* SearchSubMenuEntryDeep(const BaseContainer& menu, const String& title);
// The same searches with a UTF-8 title.
const GeData* FindStringEntry(const BaseContainer& menu, const char* text);
const GeData* FindEntryBeforeString(const BaseContainer& menu, const char* text);
const GeData* FindSubMenuEntry(const BaseContainer* menu, const char* title);
BaseContainer* FindSubMenu(const BaseContainer* menu, const char* title);
const GeData* FindSubMenuEntryDeep(const BaseContainer* menu, const char* title);
BaseContainer* FindSubMenuDeep(const BaseContainer* menu, const char* title);

// The string under id, else the first non-empty one in sub-containers (id 1 skipped).
String FindStringInContainer(const BaseContainer& data, Int32 id);
