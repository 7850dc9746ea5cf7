// The answers-file reader's steps in user areas (mouse, hover, key and drops at a point) and
// the error the reader reports a malformed step with.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

#include "hostapp/dialog_answers.h"

namespace host_gui {

// "where: what" of the first malformed step.
struct AnswersFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The keys only the steps in user areas take.
bool IsInputKey(const std::string& key);
// Reads what the user does in the area into out.input (the action is already chosen: Mouse,
// Hover, Key, or AreaDrop for a drop with "at"); a key of another action is refused.
void ReadInputStep(const nlohmann::json& step, hostapp::AnswerStep& out);
// The asset browser's assets a drop drags ("asset": a name, or the names of its selection).
void ReadDraggedAssets(const nlohmann::json& step, const std::string& where, hostapp::AnswerStep& out);
// The qualifier keys a step holds ("qualifiers": ["shift", "ctrl", "alt"]) as QSHIFT | QCTRL | QALT.
Int32 ReadHeldQualifiers(const nlohmann::json& value, const std::string& where);

}  // namespace host_gui
