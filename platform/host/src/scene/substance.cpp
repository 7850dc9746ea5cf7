// Substance shaders and assets, and the Substance library's access to a document's assets.
// A Substance shader renders its asset's channel (an output's unique id) as a small bitmap of
// the output's colour: the one a test set, else the one the asset holds.
#include "substance_internal.h"

#include <map>
#include <mutex>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_baseshader.h"
#include "c4d_bitmap.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_substance.h"
#include "c4d_substance_graphs.h"
#include "host_testing_substance.h"
#include "elements/registry_internal.h"
#include "host_types_internal.h"

namespace {

// Answers Substance queries from two sources: values that tests put in a process-wide table keyed
// by asset pointer, and graphs that an asset holds in its own container. Graph and output queries
// go through GraphsOf, while a shader's bitmap request looks up a single colour; both try the
// table first and the container second. The table is reached through Outputs() with its mutex
// held, and lookups copy what they need before unlocking. The remaining functions register the
// shader and asset types and walk or extend a document's asset list.
struct SubstanceOutputs {
  std::mutex mutex;
  // The pointer is just a key and does not keep the asset alive. Entries stay until
  // ClearSubstanceOutputs.
  std::map<std::pair<const BaseList2D*, Int32>, Vector> colors;
  // An entry with an empty vector still counts as set: the asset then reports no graphs instead of
  // those in its container.
  std::map<const BaseList2D*, std::vector<host_testing::SubstanceGraphRecord>> graphs;
  Int32 requests = 0;
};

// The asset's graphs (a copy), none for anything but a Substance asset.
std::vector<host_testing::SubstanceGraphRecord> GraphsOf(const BaseList2D* asset);

// Where an asset keeps its graphs: a container of graphs by index, each {name, outputs},
// each output {uid, name, type, colour (when it renders one)}.
enum : Int32 { kAssetGraphs = 2000, kGraphName = 1, kGraphOutputs = 2, kOutputUid = 1, kOutputName = 2, kOutputType = 3, kOutputColor = 4 };

// The colour the asset's own output of that unique id renders.
std::optional<Vector> HeldOutputColor(const BaseList2D* asset, Int32 uid) {
  // The first output with the uid ends the search, even when it has no colour; a later graph using
  // the same uid is not consulted.
  for (const host_scene::SubstanceGraphData& graph : host_scene::SubstanceAssetGraphs(asset))
    for (const host_scene::SubstanceOutputData& output : graph.outputs)
      if (output.uid == uid) return output.color;
  return std::nullopt;
}

// A function-local static is built on first use, and C++ makes that initialisation thread-safe.
SubstanceOutputs& Outputs() {
  static SubstanceOutputs outputs;
  return outputs;
}

// Each shader owns one bitmap and lends its pointer out in the message's answer. The receiver must
// not free it or keep it past the shader's next rendered request or its Free.
class SubstanceShaderData : public ShaderData {
public:
  static NodeData* Alloc() { return NewObjClear<SubstanceShaderData>(); }
  void Free(GeListNode*) override { BaseBitmap::Free(_bitmap); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (type != MSG_SUBSTANCE_GETBITMAP || !data) return true;
    auto* answer = static_cast<SubstanceShaderBitmap*>(data);
    // Cleared before the lookups, so each early return below leaves the caller with null and not
    // an old pointer.
    answer->bitmap = nullptr;
    auto* shader = static_cast<BaseList2D*>(node);
    const BaseList2D* asset = shader->GetDataInstance()->GetLink(SUBSTANCESHADER_ASSET, nullptr, ID_SUBSTANCE_ASSET);
    const Int32 channel = shader->GetDataInstance()->GetInt32(SUBSTANCESHADER_CHANNEL);
    std::optional<Vector> color;
    {
      SubstanceOutputs& outputs = Outputs();
      const std::lock_guard lock(outputs.mutex);
      // Counted before the outcome is known, so requests that end without a bitmap count too.
      ++outputs.requests;
      const auto it = outputs.colors.find({asset, channel});
      if (it != outputs.colors.end()) color = it->second;
    }
    // Runs after the lock's scope has closed; the container lookup does not touch the table. A
    // colour set by a test wins even for a uid the asset does not list.
    if (!color && asset) color = HeldOutputColor(asset, channel);
    if (!asset || !color) return true;
    // From here a bitmap handed out by an earlier request is gone, even if the new one cannot be
    // made.
    BaseBitmap::Free(_bitmap);
    _bitmap = BaseBitmap::Alloc();
    if (!_bitmap || _bitmap->Init(4, 4) != IMAGERESULT_OK) {
      BaseBitmap::Free(_bitmap);
      return true;
    }
    for (Int32 y = 0; y < 4; ++y)
      for (Int32 x = 0; x < 4; ++x)
        _bitmap->SetPixel(x, y, static_cast<Int32>(color->x * 255.0 + 0.5), static_cast<Int32>(color->y * 255.0 + 0.5),
                          static_cast<Int32>(color->z * 255.0 + 0.5));
    answer->bitmap = _bitmap;
    return true;
  }

private:
  BaseBitmap* _bitmap = nullptr;
};

// Graphs set by a test replace the held ones as a whole; the two are not merged. Held colours are
// left out, as these records serve the name, uid and type queries.
std::vector<host_testing::SubstanceGraphRecord> GraphsOf(const BaseList2D* asset) {
  if (!asset || asset->GetType() != ID_SUBSTANCE_ASSET) return {};
  {
    SubstanceOutputs& outputs = Outputs();
    const std::lock_guard lock(outputs.mutex);
    const auto it = outputs.graphs.find(asset);
    // The return value is copied while the lock is still held, so a concurrent SetSubstanceGraphs
    // cannot change it midway.
    if (it != outputs.graphs.end()) return it->second;
  }
  std::vector<host_testing::SubstanceGraphRecord> graphs;
  for (const host_scene::SubstanceGraphData& held : host_scene::SubstanceAssetGraphs(asset)) {
    host_testing::SubstanceGraphRecord& graph = graphs.emplace_back();
    graph.name = held.name;
    for (const host_scene::SubstanceOutputData& output : held.outputs) graph.outputs.push_back({output.uid, output.name, output.type});
  }
  return graphs;
}

}  // namespace

