/*
 * Turns the "param_" parameters and outputs of one compiled osl node into a translator record.
 * BuildEntryRecord walks the node entry's parameters first and its outputs second, and splits
 * outputs into components keyed by hashed host id. GetOslParameterList runs it through a util that
 * lives for just that call and copies the result out.
 */
#include "plugin/shader/osl/OSLTranslatorUtil.h"

#include <memory>
#include <string>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/ParamComponents.h"
#include "plugin/util/ids/RendererIds.h"

namespace {
constexpr char kOslPrefix[] = "param_";
// sizeof counts the terminating zero, hence the minus one: 6 for "param_".
constexpr std::size_t kOslPrefixLength = sizeof kOslPrefix - 1;

bool IsOslName(const std::string& name) { return name.compare(0, kOslPrefixLength, kOslPrefix) == 0; }
}  // namespace

OSLTranslatorUtil::OSLTranslatorUtil() { Unlist(); }

void OSLTranslatorUtil::BuildEntryRecord(const char* /*entryName*/, TranslatorUtilEntry& record) {
  // Without a node or an entry the record is left as it came, and built is not set.
  if (!_node) return;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(_node);
  if (!entry) return;

  OtParamIterator* iterator = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(iterator)) {
    const OtParamEntry* paramEntry = OxParamIteratorGetNext(iterator);
    if (!paramEntry) break;
    const std::string name = OxParamGetName(paramEntry).str();
    if (!IsOslName(name)) continue;
    std::unique_ptr<C4DOxParam> param = CreateParameterDescriptor(paramEntry, -1);
    param->label = name.substr(kOslPrefixLength);
    FillParameterDescriptor(*param, entry, paramEntry, false);
    record.params->AddParam(std::move(param));
  }
  OxParamIteratorDestroy(iterator);

  const int outputCount = OxNodeEntryGetNumOutputs(entry);
  for (int index = 0; index < outputCount; ++index) {
    const OtParamEntry* outputEntry = OxNodeEntryGetOutput(entry, index);
    if (!outputEntry) continue;
    const std::string name = OxParamGetName(outputEntry).str();
    if (!IsOslName(name)) continue;
    auto output = std::make_unique<C4DOxParam>();
    FillParameterDescriptor(*output, entry, outputEntry, true);
    output->label = name.substr(kOslPrefixLength);
    Int32 componentCodes[4];
    GetParamComponents(output.get(), componentCodes);
    for (Int32 code : componentCodes) {
      // A negative code ends the list early; at most four components are read.
      if (code < 0) break;
      TranslatorOutputComponent component;
      component.name = name + "." + GetComponentSuffix(code);
      // Hashes fullName, so the descriptor has to be filled before this loop.
      component.hostId = ParamIdHash(output->fullName + "." + GetComponentSuffix(code));
      component.outputId = output->hostId;
      record.components[component.hostId] = component;
    }
    record.outputs->AddParam(std::move(output));
  }
  record.built = true;
}

void GetOslParameterList(OtNode* node, TranslatorUtilEntry& record) {
  OSLTranslatorUtil util;
  util.SetNode(node);
  // The record is copied because the util goes out of scope on return.
  if (const TranslatorUtilEntry* listed = util.GetEntryRecord(EntryNames::kOsl, true)) listed->Assign(record);
  else record.Clear();
}
