// MaterialX documents read over pugixml: the materials of a document read back into a
// universe (standard nodes as the renderer's, the renderer's own nodes by their prefix), and
// the names of its looks and materials.
#include "ox/materialx.h"
#include "ox/materialx_names.h"

#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/core_internal.h"
#include "materialx_standard.h"
#include "base/text_format.h"
#include "base/type_components.h"

namespace {

using namespace ox;

// MaterialX's standard nodes read back as the renderer's: the entry an element category
// stands for and the parameter an input names.
std::string EntryOf(std::string_view category) {
  // The renderer's own nodes carry a prefix in front of their entry name; with it cut off, what
  // remains is the entry. Other categories keep their name, except "mix".
  if (category.substr(0, kOwnCategoryPrefix.size()) == kOwnCategoryPrefix)
    return std::string(category.substr(kOwnCategoryPrefix.size()));
  if (category == "mix") return "layer_rgba";
  return std::string(category);
}

// Translates input names for the two categories whose parameters are called differently; any other
// name is returned unchanged. ReadValue and ReadLink both use it, so a value and a link for the
// same input reach the same parameter.
std::string ParamOf(std::string_view category, std::string_view input) {
  if (category == "mix") {
    if (input == "bg") return "input1";
    if (input == "fg") return "input2";
    if (input == "mix") return "mix2";
  }
  if (category == "image") {
    if (input == "file") return "filename";
    if (input == "default") return "missing_texture_color";
    if (input == "uaddressmode") return "swrap";
    if (input == "vaddressmode") return "twrap";
  }
  return std::string(input);
}

// Elements read as links pass through to what they read: conversions, one component and
// the displacement shader's height.
bool IsPassThrough(std::string_view category) {
  return category == "convert" || category == "extract" || category == "displacement" || category == "dot";
}

// Elements for which no node is made. Some are still read elsewhere: place2d by ReadPlacement,
// surfacematerial for the callback, and the pass-through elements by FindSource.
bool IsDocumentElement(std::string_view tag) {
  return tag == "place2d" || tag == "texcoord" || tag == "surfacematerial" || tag == "volumematerial" || tag == "look" || tag == "materialassign" ||
         tag == "propertyset" || tag == "collection" || tag == "nodegraph" || tag == "nodedef" || tag == "implementation" ||
         tag == "typedef" || tag == "backdrop" || tag == "geominfo" || tag == "variantset" || IsPassThrough(tag);
}

// Commas and white space both separate, and empty fields vanish: "0.5, 1,2" gives three parts and
// "1,,2" gives two.
std::vector<std::string> Split(const std::string& value) {
  std::vector<std::string> parts;
  std::string text = value;
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream in(text);
  for (std::string part; in >> part;) parts.push_back(part);
  return parts;
}

// Hands "name text" to the scene file parser, so the text must already be in that syntax; strings
// have to be quoted by the caller.
void SetFromText(OtNode* node, const std::string& name, const std::string& text) {
  const std::string attributes = name + " " + text;
  if (!OxNodeSetAttributes(node, attributes.c_str()))
    OxMsgWarning("MaterialX: the value of %s.%s cannot be read", node->name.c_str(), name.c_str());
}

// Reads one value input into the node through the scene files' value syntax; numbers given
// with fewer or more components than the parameter takes are padded (alpha 1) or cut.
void ReadValue(OtNode* node, std::string_view category, const pugi::xml_node& input) {
  const std::string mtlxName = input.attribute("name").value();
  std::string value = input.attribute("value").value();
  const std::string name = ParamOf(category, mtlxName);
  const ParamRef ref = FindParamRef(node, OtString(name.c_str()));
  if (name.empty() || !ref.slot) {
    OxMsgWarning("MaterialX: %s has no parameter \"%s\"", node->entry->name.c_str(), name.c_str());
    return;
  }
  // These types cannot be given as plain value text here. Node parameters are set by links or own
  // attributes instead.
  if (ref.type == OX_TYPE_ARRAY || ref.type == OX_TYPE_NODE || ref.type == OX_TYPE_POINTER) {
    OxMsgWarning("MaterialX: the value of %s.%s cannot be read", node->name.c_str(), name.c_str());
    return;
  }
  // Wrap modes have other names in the renderer and must be translated before the text is parsed.
  if (category == "image" && (name == "swrap" || name == "twrap")) value = RendererWrapMode(value);
  if (ref.type == OX_TYPE_STRING) {
    value = Quote(value);
  } else if (ref.type != OX_TYPE_ENUM) {
    std::vector<std::string> parts = Split(value);
    const size_t wanted = size_t(ValueComponents(ref.type));
    // "1 0.5 0" for an RGBA gains a fourth part "1", while "1 2" for a VECTOR becomes "1 2 0". An
    // empty value is not padded, so that it does not turn into zeros.
    if (!parts.empty() && wanted > 1)
      while (parts.size() < wanted) parts.push_back(parts.size() == 3 ? "1" : "0");
    // Cuts from the end: four numbers for an RGB lose the last, and a scalar keeps the first.
    if (parts.size() > wanted) parts.resize(wanted);
    value.clear();
    for (const std::string& part : parts) value += (value.empty() ? "" : " ") + part;
  }
  SetFromText(node, name, value);
  if (category == "image" && name == "filename") {
    // The colour space belongs to the file input in MaterialX but is a parameter of the image node
    // here. The input's own attribute comes first, then that of the element around it; with
    // neither, the node's setting stays as it is.
    const char* space = input.attribute("colorspace").value();
    if (!*space) space = input.parent().attribute("colorspace").value();
    if (*space) SetFromText(node, "color_space", Quote(RendererColourSpace(space)));
  }
}

// The renderer parameters an element carries as own attributes.
void ReadOwnAttributes(OtNode* node, const pugi::xml_node& e, const std::map<std::string, OtNode*>& nodes) {
  // Attributes without the prefix, such as "name", belong to MaterialX and are passed over.
  for (pugi::xml_attribute a : e.attributes()) {
    const std::string_view attribute = a.name();
    if (attribute.substr(0, kOwnAttributePrefix.size()) != kOwnAttributePrefix) continue;
    const std::string name(attribute.substr(kOwnAttributePrefix.size()));
    const ParamRef ref = FindParamRef(node, OtString(name.c_str()));
    // The attribute's text names another element of the document, so `nodes` must already hold the
    // whole document when this runs.
    if (ref.slot && ref.type == OX_TYPE_NODE) {
      auto it = nodes.find(a.value());
      if (it != nodes.end()) OxNodeSetPtr(node, OtString(name.c_str()), it->second);
      else OxMsgWarning("MaterialX: %s.%s names an unknown node", node->name.c_str(), name.c_str());
      continue;
    }
    // The text goes to the parser as it stands, with no quoting or padding as in ReadValue.
    SetFromText(node, name, a.value());
  }
}

// What a link reads: a node, its output and one component, found through the elements that
// only pass a value on.
struct LinkSource {
  OtNode* node = nullptr;
  // As named by the link that reaches the node itself; empty when that link names none.
  std::string output;
  // The component picked by an "extract" on the way; -1 for the whole value.
  int component = -1;
};

// Follows a link to the node that makes the value. A name in `nodes` ends the search; a
// pass-through element sends it on to its own input. False means that the chain ends without a
// node.
bool FindSource(const pugi::xml_node& root, const std::map<std::string, OtNode*>& nodes, const pugi::xml_node& input,
                LinkSource& source, int depth = 0) {
  const std::string element = input.attribute("nodename").value();
  if (auto it = nodes.find(element); it != nodes.end()) {
    source.node = it->second;
    source.output = input.attribute("output").value();
    return true;
  }
  // Stops elements that read each other in a circle, which would otherwise recurse without end.
  if (depth > 32) return false;
  for (pugi::xml_node e : root.children()) {
    if (element != e.attribute("name").value() || !IsPassThrough(e.name())) continue;
    const std::string_view category = e.name();
    const char* read = category == "displacement" ? "displacement" : "in";
    const pugi::xml_node next = e.find_child_by_attribute("input", "name", read);
    // An element fed by a constant has nothing to link to.
    if (!next || !next.attribute("nodename")) return false;
    // Set before going deeper, so with several extracts in a chain the one nearest the node
    // decides. Without an index the whole value is read.
    if (category == "extract") source.component = e.find_child_by_attribute("input", "name", "index").attribute("value").as_int(-1);
    return FindSource(root, nodes, next, source, depth + 1);
  }
  return false;
}

// The letter depends on the type: component 1 is "g" of a colour and "y" of a vector.
char ComponentLetter(uint8_t type, int component) {
  const char* letters = type == OX_TYPE_RGB || type == OX_TYPE_RGBA ? "rgba" : "xyzw";
  return component >= 0 && component < 4 ? letters[component] : 'x';
}

// An image's placement: the renderer's scale and offset of the texture coordinates.
void ReadPlacement(const pugi::xml_node& root, OtNode* image, const pugi::xml_node& input) {
  const pugi::xml_node place = root.find_child_by_attribute("place2d", "name", input.attribute("nodename").value());
  if (!place) {
    OxMsgWarning("MaterialX: the texture coordinates of %s are not a placement and are not read", image->name.c_str());
    return;
  }
  for (const auto& [mtlx, s, t] : {std::tuple{"scale", "sscale", "tscale"}, std::tuple{"offset", "soffset", "toffset"}}) {
    const std::vector<std::string> parts = Split(place.find_child_by_attribute("input", "name", mtlx).attribute("value").value());
    float values[2];
    // A missing or malformed pair leaves the image's own setting alone.
    if (parts.size() != 2 || !ParseFloat(parts[0], values[0]) || !ParseFloat(parts[1], values[1])) continue;
    const bool scale = std::string_view(mtlx) == "scale";
    for (int i = 0; i < 2; ++i) {
      // The placement is inverted for the renderer's parameters: a scale of 2 becomes 0.5 and an
      // offset of 0.25 becomes -0.25. A scale of 0 is passed on as 0 to avoid dividing by it.
      const float v = scale ? (values[i] == 0 ? 0.0f : 1.0f / values[i]) : -values[i];
      SetFromText(image, i == 0 ? s : t, FormatFloat(v));
    }
  }
}

void ReadLink(const pugi::xml_node& root, OtNode* node, std::string_view category, const pugi::xml_node& input,
              const std::map<std::string, OtNode*>& nodes) {
  // Texture coordinates are no link in the renderer; the placement behind them is folded into the
  // image's own parameters.
  if (category == "image" && std::string_view(input.attribute("name").value()) == "texcoord")
    return ReadPlacement(root, node, input);
  const std::string name = ParamOf(category, input.attribute("name").value());
  LinkSource source;
  if (name.empty() || !FindSource(root, nodes, input, source)) {
    OxMsgWarning("MaterialX: %s.%s links to an unknown node", node->name.c_str(), name.c_str());
    return;
  }
  const ParamRef ref = FindParamRef(node, OtString(name.c_str()));
  // A parameter that holds a node takes the node itself; the output and component of the link have
  // no meaning there.
  if (ref.slot && ref.type == OX_TYPE_NODE) {
    OxNodeSetPtr(node, OtString(name.c_str()), source.node);
    return;
  }
  std::string output = source.output;
  std::string channels = input.attribute("channels").value();
  if (source.component >= 0) {
    // Starts with the type of the node's main output and takes that of the named output if the
    // entry has one, since the component letter depends on it.
    uint8_t type = source.node->entry->output_type;
    for (const auto& out : source.node->entry->outputs)
      if (out->name.str() == output) type = out->type;
    // An extracted component replaces any "channels" text of the input.
    channels = std::string(1, ComponentLetter(type, source.component));
  }
  // Joins output and channels with a dot: output "N" and "y" give "N.y", while no output and "r"
  // give just "r".
  if (!channels.empty()) output += (output.empty() ? "" : ".") + channels;
  if (!OxNodeLinkOutput(source.node, OtString(output.c_str()), node, OtString(name.c_str())))
    OxMsgWarning("MaterialX: %s.%s cannot be linked", node->name.c_str(), name.c_str());
}

}  // namespace

