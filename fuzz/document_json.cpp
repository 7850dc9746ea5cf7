// The host program's JSON documents: objects, tags, materials, shaders, render settings and
// video posts with their parameters, links resolved by name. A document that loads is written
// again. Node graphs may use the node "fuzz.struct_ports", whose inputs are of the plug-in's
// struct types (a vertex colour, a closure), as the plug-in's node space has them.
#include <cstdint>
#include <memory>
#include <string>

#include "c4d.h"
#include "host_testing_nodes.h"
#include "hostapp/document_json.h"
#include "maxon/data.h"
#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"
#include "support/FuzzSupport.h"

namespace {

struct DocumentDeleter {
  void operator()(BaseDocument* document) const { BaseDocument::Free(document); }
};

void RegisterStructPortsNode() {
  if (!RegisterNodeSpaceDataTypes()) return;
  const maxon::Result<maxon::DataType> vcolor = maxon::FindDataType(NodeSpaceIds::DATATYPE_VCOLOR);
  const maxon::Result<maxon::DataType> closure = maxon::FindDataType(NodeSpaceIds::DATATYPE_CLOSURE);
  if (!vcolor || !closure) return;
  host_testing::NodeTemplate node;
  node.inputs = {host_testing::NodeTemplatePort{maxon::Id("vcolor"), vcolor.GetValue(), maxon::Data(), {}, nullptr},
                 host_testing::NodeTemplatePort{maxon::Id("closure"), closure.GetValue(), maxon::Data(), {}, nullptr}};
  node.outputs = {host_testing::NodeTemplatePort{maxon::Id("output"), closure.GetValue(), maxon::Data(), {}, nullptr}};
  host_testing::RegisterNodeTemplate(maxon::Id("fuzz.struct_ports"), node);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  RegisterStructPortsNode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::unique_ptr<BaseDocument, DocumentDeleter> document(hostapp::ParseDocumentJson(
      std::string(reinterpret_cast<const char*>(data), size), fuzz::Scratch().Path().string(), &error));
  if (document) hostapp::WriteDocumentJson(document.get());
  fuzz::ClearHostConsole();
  return 0;
}
