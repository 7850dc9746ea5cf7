#include "plugin/shader/node/OstrelImportAdapter.h"

#include <string>

#include "maxon/uiconversions.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

namespace {

const maxon::Id VERSION("com.quandrel.ostrel.version");
const maxon::Id INPUT_LIST("<");

bool IsLayerNode(const maxon::SerializationEntry& entry) {
  return entry.GetBaseTemplate() == NodeSpaceIds::SHADER_LAYER_FLOAT ||
         entry.GetBaseTemplate() == NodeSpaceIds::SHADER_LAYER_SHADER;
}

// Whether the stored version is past the one without the later layer inputs; a version of
// another integer type is taken as its Int32 value.
bool IsCurrent(const maxon::SerializationEntry& entry) {
  const maxon::Data* stored = entry.GetAttributes().Find(VERSION);
  if (!stored) return false;
  Int64 version = 0;
  if (const auto* v32 = stored->GetTypedPtr<Int32>()) version = *v32;
  else if (const auto* v64 = stored->GetTypedPtr<Int64>()) version = static_cast<Int32>(*v64);
  else return false;
  return version > kLastVersionWithoutLayerInputs;
}

// Adds an input with its value unless the node has one of that id; failures are ignored.
void AddInputWithDefault(maxon::SerializationEntry& entry, const std::string& id, const maxon::Data& value) {
  maxon::SerializationEntry* inputs = entry.FindChild(INPUT_LIST);
  if (!inputs || inputs->FindChild(maxon::Id(id.c_str()))) return;
  maxon::Result<maxon::SerializationEntry*> input = inputs->FindOrAddChild(maxon::Id(id.c_str()));
  if (input) input.GetValue()->GetAttributes().Set(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value);
}

void AddLayerInputs(maxon::SerializationEntry& entry, bool withMix) {
  for (int n = 2; n <= 8; ++n) {
    AddInputWithDefault(entry, "enable" + std::to_string(n), maxon::Data(true));
    // The mix ports hold float64: a value of another type would make the graph fail to read.
    if (withMix) AddInputWithDefault(entry, "mix" + std::to_string(n), maxon::Data(0.0));
  }
}

maxon::Result<bool> UpgradeLayerNodes(maxon::SerializationEntry& entry) {
  if (IsLayerNode(entry) && !IsCurrent(entry))
    AddLayerInputs(entry, entry.GetBaseTemplate() == NodeSpaceIds::SHADER_LAYER_FLOAT);
  if (entry.GetKind() != maxon::NODE_KIND::NODE) return true;
  return entry.GetChildren(UpgradeLayerNodes);
}

maxon::Result<bool> StampLayerNodes(maxon::SerializationEntry& entry) {
  if (IsLayerNode(entry)) entry.GetAttributes().Set(VERSION, maxon::Data(Int32(kTamrikDataLevel)));
  if (entry.GetKind() != maxon::NODE_KIND::NODE) return true;
  return entry.GetChildren(StampLayerNodes);
}

}  // namespace

maxon::Result<void> OstrelImportAdapter::BeforeWrite(maxon::SerializationEntry& data) {
  maxon::Result<bool> walked = StampLayerNodes(data);
  if (!walked) return walked.GetError();
  return maxon::OK;
}

maxon::Result<void> OstrelImportAdapter::AfterRead(maxon::SerializationEntry& data) {
  maxon::Result<bool> walked = UpgradeLayerNodes(data);
  if (!walked) return walked.GetError();
  return maxon::OK;
}
