// Headless user interface: status bar, message boxes, popup menus, file selector and web
// addresses. Tests script the answers and read what was shown; the `host` program prints
// message boxes and each new status bar text on its console.
#include <deque>
#include <memory>
#include <mutex>

#include "c4d_basecontainer.h"
#include "c4d_bitmap.h"
#include "c4d_general.h"
#include "c4d_string.h"
#include "c4d_thread.h"
#include "base/console_internal.h"
#include "host_testing_app.h"
#include "hostapp/host_user.h"

namespace {

// Keeps the headless user interface in one locked record: the status bar, the clipboard, queues of
// scripted answers, and lists of what was shown. A function that shows something first records the
// request. For questions it then takes the oldest scripted answer, asks the interactive user if no
// answer is queued, and falls back to a default if there is no user either. The `hosttest`
// functions fill the queues and read the lists back as copies. Public functions take the mutex
// themselves, and it is not recursive, so none of them may be called while it is held.
struct UiState {
  std::mutex mutex;
  std::string status;
  Int32 statusBar = -1;
  std::deque<Int32> dialogAnswers;
  std::deque<Int32> popupAnswers;
  // An entry without a value is a scripted cancel, which differs from an empty queue, where the
  // interactive user is asked.
  std::deque<std::optional<std::string>> fileAnswers;
  std::vector<hosttest::DialogRecord> dialogs;
  std::vector<hosttest::PopupRecord> popups;
  std::vector<hosttest::FileSelectRecord> fileSelections;
  std::vector<std::string> addresses;
  std::vector<std::string> shownFiles;
  Int32 clipboardOwner = 0;
  Int32 clipboardWidth = 0;
  Int32 clipboardHeight = 0;
  CLIPBOARDTYPE clipboardType = CLIPBOARDTYPE_EMPTY;
  std::unique_ptr<BaseBitmap> clipboardBitmap;
  std::string clipboardText;
};

// The function-local static is built on first use, which C++ makes safe when several threads
// arrive at once.
UiState& TheUi() {
  static UiState ui;
  return ui;
}

// The mask leaves only the button set, so icon bits do not disturb the choice: GEMB_YESNO |
// GEMB_ICONQUESTION still answers GEMB_R_YES.
Int32 DefaultAnswer(Int32 type) {
  switch (type & GEMB_BUTTONMASK) {
    case GEMB_ABORTRETRYIGNORE: return GEMB_R_ABORT;
    case GEMB_YESNOCANCEL:
    case GEMB_YESNO: return GEMB_R_YES;
    case GEMB_RETRYCANCEL: return GEMB_R_RETRY;
    default: return GEMB_R_OK;
  }
}

// The host program's user (hostapp/host_user.h), who answers what tests did not script.
hostapp::HostUser* InteractiveUser() { return GeIsMainThread() ? hostapp::CurrentHostUser() : nullptr; }

}  // namespace

// The lock covers only comparing and storing the text; the console is written after it is
// released. An empty text is stored but not printed.
void StatusSetText(const String& text) {
  std::string shown = text.GetUtf8();
  {
    UiState& ui = TheUi();
    const std::lock_guard lock(ui.mutex);
    if (ui.status == shown) return;
    ui.status = shown;
  }
  // The status bar shows a text until the next one; the console tells each new one once.
  if (!shown.empty()) host_console::Notice("host: status: " + shown);
}

// Because the stored text becomes empty, setting the same text again afterwards counts as new and
// is printed once more. The bar goes back to -1, its value before any percentage was set.
void StatusClear() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.status.clear();
  ui.statusBar = -1;
}

void StatusSetSpin() {}

void StatusSetBar(Int32 percent) {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.statusBar = percent;
}

// The order of precedence is scripted answer, interactive user, default. Off the main thread
// InteractiveUser() gives null, so an unscripted box there gets its default at once.
Int32 MessageDialog(const String& text, Int32 type) {
  Int32 answer;
  bool scripted = false;
  {
    UiState& ui = TheUi();
    const std::lock_guard lock(ui.mutex);
    ui.dialogs.push_back({type, text.GetUtf8()});
    answer = DefaultAnswer(type);
    if (!ui.dialogAnswers.empty()) {
      answer = ui.dialogAnswers.front();
      ui.dialogAnswers.pop_front();
      scripted = true;
    }
  }
  host_console::Notice("host: message box: " + text.GetUtf8());
  // The user is asked only after the lock is gone, since waiting for a person must not block other
  // threads' status or clipboard calls.
  if (hostapp::HostUser* user = scripted ? nullptr : InteractiveUser())
    answer = user->AnswerMessageBox(text.GetUtf8(), type).value_or(answer);
  return answer;
}

Bool QuestionDialog(const String& text) { return MessageDialog(text, GEMB_YESNO | GEMB_ICONQUESTION) == GEMB_R_YES; }

// Returns the id of the chosen entry, or 0 if nothing was chosen. A scripted id is handed back
// without checking that the menu contains it.
Int32 ShowPopupMenu(CDialog*, Int32 screenx, Int32 screeny, const BaseContainer& bc, Int32 flags) {
  UiState& ui = TheUi();
  std::unique_lock lock(ui.mutex);
  ui.popups.push_back({screenx, screeny, flags, bc});
  if (ui.popupAnswers.empty()) {
    hostapp::HostUser* user = InteractiveUser();
    if (!user) return 0;
    // This is why a unique_lock is used: it can be released early, before the wait for the user.
    lock.unlock();
    return user->ChoosePopupEntry(bc).value_or(0);
  }
  const Int32 answer = ui.popupAnswers.front();
  ui.popupAnswers.pop_front();
  return answer;
}

