// Links between node outputs and inputs.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/core_internal.h"
#include "base/core_state.h"
#include "base/type_components.h"

namespace ox {
namespace {

// Index of component letter `c` in a value of `type`, -1 when the type has no such component.
int ComponentIndex(uint8_t type, const std::string& c) {
  if (c.size() != 1) return -1;
  const bool colour = type == OX_TYPE_RGB || type == OX_TYPE_RGBA;
  const char* letters = colour ? "rgba" : "xyz";
  const char* at = std::strchr(letters, c[0]);
  // strchr also finds the terminating zero of the letters, so a zero character has to be refused
  // separately.
  if (!at || c[0] == '\0') return -1;
  const int index = int(at - letters);
  // The letter sets are shared by types of different size, so the index is checked against the
  // type: "a" is at 3, which fits RGBA but lies past the three components of RGB.
  return index < TupleComponents(type) ? index : -1;
}

struct Input {
  std::string key;  // canonical text: name, name[i], name.c, name[i].c
  ParamRef ref;
};

// Splits the text, then checks each part against the node's parameters. On failure out may be
// partly filled and must not be used.
bool ParseInput(const OtNode* node, OtString input, Input& out, std::string& error) {
  const std::string text = input.c_str();
  std::string name = text, comp;
  long element = -1;
  const size_t bracket = text.find('[');
  // Looking for the dot from the bracket on makes it the one after the index. In "colors[2].r" the
  // bracket is at 6 and the dot at 9; npos is the largest value, so the min below cuts the name at
  // whichever mark exists.
  const size_t dot = text.find('.', bracket == std::string::npos ? 0 : bracket);
  if (dot != std::string::npos) comp = text.substr(dot + 1);
  name = text.substr(0, std::min(bracket, dot));
  if (bracket != std::string::npos) {
    const size_t close = text.find(']', bracket);
    // Refuses a missing or empty index, and any text between the closing bracket and the dot or
    // the end. For "colors[2].r" close is 8, and 8 + 1 is the dot's position.
    if (close == std::string::npos || close < bracket + 2 || (dot != std::string::npos && close + 1 != dot) ||
        (dot == std::string::npos && close + 1 != text.size()))
      return error = "malformed input '" + text + "'", false;
    const std::string digits = text.substr(bracket + 1, close - bracket - 1);
    for (char c : digits)
      if (!std::isdigit(static_cast<unsigned char>(c))) return error = "malformed input '" + text + "'", false;
    element = std::stol(digits);
  }
  out.ref = FindParamRef(node, OtString(name));
  if (!out.ref.slot) return error = "no parameter '" + name + "'", false;
  uint8_t type = out.ref.type;
  if (element >= 0) {
    const bool arrayish = type == OX_TYPE_ARRAY || (out.ref.user_param && out.ref.user_param->category != OX_USERDEF_CONSTANT);
    if (!arrayish) return error = "parameter '" + name + "' is not an array", false;
    // From here on type is that of the element, so the component of "colors[2].r" is checked
    // against the array's element type.
    if (type == OX_TYPE_ARRAY) type = out.ref.array_type;
  }
  // The key is rebuilt from the parsed parts so that different spellings meet in one link:
  // "a[007]" and "a[7]" both become "a[7]".
  out.key = name;
  if (element >= 0) out.key += "[" + std::to_string(element) + "]";
  if (!comp.empty()) {
    if (ComponentIndex(type, comp) < 0)
      return error = "parameter '" + name + "' of type " + OxParamGetTypeName(type) + " has no component '" + comp + "'", false;
    out.key += "." + comp;
  }
  return true;
}

// Output selector: "", a component letter, an output name, or output name "." component.
bool ParseOutput(const OtNode* source, OtString output, Link& link, std::string& error) {
  const std::string text = output.c_str();
  const OtNodeEntry* e = source->entry;
  // -1 in both fields means the whole main output, which is what an empty selector gives.
  link.output_index = -1;
  link.component = -1;
  if (text.empty()) return true;
  std::string name = text, comp;
  const size_t dot = text.find('.');
  if (dot != std::string::npos) {
    name = text.substr(0, dot);
    comp = text.substr(dot + 1);
  }
  uint8_t type = e->output_type;
  bool named = false;
  for (size_t i = 0; i < e->outputs.size(); ++i) {
    if (e->outputs[i]->name.str() == name) {
      link.output_index = int(i);
      type = e->outputs[i]->type;
      named = true;
    }
  }
  // Output names go before component letters: "r" picks an output named r if the entry has one,
  // and otherwise component 0 of a colour main output. With a dot the first part has to be an
  // output name.
  if (!named) {
    if (dot != std::string::npos) return error = "entry " + e->name.str() + " has no output '" + name + "'", false;
    comp = text;  // a bare component of the main output
  }
  if (!comp.empty()) {
    link.component = ComponentIndex(type, comp);
    if (link.component < 0)
      return error = "output of type " + std::string(OxParamGetTypeName(type)) + " has no component '" + comp + "'", false;
  }
  return true;
}

}  // namespace
}  // namespace ox

