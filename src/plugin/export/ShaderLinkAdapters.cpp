/*
 * Rewrites per-component shader links so that they run through explicit converter nodes. Each pass
 * has two steps: a collector walks the shaders of the universe and fills _links, then an inserter
 * goes through that list, reads the live links again from the nodes and relinks them. Both
 * collectors clear and reuse the same _links, so each inserter has to run right after its own
 * collector. The input pass comes before the output pass when both are wanted, because it can
 * leave component links on the inputs of its new adapters.
 */
#include "plugin/export/ShaderLinkAdapters.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "plugin/util/ids/RendererIds.h"

namespace {

// Every parameter of the node's entry with its type, in the core's order.
template <typename Visit>
void ForEachParameter(const OtNode* node, Visit visit) {
  OtParamIterator* params = OxNodeEntryGetParamIterator(OxNodeGetNodeEntry(node));
  while (params && !OxParamIteratorFinished(params))
    if (const OtParamEntry* param = OxParamIteratorGetNext(params)) visit(OxParamGetName(param).str(), OxParamGetType(param));
  OxParamIteratorDestroy(params);
}

// The node iterator stays open while visit runs. The collectors therefore only note links in
// _links, and new nodes are made after the iterator has been destroyed.
template <typename Visit>
void ForEachShader(OtUniverse* universe, Visit visit) {
  OtNodeIterator* nodes = OxUniverseGetNodeIterator(universe, OX_NODE_SHADER);
  while (nodes && !OxNodeIteratorFinished(nodes))
    if (OtNode* node = OxNodeIteratorGetNext(nodes)) visit(node);
  OxNodeIteratorDestroy(nodes);
}

// The type of the source entry's output: its main output, or its output number index.
uint8_t OutputType(const OtNode* source, int index) {
  const OtNodeEntry* entry = OxNodeGetNodeEntry(source);
  // A negative index stands for the main output, whose type comes from the entry itself; an index
  // the entry has no output for gives OX_TYPE_NONE, which ComponentCount turns into 0.
  if (index < 0) return static_cast<uint8_t>(OxNodeEntryGetOutputType(entry));
  const OtParamEntry* output = OxNodeEntryGetOutput(entry, index);
  return output ? OxParamGetType(output) : OX_TYPE_NONE;
}

std::string OutputName(const OtNode* source, int index) {
  if (index < 0) return std::string();
  const OtParamEntry* output = OxNodeEntryGetOutput(OxNodeGetNodeEntry(source), index);
  return output ? OxParamGetName(output).str() : std::string();
}

}  // namespace

// The callers use the count as a filter: only 3 and 4 have a matching adapter type, so
// two-component, matrix and single-value parameters pass through both inserters without an
// adapter.
int ShaderLinkAdapters::ComponentCount(uint8_t type) {
  switch (type) {
    case OX_TYPE_RGB:
    case OX_TYPE_VECTOR: return 3;
    case OX_TYPE_RGBA: return 4;
    case OX_TYPE_NONE: return 0;
    case OX_TYPE_VECTOR2: return 2;
    case OX_TYPE_MATRIX: return 16;
    default: return type <= OX_TYPE_ENUM ? 1 : 0;
  }
}

std::string ShaderLinkAdapters::ComponentName(const std::string& name, uint8_t type, int index) {
  static const char* const kXyz[] = {"x", "y", "z"};
  static const char* const kRgba[] = {"r", "g", "b", "a"};
  std::string component;
  // The letters depend on the type, not on the index alone: index 1 of "base_color" is
  // "base_color.g" for RGB but "base_color.y" for a vector.
  if (type == OX_TYPE_VECTOR || type == OX_TYPE_VECTOR2) {
    if (index >= 0 && index < 3) component = kXyz[index];
  } else if (type == OX_TYPE_RGB || type == OX_TYPE_RGBA) {
    if (index >= 0 && index < 4) component = kRgba[index];
  } else {
    return std::string();
  }
  return name.empty() ? component : name + "." + component;
}

OtNode* ShaderLinkAdapters::MakeNodeName(const char* nodeType) {
  char name[32];
  // The counter is shared by both passes of one object, so their adapters get different names. The
  // longest result, "/sls_" plus ten digits, fits the buffer with room to spare.
  std::snprintf(name, sizeof name, "/sls_%u", _counter++);
  return OxNode(_universe, OtString(nodeType), OtString(name), nullptr);
}

bool ShaderLinkAdapters::CollectComponentLinks() {
  _links.clear();
  ForEachShader(_universe, [this](OtNode* node) {
    ForEachParameter(node, [&](const std::string& name, uint8_t type) {
      // The components are asked directly: a link of one component need not count as a link
      // of the whole parameter.
      const int count = ComponentCount(type);
      if (count != 3 && count != 4) return;
      for (int i = 0; i < count; ++i) {
        const std::string component = ComponentName(name, type, i);
        if (!component.empty() && OxNodeIsLinked(node, OtString(component.c_str()))) {
          _links.push_back({node, name, type, count});
          return;  // one record per parameter
        }
      }
    });
  });
  return !_links.empty();
}

