#include "plugin/dialog/OstrelNodeEditor.h"

#include "c4d_graphview.h"

Bool OstrelNodeEditor::OpenEditor(OstrelNodeEditor* editor, GvNodeMaster* master, Bool mode) {
  if (!editor || !master) return false;
  editor->_owner.SetLink(master->GetOwner());
  editor->_open = true;
  editor->_mode = mode;
  return true;
}

BaseList2D* OstrelNodeEditor::GetShownOwner(const BaseDocument* doc) const { return _owner.GetLink(doc); }