bool OxNodeLinkOutput(OtNode* source, OtString output, OtNode* target, OtString input) {
  // Counts each call before any check, so refused links are included.
  ++ox::Core().link_calls;
  if (!source || !target) {
    OxMsgError("OxNodeLinkOutput: null %s node linking input '%s'", source ? "target" : "source", input.c_str());
    return false;
  }
  std::string error;
  ox::Input in;
  ox::Link link;
  link.source = source;
  if (source == target) error = "a node cannot feed itself";
  else if (source->universe != target->universe) error = "the nodes live in different universes";
  else if (ox::ParseInput(target, input, in, error) && ox::ParseOutput(source, output, link, error)) {
    // Reached after both ends have passed, so a refused link leaves the target as it was. There is
    // one link per key and a new one replaces the old, while "c" and "c.r" are separate keys and
    // can both be linked.
    target->links[in.key] = link;
    return true;
  }
  OxMsgError("OxNodeLinkOutput: cannot link '%s' output '%s' to '%s.%s': %s", source->name.c_str(), output.c_str(),
             target->name.c_str(), input.c_str(), error.c_str());
  return false;
}

bool OxNodeLink(OtNode* source, OtString input, OtNode* target) {
  --ox::Core().link_calls;  // counted once, by OxNodeLinkOutput
  return OxNodeLinkOutput(source, OtString(""), target, input);
}

// Succeeds for any valid input, linked or not; it fails on a null node or an input that does not
// parse. Just the exact key is removed, so unlinking "c" leaves a link on "c.r" in place.
bool OxNodeUnlink(OtNode* node, OtString input) {
  ++ox::Core().unlink_calls;
  if (!node) return false;
  std::string error;
  ox::Input in;
  if (!ox::ParseInput(node, input, in, error)) {
    OxMsgError("OxNodeUnlink: node '%s': %s", node->name.c_str(), error.c_str());
    return false;
  }
  node->links.erase(in.key);
  return true;
}

namespace {
// A query, so an input that does not parse is treated as not linked and prints no message. The
// result points into the node's link map and is good until that link is removed.
const ox::Link* FindLink(const OtNode* node, OtString input) {
  if (!node) return nullptr;
  std::string error;
  ox::Input in;
  if (!ox::ParseInput(node, input, in, error)) return nullptr;
  auto it = node->links.find(in.key);
  return it == node->links.end() ? nullptr : &it->second;
}
}  // namespace

bool OxNodeIsLinked(const OtNode* node, OtString input) { return FindLink(node, input) != nullptr; }

OtNode* OxNodeGetLink(const OtNode* node, OtString input, int* component) {
  const ox::Link* link = FindLink(node, input);
  // -1 is given both when there is no link and when the whole output is linked; the returned
  // source node tells the two apart.
  if (component) *component = link ? link->component : -1;
  return link ? link->source : nullptr;
}

OtNode* OxNodeGetLinkOutput(const OtNode* node, OtString input, int& output_index, int& component) {
  const ox::Link* link = FindLink(node, input);
  output_index = link ? link->output_index : -1;
  component = link ? link->component : -1;
  return link ? link->source : nullptr;
}
