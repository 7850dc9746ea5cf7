// The node-graph editor window: shows the graph of the element that owns a node master.
// Here only what its callers reach: opening it on a master (recorded: the owner shown and
// the mode); the window itself comes with the rest of the editor.
#pragma once
#include "c4d.h"

class GvNodeMaster;

class OstrelNodeEditor {
public:
  virtual ~OstrelNodeEditor() = default;
  // Opens the editor on the element that owns the master and shows its graph.
  static Bool OpenEditor(OstrelNodeEditor* editor, GvNodeMaster* master, Bool mode);

  BaseList2D* GetShownOwner(const BaseDocument* doc) const;
  Bool IsOpen() const { return _open; }
  Bool GetOpenMode() const { return _mode; }

private:
  BaseLink _owner;
  Bool _open = false;
  Bool _mode = false;
};
