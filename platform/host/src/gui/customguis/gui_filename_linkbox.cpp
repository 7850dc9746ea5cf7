// The host's file-name gadget and link box.
#include "c4d_customgui_filename.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_general.h"
#include "host_testing_customguis.h"

// No type is refused: a string is turned into a file name, and a value that is neither a file name
// nor a string empties the gadget and still returns true.
Bool FilenameCustomGui::SetData(const GeData& data) {
  if (data.GetType() == DA_FILENAME) {
    file_ = data.GetFilename();
  } else if (data.GetType() == DA_STRING) {
    file_ = Filename(data.GetString());
  } else {
    file_ = Filename();
  }
  return true;
}

GeData FilenameCustomGui::GetData() { return GeData(file_); }

Int32 FilenameCustomGui::GetSelectMode() const {
  // The directory setting is tested first, so it wins when both it and the save setting are on.
  if (GetSettings().GetBool(FILENAME_DIRECTORY)) return FILESELECT_DIRECTORY;
  if (GetSettings().GetBool(FILENAME_SAVE)) return FILESELECT_SAVE;
  return FILESELECT_LOAD;
}

Int32 FilenameCustomGui::Message(const BaseContainer& msg, BaseContainer&) {
  if (msg.GetId() != BFM_INTERACTSTART) return 0;
  // The selection works on a copy, so file_ keeps its value when FileSelect returns false. The
  // message counts as handled either way.
  Filename chosen = file_;
  if (FileSelect(chosen, FILESELECTTYPE_ANYTHING, GetSelectMode(), String())) {
    file_ = chosen;
    NotifyDialog(GeData(file_));
  }
  return 1;
}

Bool LinkBoxGui::Accepts(const BaseList2D* element) const {
  if (!element) return false;
  const BaseContainer* accepted = GetSettings().GetContainerInstance(LINKBOX_ACCEPT_MESSAGE_CONTAINER);
  // No list, or an empty one, accepts every element. Otherwise an entry counts only when its value
  // is true, so a list holding nothing but false entries refuses everything.
  if (!accepted || accepted->GetCount() == 0) return true;
  for (Int i = 0; i < accepted->GetCount(); ++i) {
    const Int32 type = accepted->GetIndexId(i);
    if (accepted->GetBool(type) && element->IsInstanceOf(type)) return true;
  }
  return false;
}

Bool LinkBoxGui::SetLink(BaseList2D* element) {
  // Null skips the check, which would refuse it, because setting null is how the box is cleared.
  if (element && !Accepts(element)) return false;
  link_.SetLink(element);
  return true;
}

BaseList2D* LinkBoxGui::GetLink(const BaseDocument* doc, Int32 instanceOf) const {
  return link_.GetLink(doc, instanceOf);
}

Bool LinkBoxGui::SetData(const GeData& data) {
  // An element that is not accepted returns false and keeps the old link, while a value that is no
  // link clears the box.
  if (data.GetType() == DA_ALIASLINK) return SetLink(data.GetLink(nullptr));
  link_.SetLink(nullptr);
  return true;
}

GeData LinkBoxGui::GetData() { return GeData(link_); }

namespace hosttest {

void TypeFilename(FilenameCustomGui& gui, const Filename& file) {
  // SetData does not notify the dialog, so the report that follows a user's input is sent
  // separately.
  gui.SetData(GeData(file));
  gui.NotifyDialog(gui.GetData());
}

Bool DropOnLinkBox(LinkBoxGui& box, BaseList2D* element) {
  if (!box.SetLink(element)) return false;
  box.NotifyDialog(box.GetData());
  return true;
}

}  // namespace hosttest
