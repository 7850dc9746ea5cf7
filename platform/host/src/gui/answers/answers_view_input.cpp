// The answers player's steps in the document's open view: a button pressed (and held along a
// drag) or the pointer resting there reaches the document's scene hooks, as the host hands a
// view's input to them before its own tools: MouseInput (BFM_INPUT with the channel, the
// qualifier and the point in the view's pixels) until one takes it, GetCursorInfo for a rest.
// While the button is held the pointer moves along the drag, as a mouse drag started meanwhile
// and GetInputState see it.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "answers_steps_internal.h"
#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_gedialog.h"
#include "c4d_gui.h"
#include "c4d_nodedata.h"
#include "c4d_scenehook.h"
#include "host_testing_gui.h"
#include "gui/userareas/user_input_internal.h"

namespace {

using hostapp::AnswerStep;

// A drag moves the pointer in steps of about this many pixels (at most kMostDragSteps), as
// in a user area.
constexpr Int32 kDragStepPixels = 4;
constexpr Int32 kMostDragSteps = 64;

std::string PointText(Int32 x, Int32 y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

BaseContainer ViewInputMessage(const AnswerStep::Input& input) {
  BaseContainer msg(BFM_INPUT);
  msg.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
  msg.SetInt32(BFM_INPUT_CHANNEL, input.wheel != 0 ? BFM_INPUT_MOUSEWHEEL : input.button);
  msg.SetInt32(BFM_INPUT_QUALIFIER, input.qualifier);
  msg.SetInt32(BFM_INPUT_VALUE, input.wheel != 0 ? input.wheel : 1);
  msg.SetInt32(BFM_INPUT_X, input.x);
  msg.SetInt32(BFM_INPUT_Y, input.y);
  msg.SetBool(BFM_INPUT_DOUBLECLICK, false);
  return msg;
}

// The scene hooks in the document's order; the first that takes the input ends the walk.
void DeliverToSceneHooks(BaseDocument* doc, BaseDraw* view, const BaseContainer& msg) {
  for (BaseSceneHook* hook = doc->GetFirstSceneHook(); hook; hook = hook->GetNext())
    if (auto* data = dynamic_cast<SceneHookData*>(hook->GetNodeData()))
      if (data->MouseInput(hook, doc, view, nullptr, msg)) return;
}

void AskSceneHooksForCursor(BaseDocument* doc, BaseDraw* view, Int32 x, Int32 y) {
  for (BaseSceneHook* hook = doc->GetFirstSceneHook(); hook; hook = hook->GetNext())
    if (auto* data = dynamic_cast<SceneHookData*>(hook->GetNodeData())) {
      BaseContainer info;
      data->GetCursorInfo(hook, doc, view, static_cast<Float>(x), static_cast<Float>(y), info);
    }
}

// Press, drag along the way, release, in view pixels throughout.
void TakeViewMouse(BaseDocument* doc, BaseDraw* view, const AnswerStep::Input& input) {
  if (input.wheel != 0) {
    // A turn of the wheel: one event, no button down, nothing dragged.
    host_gui::HoldInput({input.qualifier, input.x, input.y});
    DeliverToSceneHooks(doc, view, ViewInputMessage(input));
    host_gui::HoldInput({0, input.x, input.y});
    return;
  }
  const Int32 toX = input.drags ? input.toX : input.x, toY = input.drags ? input.toY : input.y;
  const Int32 steps =
      input.drags ? std::clamp(std::max(std::abs(toX - input.x), std::abs(toY - input.y)) / kDragStepPixels, 1, kMostDragSteps)
                  : 0;
  std::vector<hosttest::InputStateAnswer> states;
  std::vector<std::pair<Float, Float>> deltas;
  Int32 previousX = input.x, previousY = input.y;
  for (Int32 i = 1; i <= steps; ++i) {
    const Int32 x = input.x + (toX - input.x) * i / steps, y = input.y + (toY - input.y) * i / steps;
    states.push_back({1, input.qualifier, x, y});
    deltas.emplace_back(previousX - x, previousY - y);
    previousX = x;
    previousY = y;
  }
  states.push_back({0, input.qualifier, toX, toY});
  host_gui::HoldInput({input.qualifier, input.x, input.y});
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, input.button, states);
  host_gui::HoldPointerDrag(std::move(deltas));
  DeliverToSceneHooks(doc, view, ViewInputMessage(input));
  host_gui::HoldPointerDrag({});
  host_gui::HoldInput({0, toX, toY});
}

}  // namespace

namespace host_gui {

std::string TakeViewInputStep(const AnswerStep& step) {
  BaseDocument* doc = GetActiveDocument();
  BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
  if (!view || !view->IsViewOpen(doc)) return "the document's view is not open (-view)";
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  view->GetFrame(&left, &top, &right, &bottom);
  const AnswerStep::Input& input = step.input;
  for (const auto& [x, y] : {std::make_pair(input.x, input.y), std::make_pair(input.toX, input.toY)}) {
    if (x >= left && y >= top && x < right && y < bottom) continue;
    return "the point " + PointText(x, y) + " lies outside the view (" + std::to_string(right - left) + " x " +
           std::to_string(bottom - top) + ")";
  }
  if (step.action == AnswerStep::Action::Hover) {
    host_gui::HoldInput({input.qualifier, input.x, input.y});
    AskSceneHooksForCursor(doc, view, input.x, input.y);
    host_gui::HoldInput({0, input.x, input.y});
    return "";
  }
  TakeViewMouse(doc, view, input);
  return "";
}

}  // namespace host_gui