namespace host_scene {

// Builds a complete new container and stores it in one call, so earlier graphs do not linger.
// Graphs and outputs are keyed 0, 1, 2 and so on without gaps, which SubstanceAssetGraphs needs to
// find them all.
bool SetSubstanceAssetGraphs(BaseList2D* asset, const std::vector<SubstanceGraphData>& graphs) {
  if (!asset || asset->GetType() != ID_SUBSTANCE_ASSET) return false;
  BaseContainer held;
  for (size_t g = 0; g < graphs.size(); ++g) {
    BaseContainer graph, outputs;
    graph.SetString(kGraphName, String(graphs[g].name.c_str()));
    for (size_t o = 0; o < graphs[g].outputs.size(); ++o) {
      const SubstanceOutputData& data = graphs[g].outputs[o];
      BaseContainer output;
      output.SetInt32(kOutputUid, data.uid);
      output.SetString(kOutputName, String(data.name.c_str()));
      output.SetInt32(kOutputType, data.type);
      // An absent entry is how "renders no picture" is stored; writing black instead would turn it
      // into a real colour.
      if (data.color) output.SetVector(kOutputColor, *data.color);
      outputs.SetContainer(static_cast<Int32>(o), output);
    }
    graph.SetContainer(kGraphOutputs, outputs);
    held.SetContainer(static_cast<Int32>(g), graph);
  }
  asset->GetDataInstance()->SetContainer(kAssetGraphs, held);
  return true;
}

std::vector<SubstanceGraphData> SubstanceAssetGraphs(const BaseList2D* asset) {
  if (!asset || asset->GetType() != ID_SUBSTANCE_ASSET) return {};
  const BaseContainer* held = asset->GetDataInstance()->GetContainerInstance(kAssetGraphs);
  std::vector<SubstanceGraphData> graphs;
  // Stops at the first missing index, and does not start when the asset has no stored graphs.
  for (Int32 g = 0; held && held->GetContainerInstance(g); ++g) {
    const BaseContainer* graph = held->GetContainerInstance(g);
    SubstanceGraphData& data = graphs.emplace_back();
    data.name = graph->GetString(kGraphName).GetUtf8();
    const BaseContainer* outputs = graph->GetContainerInstance(kGraphOutputs);
    for (Int32 o = 0; outputs && outputs->GetContainerInstance(o); ++o) {
      const BaseContainer* output = outputs->GetContainerInstance(o);
      SubstanceOutputData& out = data.outputs.emplace_back();
      out.uid = output->GetInt32(kOutputUid);
      out.name = output->GetString(kOutputName).GetUtf8();
      out.type = output->GetInt32(kOutputType, -1);
      // Testing the entry's type tells a stored black from no colour at all.
      if (output->GetData(kOutputColor).GetType() == DA_VECTOR) out.color = output->GetVector(kOutputColor);
    }
  }
  return graphs;
}

}  // namespace host_scene

// This and the queries below each take a fresh copy, so an index stays meaningful only while the
// asset's graphs are unchanged.
Int32 GetSubstanceGraphCount(const BaseList2D* asset) { return static_cast<Int32>(GraphsOf(asset).size()); }

Bool GetSubstanceGraph(const BaseList2D* asset, Int32 graph, String& name) {
  const auto graphs = GraphsOf(asset);
  if (graph < 0 || graph >= static_cast<Int32>(graphs.size())) return false;
  name = String(graphs[static_cast<size_t>(graph)].name.c_str());
  return true;
}