// Returns 1 for a file that cannot be loaded, 3 for XML without a materialx root and 0 otherwise.
// Skipped elements and failed links are only warned about, so 0 does not mean that everything was
// read.
int OxMaterialxReadMaterials(OtUniverse* universe, const char* filename, OxMaterialxMaterialCallback callback,
                             void* data) {
  pugi::xml_document doc;
  if (!filename || !doc.load_file(filename)) {
    OxMsgError("MaterialX: cannot read %s", filename ? filename : "(null)");
    return 1;
  }
  const pugi::xml_node root = doc.child("materialx");
  if (!root) {
    OxMsgError("MaterialX: %s is not a MaterialX document", filename);
    return 3;
  }
  std::map<std::string, OtNode*> nodes;
  // Keeps document order for the second pass. The XML handles point into `doc`, which must outlive
  // them.
  std::vector<std::pair<OtNode*, pugi::xml_node>> created;
  for (pugi::xml_node e : root.children()) {
    // The type test leaves out comments and other XML that is not an element.
    if (e.type() != pugi::node_element || IsDocumentElement(e.name())) continue;
    const std::string name = e.attribute("name").value();
    // Links find nodes by name, so an element without one could not be reached, and a duplicate
    // would make links ambiguous; the first one stays.
    if (name.empty() || nodes.count(name)) {
      OxMsgWarning("MaterialX: a %s element without a unique name is skipped", e.name());
      continue;
    }
    const std::string entry = EntryOf(e.name());
    if (!FindEntry(OtString(entry.c_str()))) {
      OxMsgWarning("MaterialX: unknown node type %s of %s is skipped", e.name(), name.c_str());
      continue;
    }
    OtNode* node = OxNode(universe, OtString(entry.c_str()), OtString(name.c_str()));
    if (!node) continue;
    nodes[name] = node;
    created.emplace_back(node, e);
  }
  // A second pass, because an element may link to one that stands later in the document; by now
  // every created node is in `nodes`.
  for (auto& [node, e] : created) {
    for (pugi::xml_node input : e.children("input")) {
      if (input.attribute("nodename")) ReadLink(root, node, e.name(), input, nodes);
      else if (input.attribute("value")) ReadValue(node, e.name(), input);
    }
    // Comes after the inputs, so an own attribute wins where both set the same parameter.
    ReadOwnAttributes(node, e, nodes);
  }
  for (pugi::xml_node m : root.children("surfacematerial")) {
    // Surface, volume and displacement in the order of `inputs`; a slot stays null when the
    // material has no such input or its link leads to no node.
    OtNode* roots[3] = {};
    const char* inputs[3] = {"surfaceshader", "volumeshader", "displacementshader"};
    for (pugi::xml_node input : m.children("input"))
      for (int i = 0; i < 3; ++i)
        if (std::string_view(input.attribute("name").value()) == inputs[i]) {
          LinkSource source;
          roots[i] = FindSource(root, nodes, input, source) ? source.node : nullptr;
        }
    const char* name = m.attribute("uiname") ? m.attribute("uiname").value() : m.attribute("name").value();
    // The name points into the XML document, which is gone after the return: a callback that wants
    // to keep it must copy it.
    if (callback) callback(name, roots[0], roots[1], roots[2], data);
  }
  return 0;
}

namespace {

// An unreadable file gives an empty array, the same as a document without such elements, and no
// message. The new array is handed to the caller.
OtArray* ElementNames(const char* filename, const char* tag, bool preferUiName) {
  std::vector<std::string> names;
  pugi::xml_document doc;
  if (filename && doc.load_file(filename))
    for (pugi::xml_node e : doc.child("materialx").children(tag)) {
      const pugi::xml_attribute ui = e.attribute("uiname");
      names.emplace_back(preferUiName && ui ? ui.value() : e.attribute("name").value());
    }
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(names.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < names.size(); ++i) OxArraySetStr(array, static_cast<uint32_t>(i), OtString(names[i].c_str()));
  return array;
}

}  // namespace

OtArray* OxMaterialxGetLookNames(const char* filename) { return ElementNames(filename, "look", false); }
// Prefers "uiname" as the callback of OxMaterialxReadMaterials does, so the names from both calls
// can be matched.
OtArray* OxMaterialxGetMaterialNames(const char* filename) { return ElementNames(filename, "surfacematerial", true); }
