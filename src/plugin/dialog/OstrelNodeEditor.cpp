#include "plugin/dialog/OstrelNodeEditor.h"

#include "c4d_graphview.h"
#include "plugin/util/Logging.h"

Bool OstrelNodeEditor::OpenEditor(OstrelNodeEditor* editor, GvNodeMaster* master, Bool mode) {
  if (!editor || !master) return false;
  editor->_owner.SetLink(master->GetOwner());
  editor->_mode = mode;
  LogWarning("The node-graph editor is not available in this build");
  return false;
}

BaseList2D* OstrelNodeEditor::GetShownOwner(const BaseDocument* doc) const { return _owner.GetLink(doc); }
