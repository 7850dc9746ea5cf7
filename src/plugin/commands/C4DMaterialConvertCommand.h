// Commands that turn the host's standard materials into renderer materials: all of them,
// the selected ones, or copies of the selected ones that leave the originals in place. Each
// new material (and the companion made for its alpha) goes right after its source; unless
// the originals are kept, texture tags move to the new material and the source is removed.
// One undo step for the whole run; a material that cannot be converted stays as it was.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/CommandIds.h"

class C4DMaterialConvertCommand : public OstrelCommand {
public:
  C4DMaterialConvertCommand(bool selectedOnly, bool keepOriginals)
      : _selectedOnly(selectedOnly), _keepOriginals(keepOriginals) {}
  // Always true.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;

private:
  bool _selectedOnly;
  bool _keepOriginals;
};

class C4DMaterialConvertAllCommand : public C4DMaterialConvertCommand {
public:
  C4DMaterialConvertAllCommand() : C4DMaterialConvertCommand(false, false) {}
};

class C4DMaterialConvertSelectedCommand : public C4DMaterialConvertCommand {
public:
  C4DMaterialConvertSelectedCommand() : C4DMaterialConvertCommand(true, false) {}
};

class C4DMaterialCopyAndConvertSelectedCommand : public C4DMaterialConvertCommand {
public:
  C4DMaterialCopyAndConvertSelectedCommand() : C4DMaterialConvertCommand(true, true) {}
};