// Each adapter is filled in three steps: the input's constant values, then the component links,
// then the link to the whole input. A null adapter leaves the input as it was.
void ShaderLinkAdapters::InsertInputAdapters() {
  for (const ShaderComponentLink& link : _links) {
    OtNode* adapter = MakeNodeName(link.componentCount == 3 ? EntryNames::kFloatToRgb : EntryNames::kFloatToRgba);
    if (!adapter) continue;
    const OtString input(link.input.c_str());
    // The constants are copied first so that a component without a link keeps its value. If only
    // "r" is linked on an input of (0.2, 0.5, 0.8), the adapter still delivers 0.5 and 0.8 for the
    // other two.
    float values[4] = {};
    if (link.type == OX_TYPE_RGB) {
      const OtRGB c = OxNodeGetRGB(link.node, input);
      values[0] = c.r, values[1] = c.g, values[2] = c.b;
    } else if (link.type == OX_TYPE_RGBA) {
      const OtRGBA c = OxNodeGetRGBA(link.node, input);
      values[0] = c.r, values[1] = c.g, values[2] = c.b, values[3] = c.a;
    } else {
      const OtVector v = OxNodeGetVec(link.node, input);
      values[0] = v.x, values[1] = v.y, values[2] = v.z;
    }
    for (int i = 0; i < link.componentCount; ++i)
      OxNodeSetFlt(adapter, OtString(_componentNames[i].c_str()), values[i]);
    for (int j = 0; j < link.componentCount; ++j) {
      // The node is asked with the letters of its own type, while the adapter's inputs are named
      // r, g, b, a: a link on "normal.y" ends up on the adapter's "g".
      const std::string component = ComponentName(link.input, link.type, j);
      if (component.empty() || !OxNodeIsLinked(link.node, OtString(component.c_str()))) continue;
      // Fresh for every link: one without a named output must not inherit the last one's.
      int outputIndex = -1;
      int outputComponent = -1;
      OtNode* source = OxNodeGetLinkOutput(link.node, OtString(component.c_str()), outputIndex, outputComponent);
      if (!source) continue;
      std::string output = OutputName(source, outputIndex);
      // The link may itself take one component of the source. Component 1 of an RGB main output
      // becomes "g", and component 0 of an RGB output named "out" becomes "out.r".
      if (outputComponent >= 0) output = ComponentName(output, OutputType(source, outputIndex), outputComponent);
      OxNodeLinkOutput(source, OtString(output.c_str()), adapter, OtString(_componentNames[j].c_str()));
    }
    // This link is made last because the loop above still reads the component links from the node.
    OxNodeLink(adapter, input, link.node);
  }
}

void ShaderLinkAdapters::Apply() {
  if (CollectComponentLinks()) InsertInputAdapters();
}

bool ShaderLinkAdapters::CollectOutputComponentLinks() {
  _links.clear();
  ForEachShader(_universe, [this](OtNode* node) {
    ForEachParameter(node, [&](const std::string& name, uint8_t type) {
      int component = -1;
      // A component of -1 means that the link takes the whole output, which needs no adapter.
      if (OxNodeGetLink(node, OtString(name.c_str()), &component) && component != -1)
        _links.push_back({node, name, type, ComponentCount(type)});
    });
  });
  return !_links.empty();
}

void ShaderLinkAdapters::InsertOutputAdapters() {
  // One adapter per source output and component; a named output keeps its own adapter and
  // feeds it, not the source's main output.
  std::map<std::tuple<OtNode*, int, int>, OtNode*> adapters;
  for (const ShaderComponentLink& link : _links) {
    const OtString input(link.input.c_str());
    int outputIndex = -1;
    int component = -1;
    OtNode* source = OxNodeGetLinkOutput(link.node, input, outputIndex, component);
    if (!source || component == -1) continue;
    // Links that take the same component of the same output share one adapter: two inputs reading
    // "g" of one shader lead to a single node feeding both.
    const auto key = std::make_tuple(source, outputIndex, component);
    auto found = adapters.find(key);
    if (found == adapters.end()) {
      // The count comes from the source's output, not from the record, whose componentCount
      // describes the linked input (1 for a float input fed by an RGB output).
      const int count = ComponentCount(OutputType(source, outputIndex));
      if (count != 3 && count != 4) continue;
      OtNode* adapter = MakeNodeName(count == 3 ? EntryNames::kRgbToFloat : EntryNames::kRgbaToFloat);
      if (!adapter) continue;
      OxNodeSetStr(adapter, OtString(ParamNames::kMode), OtString(_componentNames[component].c_str()));
      OxNodeLinkOutput(source, OtString(OutputName(source, outputIndex).c_str()), adapter, OtString(ParamNames::kInput));
      found = adapters.emplace(key, adapter).first;
    }
    OxNodeLink(found->second, input, link.node);
  }
}

void ShaderLinkAdapters::ApplyOutputs() {
  if (CollectOutputComponentLinks()) InsertOutputAdapters();
}

void ShaderLinkAdapters::ApplyAll() {
  // The input pass may link "out.r" of a source to an adapter's float input. The output pass walks
  // the shaders afresh and can replace that link as well.
  Apply();
  ApplyOutputs();
}