Bool CopyBitmapToClipboard(BaseBitmap* bitmap, Int32 ownerId) {
  if (!bitmap) return false;
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.clipboardOwner = ownerId;
  ui.clipboardWidth = bitmap->GetBw();
  ui.clipboardHeight = bitmap->GetBh();
  // A clone is kept, so the caller may change or free its own bitmap afterwards.
  ui.clipboardBitmap.reset(bitmap->GetClone());
  ui.clipboardText.clear();
  ui.clipboardType = CLIPBOARDTYPE_BITMAP;
  return true;
}

Bool CopyStringToClipboard(const String& text) {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  // A text has no owner or size, so ClipboardBitmap() reports three zeros after a text was copied.
  ui.clipboardOwner = ui.clipboardWidth = ui.clipboardHeight = 0;
  ui.clipboardBitmap.reset();
  ui.clipboardText = text.GetUtf8();
  ui.clipboardType = CLIPBOARDTYPE_STRING;
  return true;
}

CLIPBOARDTYPE GetClipboardType() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  return ui.clipboardType;
}

Bool GetBitmapFromClipboard(BaseBitmap* bitmap) {
  if (!bitmap) return false;
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  // The bitmap itself is tested as well as the type, because the type is set even if cloning gave
  // no bitmap.
  return ui.clipboardType == CLIPBOARDTYPE_BITMAP && ui.clipboardBitmap && ui.clipboardBitmap->CopyTo(bitmap);
}

// On a cancel the result is false and `file` keeps its old value. The forced suffix is recorded
// for tests but neither added to the path nor passed to the user.
Bool FileSelect(Filename& file, Int32 type, Int32 mode, const String& title, const String& forceSuffix) {
  UiState& ui = TheUi();
  std::unique_lock lock(ui.mutex);
  ui.fileSelections.push_back({type, mode, title.GetUtf8(), forceSuffix.GetUtf8()});
  if (ui.fileAnswers.empty()) {
    hostapp::HostUser* user = InteractiveUser();
    if (!user) return false;
    lock.unlock();
    const std::optional<std::string> picked = user->SelectFile(title.GetUtf8(), type, mode);
    if (!picked) return false;
    file = Filename(String(*picked));
    return true;
  }
  // The front entry exists here; this tests whether it holds a path. A cancel is used up like any
  // other answer.
  if (!ui.fileAnswers.front()) {
    ui.fileAnswers.pop_front();
    return false;
  }
  file = Filename(String(*ui.fileAnswers.front()));
  ui.fileAnswers.pop_front();
  return true;
}

// Only records the request: "/a.png" is noted as "open /a.png" or "show /a.png", depending on
// `open`.
Bool ShowInFinder(const Filename& file, Bool open) {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.shownFiles.push_back(std::string(open ? "open " : "show ") + file.GetString().GetUtf8());
  return true;
}

Bool GeOpenHTML(const String& address) {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.addresses.push_back(address.GetUtf8());
  return true;
}

namespace hosttest {

std::string StatusText() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  return ui.status;
}

Int32 StatusBar() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  return ui.statusBar;
}

// Answers are used up first in, first out, one for each message box, and QuestionDialog() draws on
// the same queue.
void ScriptDialogAnswer(Int32 answer) {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.dialogAnswers.push_back(answer);
}

void ScriptPopupAnswer(Int32 id) {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.popupAnswers.push_back(id);
}

void ScriptFileSelection(std::optional<std::string> path) {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.fileAnswers.push_back(std::move(path));
}

std::vector<DialogRecord> Dialogs() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  return ui.dialogs;
}

std::vector<PopupRecord> Popups() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  return ui.popups;
}

std::vector<FileSelectRecord> FileSelections() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  return ui.fileSelections;
}

std::vector<std::string> ShownFiles() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  return ui.shownFiles;
}

std::vector<std::string> OpenedAddresses() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  return ui.addresses;
}

void ClipboardBitmap(Int32& ownerId, Int32& width, Int32& height) {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ownerId = ui.clipboardOwner;
  width = ui.clipboardWidth;
  height = ui.clipboardHeight;
}

// Drops unused scripted answers along with the records, so that what one test leaves over cannot
// answer a question in the next.
void ResetUserInterface() {
  UiState& ui = TheUi();
  const std::lock_guard lock(ui.mutex);
  ui.clipboardOwner = ui.clipboardWidth = ui.clipboardHeight = 0;
  ui.clipboardType = CLIPBOARDTYPE_EMPTY;
  ui.clipboardBitmap.reset();
  ui.clipboardText.clear();
  ui.status.clear();
  ui.statusBar = -1;
  ui.dialogAnswers.clear();
  ui.popupAnswers.clear();
  ui.fileAnswers.clear();
  ui.dialogs.clear();
  ui.popups.clear();
  ui.fileSelections.clear();
  ui.addresses.clear();
  ui.shownFiles.clear();
}

}  // namespace hosttest
