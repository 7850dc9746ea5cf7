// The user of the host program's windows: who runs a modal dialog's session, answers message
// boxes and popup menus and picks files when the host asks (the `host` program's answers files). Answers
// that tests script (host_testing_dialogs.h, host_testing_app.h) come first; without either a
// modal dialog closes at once, a message box answers its first button, a popup menu 0 and a
// file selector is cancelled. Main thread only: a box asked for on another thread gets the default answer.
// Plug-ins never include this header.
#pragma once
#include <optional>
#include <string>

#include "c4d_basecontainer.h"
#include "c4d_types.h"

class GeDialog;

#pragma GCC visibility push(default)

namespace hostapp {

class HostUser {
 public:
  virtual ~HostUser() = default;
  // Acts in a modal dialog that just opened; the host closes what is still open afterwards.
  virtual void RunModalSession(GeDialog& dialog) = 0;
  // The button pressed in a message box (GEMB_R_...); nothing: the box's first button.
  virtual std::optional<Int32> AnswerMessageBox(const std::string& text, Int32 type) = 0;
  // The entry chosen in a popup menu (its id); nothing: none.
  virtual std::optional<Int32> ChoosePopupEntry(const BaseContainer& menu) = 0;
  // The file picked in a file selector; nothing: cancelled.
  virtual std::optional<std::string> SelectFile(const std::string& title, Int32 type, Int32 mode) = 0;
};

// The user from now on (null: none). The caller keeps it alive while it is set.
void SetHostUser(HostUser* user);
HostUser* CurrentHostUser();

}  // namespace hostapp

#pragma GCC visibility pop
