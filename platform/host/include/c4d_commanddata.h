// Command plug-ins: actions the user runs from menus, toolbars, scripts or `CallCommand`.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_string.h"
#include "c4d_types.h"

class BaseBitmap;
class BaseContainer;
class BaseDocument;
class GeDialog;

// A command's sub-menu (`CommandData::GetSubContainer`): the menu goes under
// CMD_SUBMENU_CONTAINER of the host's container; in it the title under CMD_SUBMENU_TITLE,
// the entries' texts under their ids and a separator as an empty text under
// CMD_SUBMENU_SEPARATOR.
enum : Int32 { CMD_SUBMENU_CONTAINER = 0, CMD_SUBMENU_SEPARATOR = 0, CMD_SUBMENU_TITLE = 1 };

// Command state flags (`CommandData::GetState`).
constexpr Int32 CMD_ENABLED = 0x40000000;
constexpr Int32 CMD_VALUE = 0x20000000;
constexpr Int32 CMD_HIDDEN = 0x10000000;

class CommandData {
 public:
  virtual ~CommandData() = default;
  virtual Bool Execute(BaseDocument* doc, GeDialog* parentManager);
  virtual Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager);
  virtual Bool ExecuteOptionID(BaseDocument* doc, Int32 plugid, Int32 subid, GeDialog* parentManager);
  virtual Int32 GetState(BaseDocument* doc, GeDialog* parentManager);
  // Fills a sub-menu (CMD_SUBMENU_* above).
  virtual Bool GetSubContainer(BaseDocument* doc, BaseContainer& submenu, GeDialog* parentManager);
  virtual Bool RestoreLayout(void* secret);
  virtual String GetScriptName();
  virtual Bool Message(Int32 type, void* data);
};

// Registers a command; the host owns the command object from then on (also when the
// registration is refused) and deletes it when it ends.
Bool RegisterCommandPlugin(Int32 id, const String& name, Int32 info, BaseBitmap* icon, const String& help,
                           CommandData* command);
#pragma GCC visibility pop
