// Explicit adapters for per-component links in a renderer universe. An input of colour,
// colour-with-alpha or vector type may be linked component by component ("base_color.r" from
// one shader, "base_color.b" from another); Apply gives every such input one "float_to_rgb" or
// "float_to_rgba" node whose float inputs take the component links (unlinked components keep
// the input's values) and whose output feeds the whole input. The output pass does the
// converse for links taken from one component of a source's output ("rgb_to_float" or
// "rgba_to_float" per source and component). Adapters are named "/sls_0", "/sls_1", ... in the
// order they are made and belong to the universe; the object owns nothing of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ox/ox.h"

struct ShaderComponentLink {
  OtNode* node = nullptr;
  std::string input;
  uint8_t type = 0;
  int componentCount = 0;
};

class ShaderLinkAdapters {
public:
  explicit ShaderLinkAdapters(OtUniverse* universe) : _universe(universe) {}

  // The input pass: collect, then insert the adapters.
  void Apply();
  // The output pass.
  void ApplyOutputs();
  // Both passes in a row.
  void ApplyAll();

  bool CollectComponentLinks();
  void InsertInputAdapters();
  bool CollectOutputComponentLinks();
  void InsertOutputAdapters();
  const std::vector<ShaderComponentLink>& GetLinks() const { return _links; }

  // Components a value of the core parameter type has (0 for codes above 15).
  static int ComponentCount(uint8_t type);
  // "name.r" / "name.x", the component alone for an empty name; empty for types without
  // named components and indices they do not have.
  static std::string ComponentName(const std::string& name, uint8_t type, int index);

private:
  // A new adapter node of the entry, named "/sls_<counter>".
  OtNode* MakeNodeName(const char* nodeType);

  OtUniverse* _universe;
  uint32_t _counter = 0;
  std::vector<ShaderComponentLink> _links;
  const std::string _componentNames[4] = {"r", "g", "b", "a"};
};
