// The host's preferences window as a user works it: each plug-in's page among the
// preferences, shown (its page object made, described and initialised) when the user first
// goes to it and kept until the window closes. Main thread only.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "hostapp/dialog_answers.h"
#include "host_testing_prefs.h"

namespace host_gui {

class PreferencesWindow {
 public:
  // Why the step on a page cannot be taken, or nothing: a value set as the page's
  // parameter takes it, a button pressed, or (read) the console line of what it shows.
  std::string Take(const hostapp::AnswerStep& step);

 private:
  // The page the step names, shown; null with the reason when none is registered so.
  hosttest::PrefsPageWindow* Reach(const hostapp::AnswerStep& step, std::string& problem);

  std::map<Int32, std::unique_ptr<hosttest::PrefsPageWindow>> pages_;
};

}  // namespace host_gui
