// Test-only control of the preferences window: shows one registered page headless. Plug-in
// code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include <memory>

#include "c4d.h"

namespace hosttest {

// Opens a registered page as the preferences window does: builds the page object with its
// allocator, its description through GetDDescription, initialises every parameter with the
// description (InitPreference) and calls Init. Closing frees the page (Free, then delete).
class PrefsPageWindow {
public:
  explicit PrefsPageWindow(Int32 pageId);
  ~PrefsPageWindow();
  PrefsPageWindow(const PrefsPageWindow&) = delete;
  PrefsPageWindow& operator=(const PrefsPageWindow&) = delete;

  // False when no page of that id is registered or the allocator made none.
  Bool IsOpen() const { return _page != nullptr; }
  // Init's answer.
  Bool Initialized() const { return _initialized; }
  PrefsDialogObject* GetPage() const { return _page; }
  const Description* GetDescription() const { return _description; }

  // The value shown for a parameter: the page's answer, else the empty value.
  GeData Get(Int32 id);
  // The user sets a value: SetDParameter, then MSG_DESCRIPTION_POSTSETPARAMETER. Answers
  // SetDParameter's answer.
  Bool Set(Int32 id, const GeData& value);
  // The user resets a parameter: SetDParameter of the description's default with
  // DESCFLAGS_SET_RESET, then MSG_DESCRIPTION_POSTSETPARAMETER.
  Bool Reset(Int32 id);
  // The user presses a button: MSG_DESCRIPTION_COMMAND.
  Bool Press(Int32 id);
  // Whether the parameter is shown enabled.
  Bool IsEnabled(Int32 id);

private:
  PrefsDialogObject* _page = nullptr;
  Description* _description = nullptr;
  Bool _initialized = false;
};

}  // namespace hosttest
#pragma GCC visibility pop