// Returns 0 for a bad graph index as well as for a graph without outputs.
Int32 GetSubstanceOutputCount(const BaseList2D* asset, Int32 graph) {
  const auto graphs = GraphsOf(asset);
  if (graph < 0 || graph >= static_cast<Int32>(graphs.size())) return 0;
  return static_cast<Int32>(graphs[static_cast<size_t>(graph)].outputs.size());
}

Bool GetSubstanceOutput(const BaseList2D* asset, Int32 graph, Int32 output, Int32& uid, String& name) {
  Int32 type = 0;
  return GetSubstanceOutput(asset, graph, output, uid, name, type);
}

// Both indices are checked before the first assignment, so uid, name and type keep the caller's
// values on failure.
Bool GetSubstanceOutput(const BaseList2D* asset, Int32 graph, Int32 output, Int32& uid, String& name, Int32& type) {
  const auto graphs = GraphsOf(asset);
  if (graph < 0 || graph >= static_cast<Int32>(graphs.size())) return false;
  const auto& outputs = graphs[static_cast<size_t>(graph)].outputs;
  if (output < 0 || output >= static_cast<Int32>(outputs.size())) return false;
  const host_testing::SubstanceOutputRecord& record = outputs[static_cast<size_t>(output)];
  uid = record.uid;
  name = String(record.name.c_str());
  type = record.type;
  return true;
}

void host_testing::SetSubstanceGraphs(const BaseList2D* asset, std::vector<SubstanceGraphRecord> graphs) {
  SubstanceOutputs& outputs = Outputs();
  const std::lock_guard lock(outputs.mutex);
  outputs.graphs[asset] = std::move(graphs);
}

namespace host_registry {

void RegisterSubstanceTypes() {
  PluginRegistration shader;
  shader.id = Xsubstance;
  shader.type = PLUGINTYPE_SHADER;
  shader.name = String("Substance Shader");
  shader.allocator = &SubstanceShaderData::Alloc;
  shader.initDefaults = [](BaseList2D* e) {
    BaseContainer* bc = e->GetDataInstance();
    bc->SetLink(SUBSTANCESHADER_ASSET, nullptr);
    bc->SetInt32(SUBSTANCESHADER_CHANNEL, 0);
  };
  RegisterHostType(std::move(shader));

  PluginRegistration asset;
  asset.id = ID_SUBSTANCE_ASSET;
  asset.type = PLUGINTYPE_HOSTELEMENT;
  asset.name = String("Substance");
  asset.initDefaults = [](BaseList2D* e) { e->SetName(String("Substance")); };
  RegisterHostType(std::move(asset));
}
}  // namespace host_registry

BaseList2D* AllocSubstanceAsset() { return BaseList2D::Alloc(ID_SUBSTANCE_ASSET); }

// Appends in list order and does not empty the array first, so results add to what the caller
// already has there.
void GetSubstances(BaseDocument* doc, AtomArray* assets, Bool onlySelected) {
  if (!doc || !assets) return;
  for (BaseList2D* asset = GetFirstSubstance(doc); asset; asset = asset->GetNext())
    if (!onlySelected || asset->GetBit(BIT_ACTIVE)) assets->Append(asset);
}

BaseList2D* GetFirstSubstance(const BaseDocument* doc) {
  return doc ? static_cast<BaseList2D*>(const_cast<BaseDocument*>(doc)->GetSubstanceListHead()->GetFirst()) : nullptr;
}

// An element can sit in one list at a time, so an asset that already has a list head or a parent
// is refused and left where it is.
Bool InsertLastSubstance(BaseDocument* doc, BaseList2D* asset) {
  if (!doc || !asset || asset->GetType() != ID_SUBSTANCE_ASSET) return false;
  if (asset->GetListHead() || asset->GetUp()) return false;
  doc->GetSubstanceListHead()->InsertLast(asset);
  return true;
}

// Sets the asset link but not the channel; the caller still has to choose the output's uid.
BaseShader* CreateSubstanceShader(BaseList2D* asset) {
  if (!asset || asset->GetType() != ID_SUBSTANCE_ASSET) return nullptr;
  BaseShader* shader = BaseShader::Alloc(Xsubstance);
  if (shader) shader->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, asset);
  return shader;
}

namespace host_testing {

void SetSubstanceOutput(const BaseList2D* asset, Int32 channel, const Vector& color) {
  SubstanceOutputs& outputs = Outputs();
  const std::lock_guard lock(outputs.mutex);
  outputs.colors[{asset, channel}] = color;
}

// Drops colours, graphs and the count under one lock. Assets' own containers are untouched, so
// queries fall back to them.
void ClearSubstanceOutputs() {
  SubstanceOutputs& outputs = Outputs();
  const std::lock_guard lock(outputs.mutex);
  outputs.colors.clear();
  outputs.graphs.clear();
  outputs.requests = 0;
}

Int32 SubstanceBitmapRequests() {
  SubstanceOutputs& outputs = Outputs();
  const std::lock_guard lock(outputs.mutex);
  return outputs.requests;
}

}  // namespace host_testing
