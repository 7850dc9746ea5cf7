// Applies the document edits of an edits file (hostapp/document_edits.h) as a user's edits:
// each is one undo step of the document, followed by EventAdd, so that the host's next turn
// evaluates the document and every plug-in hears of the change as after a user's edit.
#pragma once
#include <string>

#include "hostapp/document_edits.h"

class BaseDocument;

#pragma GCC visibility push(default)
namespace hostapp {

class DocumentEditor {
 public:
  explicit DocumentEditor(BaseDocument* doc) : doc_(doc) {}

  // Applies an edit of every kind but kCamera and kAov (picks in the interactive-render
  // window, not document edits); false with the
  // reason, naming the edit's place, when what it names is not in the document or a value
  // does not fit (values set before the one refused stay set, in the step's undo).
  bool Apply(const DocumentEdit& edit, std::string* error);

 private:
  BaseDocument* doc_;
};

}  // namespace hostapp
#pragma GCC visibility pop
