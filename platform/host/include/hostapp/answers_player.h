// Acts as the user of the host program's windows with the steps of an answers file: each
// step reaches its dialog through the host's own gadget and message machinery, as a user's
// click would (the dialog's Message and Command see the same calls). A modal dialog that
// opens takes the steps that follow until it closes; a message box, popup menu or file
// selector that a step opens takes the step after it when that one answers it.
//
// While a player lives it is the host's user (hostapp/host_user.h). Main thread only.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hostapp/dialog_answers.h"
#include "hostapp/host_user.h"

class BaseList2D;
class GeDialog;
namespace host_gui {
class AttributeRows;
class PreferencesWindow;
}

#pragma GCC visibility push(default)

namespace hostapp {

class AnswersPlayer : public HostUser {
 public:
  explicit AnswersPlayer(DialogAnswers answers);
  ~AnswersPlayer() override;
  AnswersPlayer(const AnswersPlayer&) = delete;
  AnswersPlayer& operator=(const AnswersPlayer&) = delete;

  // Carries the steps not yet taken to the open dialogs, delivering the host's events after
  // each; false at the first step that fails (Error says why; the steps after it are not
  // taken). Steps taken inside modal sessions meanwhile count as taken.
  bool Play();
  // Why a step failed ("steps[2]: ..."); empty while none did.
  const std::string& Error() const { return error_; }

  void RunModalSession(GeDialog& dialog) override;
  std::optional<Int32> AnswerMessageBox(const std::string& text, Int32 type) override;
  std::optional<Int32> ChoosePopupEntry(const BaseContainer& menu) override;
  std::optional<std::string> SelectFile(const std::string& title, Int32 type, Int32 mode) override;

 private:
  struct SeenDialog {
    std::string title;
    Int32 id = 0;
  };
  void Take(const AnswerStep& step);
  // WaitClosed and WaitShown: delivers events until the dialog closes or its gadget shows.
  void Wait(const AnswerStep& step);
  void WaitColour(const AnswerStep& step);
  // The open dialog the step names, when no other modal dialog holds the user; else null (the
  // step failed).
  GeDialog* ReachDialog(const AnswerStep& step);
  void TakeGadgetStep(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName);
  // The attribute manager's row the step names in place of a dialog; null when it has none
  // (the step failed).
  GeDialog* ReachAttributes(const AnswerStep& step);
  std::vector<BaseList2D*> ReachElements(const std::string& name, const AnswerStep& step);
  void PressElementButton(const AnswerStep& step);
  void SetElementValue(const AnswerStep& step);
  void SelectElement(const AnswerStep& step);
  // Mouse onto: the gadget's drag, let go on a link field of the element's attributes.
  void DragOntoAttributes(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName);
  // Mouse onto a window: the gadget's drag, let go over a user area of another open window.
  void DragOntoWindow(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName);
  GeDialog* FindDialog(const AnswerStep& step);
  void RememberOpenDialogs();
  bool WasSeen(const AnswerStep& step) const;
  void Fail(const AnswerStep& step, const std::string& what);
  // The next step when it is of that action (and not failed), taken; else null.
  const AnswerStep* NextAnswer(AnswerStep::Action action);

  DialogAnswers answers_;
  std::size_t next_ = 0;
  std::string error_;
  std::vector<GeDialog*> modal_;  // the modal sessions running, innermost last
  std::vector<SeenDialog> seen_;  // every dialog open at some step
  HostUser* previousUser_ = nullptr;
  std::unique_ptr<host_gui::AttributeRows> rows_;  // the attribute manager's rows steps worked
  std::unique_ptr<host_gui::PreferencesWindow> preferences_;  // open from a step on a page to the end
};

}  // namespace hostapp

#pragma GCC visibility pop
