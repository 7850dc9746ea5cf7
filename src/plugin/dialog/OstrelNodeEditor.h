// The node-graph editor window: shows the graph of the element that owns a node master.
// Here only what its callers reach: opening it on a master records the owner to show and the
// mode; the window itself comes with the rest of the editor, and until then opening says in
// the log that the editor is not available.
#pragma once
#include "c4d.h"

class GvNodeMaster;

class OstrelNodeEditor {
public:
  virtual ~OstrelNodeEditor() = default;
  // Takes the element that owns the master as the one to show; false while this build has
  // no editor window to show it in.
  static Bool OpenEditor(OstrelNodeEditor* editor, GvNodeMaster* master, Bool mode);

  BaseList2D* GetShownOwner(const BaseDocument* doc) const;
  Bool GetOpenMode() const { return _mode; }

private:
  BaseLink _owner;
  Bool _mode = false;
};
