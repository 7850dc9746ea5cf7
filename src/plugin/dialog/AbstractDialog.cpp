/*
 * Closes the dialog on either of two host messages, then hands every message, those two included,
 * to the host's own dialog class.
 */
#include "plugin/dialog/AbstractDialog.h"

namespace {

constexpr Int32 kCloseElement = 2;

}  // namespace

Int32 AbstractDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  switch (msg.GetId()) {
    case BFM_ACTION:
      if (msg.GetInt32(BFM_ACTION_ID) == kCloseElement && msg.GetInt32(BFM_ACTION_VALUE) == 1) Close();
      break;
    case BFM_LOSTFOCUS:
      if (closeOnFocusLoss) Close();
      break;
    default:
      break;
  }
  return GeDialog::Message(msg, result);
}
