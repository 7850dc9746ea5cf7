// What the answers player's steps share: the gadget a step names (also inside sub-dialogs),
// the document elements a user can drag by name, and the steps in user areas.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host_testing_dialogs.h"
#include "hostapp/dialog_answers.h"
#include "maxon/basearray.h"
#include "maxon/url.h"

class BaseList2D;
class GeDialog;

namespace host_gui {

// A gadget found in a dialog or in one of the sub-dialogs laid out inside it. Its record shows
// it hidden or disabled also when a group or the gadget that holds it is; cause names that.
struct FoundGadget {
  GeDialog* owner = nullptr;
  hosttest::GadgetRecord record;
  std::string cause;
};
std::optional<FoundGadget> FindGadget(GeDialog& dialog, Int32 id, int depth = 0);
// Why a user cannot click the gadget named so ("the gadget 5 of ... is hidden (its group 4 is
// hidden)"), or "" when they can.
std::string UnusableGadget(const FoundGadget& found, const std::string& name);

// Where the assets a step drags come from: the host's asset browser (a window of the host,
// windows/asset_browser.cpp) registers its drag when its command is registered. The drag fills
// urls for the named assets; false, with the reason, when it cannot start.
using AssetDragStart = bool (*)(const std::vector<std::string>& names, maxon::BaseArray<maxon::Url>& urls,
                                std::string& problem);
void SetAssetDragStart(AssetDragStart start);
AssetDragStart GetAssetDragStart();

// The elements of the active document a user can drag from the managers by that name, in the
// order they are looked up; and the failure when there is none.
std::vector<BaseList2D*> NamedElements(const std::string& name);
std::string NoElementNamed(const std::string& name);
// The characters (UTF-8 code points) of a text.
Int32 CharacterCount(const std::string& text);
// The text a gadget shows: what was set into it, else its caption.
std::string GadgetText(const hosttest::GadgetRecord& gadget);

// Mouse, Hover, Key and AreaDrop in the dialog the step reached: why the step cannot be
// taken, or nothing.
std::string TakeInputStep(const hostapp::AnswerStep& step, GeDialog& dialog, const std::string& dialogName);
// Mouse and Hover in the document's open view (AnswerStep::inView): why the step cannot be
// taken, or nothing.
std::string TakeViewInputStep(const hostapp::AnswerStep& step);
// A drag let go over the dialog's user area at (x, y) in the area's coordinates, as the drag
// messages of that point reach the dialog; why it was not taken, or nothing. dragged says
// what was dragged, for the message.
std::string DropOnArea(GeDialog& dialog, const std::string& dialogName, Int32 gadget, Int32 x, Int32 y, Int32 type,
                       void* object, const std::string& dragged);
// The drag type the host gives a file dragged from the system's file browser: a picture's
// file (by a suffix of the image formats the host reads) DRAGTYPE_FILES, any other 205.
Int32 FileDragType(const std::string& file);
// PluginMessage and SceneHookMessage, sent as a script sends them; what came back goes to the
// console. Why the step cannot be taken, or nothing.
std::string SendPluginMessageStep(const hostapp::AnswerStep& step);
std::string SendSceneHookMessageStep(const hostapp::AnswerStep& step);
// Read: the console line of what the gadget shows, as the user reads it off the window.
std::string ReadGadget(const hostapp::AnswerStep& step, GeDialog& dialog, const std::string& dialogName);
// The colour a user area (or the one of a custom GUI) shows at the step's point, as the host
// draws it; why not, when the step's gadget is no such area or the point lies outside it.
std::string AreaColour(const hostapp::AnswerStep& step, GeDialog& dialog, const std::string& dialogName, Int32 rgb[3]);
// "(255, 0, 0)" and the step's point "(60, 60)", as the console names them.
std::string ColourText(const Int32 rgb[3]);
std::string ColourPointText(const hostapp::AnswerStep& step);

}  // namespace host_gui
