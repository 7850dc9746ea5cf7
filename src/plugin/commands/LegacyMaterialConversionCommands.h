// Commands that turn the document's legacy shader-network materials into node materials:
// all of them or the selected ones in place, or node-material copies of the selected ones.
// Legacy materials that those reference are converted with them, and the converted
// reference nodes link the conversions. One undo step per run. Two more commands combine
// the selected conversions with those of the host's standard materials.
#pragma once
#include <vector>

#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/CommandIds.h"

// The working record of one run.
struct LegacyConversionContext {
  BaseDocument* document = nullptr;
  std::vector<BaseMaterial*> materials;  // to convert, in the order found
  std::vector<std::pair<BaseMaterial*, BaseMaterial*>> converted;  // old -> its conversion result
  std::vector<BaseMaterial*> referencing;  // collected materials whose reference nodes link collected ones
};

class OstrelMaterialConvertLegacyToNodeCommand : public OstrelCommand {
public:
  OstrelMaterialConvertLegacyToNodeCommand(bool selectedOnly, bool copy) : selectedOnly(selectedOnly), copy(copy) {}
  // Always true.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;

protected:
  // Adds every legacy material that a collected one references, and theirs in turn.
  virtual void CollectReferencedMaterials(LegacyConversionContext& context);
  virtual void RelinkReferenceNodes(LegacyConversionContext& context);
  virtual void ConvertMaterials(LegacyConversionContext& context);

private:
  bool selectedOnly;
  bool copy;
};

class OstrelMaterialConvertAllLegacyToNodeCommand : public OstrelMaterialConvertLegacyToNodeCommand {
public:
  OstrelMaterialConvertAllLegacyToNodeCommand() : OstrelMaterialConvertLegacyToNodeCommand(false, false) {}
};

class OstrelMaterialConvertSelectedLegacyToNodeCommand : public OstrelMaterialConvertLegacyToNodeCommand {
public:
  OstrelMaterialConvertSelectedLegacyToNodeCommand() : OstrelMaterialConvertLegacyToNodeCommand(true, false) {}
};

class OstrelMaterialCopySelectedLegacyToNodeCommand : public OstrelMaterialConvertLegacyToNodeCommand {
public:
  OstrelMaterialCopySelectedLegacyToNodeCommand() : OstrelMaterialConvertLegacyToNodeCommand(true, true) {}
};

// The selected legacy materials, then the selected host standard materials, in place.
class OstrelMaterialConvertCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};

// Node-material copies of the selected legacy materials, then renderer copies of the
// selected host standard materials.
class OstrelMaterialCopyAndConvertCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
