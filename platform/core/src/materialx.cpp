// MaterialX documents over pugixml: looks of a universe, materials appended one by one, and
// the materials read back into a universe.
#include "ox/materialx.h"
#include "ox/materialx_names.h"

#include <cctype>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core_internal.h"
#include "text_format.h"

namespace {

using namespace ox;

// Turns shader networks of a universe into MaterialX elements and builds nodes from such elements
// again. Both writing entry points go through one GraphWriter per call, which flattens a network
// into sibling elements under the root and ties them together by name; the look writer then adds
// assignments of those materials to shapes. Reading runs in the opposite order of concerns: nodes
// are created first, then values and links are set, and last each surface material is reported
// through the callback. The writers and the reader agree on the attributes nodename, output,
// channels and uiname, so a change to one side needs the other.
constexpr const char* kVersion = "1.38";
constexpr int kShapeMask = 8;

// Element names are identifiers: letters, digits and '_', not starting with a digit.
std::string Identifier(std::string_view text) {
  // A run of other characters becomes one '_', and none is put at the start: "/obj/mat 1" gives
  // "obj_mat_1". Different texts can give the same result, which is why UniqueName exists.
  std::string out;
  for (char c : text) {
    const bool word = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    if (word) out += c;
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  // The result is never empty: "//" gives "n", and "2side" gives "n2side".
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out.insert(0, "n");
  return out;
}

// Null marks a type without a MaterialX counterpart here; Writable and the callers that write a
// type attribute depend on that.
const char* MtlxType(uint8_t type) {
  switch (type) {
    case OX_TYPE_BOOLEAN: return "boolean";
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_USHORT: return "integer";
    case OX_TYPE_FLOAT:
    case OX_TYPE_HALF: return "float";
    case OX_TYPE_RGB: return "color3";
    case OX_TYPE_RGBA: return "color4";
    case OX_TYPE_VECTOR: return "vector3";
    case OX_TYPE_VECTOR2: return "vector2";
    case OX_TYPE_MATRIX: return "matrix44";
    case OX_TYPE_STRING:
    case OX_TYPE_ENUM: return "string";
    case OX_TYPE_CLOSURE: return "surfaceshader";
    default: return nullptr;
  }
}

// MaterialX values separate the components of a tuple with commas.
std::string MtlxValue(const Value& value, const OtParamEntry* param) {
  // Strings go out unchanged, since the comma step below would alter any text with spaces in it.
  if (value.type == OX_TYPE_STRING) return value.str.c_str() ? value.str.c_str() : "";
  std::string text = FormatScalar(value, param);
  if (value.type == OX_TYPE_ENUM) return text;
  std::string out;
  // Each space of the scalar text becomes ", ", so "1 0 0" turns into "1, 0, 0". ReadValue undoes
  // this by turning commas back into spaces.
  for (char c : text) out += c == ' ' ? std::string(", ") : std::string(1, c);
  return out;
}

// Component 1 is 'g' for a colour and 'y' for other types; an index outside 0 to 3 falls back to
// 'x'.
char ComponentLetter(uint8_t type, int component) {
  const char* letters = type == OX_TYPE_RGB || type == OX_TYPE_RGBA ? "rgba" : "xyzw";
  return component >= 0 && component < 4 ? letters[component] : 'x';
}

// Closures have a type name but no value text, so they can only appear as links between nodes.
bool Writable(const Value& v) { return MtlxType(v.type) != nullptr && v.type != OX_TYPE_CLOSURE; }

// Writes shader graphs into a document: each node once, with a unique element name.
class GraphWriter {
 public:
  // Takes over the names already under the root, so that elements appended to a loaded document do
  // not collide with those in it.
  explicit GraphWriter(pugi::xml_node root) : root_(root) {
    for (pugi::xml_node e : root.children()) used_.insert(e.attribute("name").value());
  }

  // Reserves the name as it returns it. If "gold" is taken, the next results are "gold_1", then
  // "gold_2".
  std::string UniqueName(const std::string& wanted) {
    std::string name = Identifier(wanted);
    for (int i = 1; used_.count(name); ++i) name = Identifier(wanted) + "_" + std::to_string(i);
    used_.insert(name);
    return name;
  }

  // The element name of the node, writing it (and what it reads) on first use.
  std::string Node(const OtNode* n, const std::string& prefix, const char* type_override = nullptr) {
    if (auto it = names_.find(n); it != names_.end()) return it->second;
    const std::string base = n->name.empty() ? n->entry->name.str() : n->name.str();
    const std::string name = UniqueName(prefix.empty() ? base : prefix + "_" + base);
    // The name must be recorded before any input is followed: a network that leads back to this
    // node then finds the name above instead of recursing without end.
    names_[n] = name;
    pugi::xml_node e = root_.append_child(Identifier(n->entry->name.str()).c_str());
    e.append_attribute("name") = name.c_str();
    // The override counts only on the call that writes the element; a later call for the same node
    // returns early and leaves the type as it was.
    const char* type = type_override ? type_override : MtlxType(n->entry->output_type);
    if (type) e.append_attribute("type") = type;
    for (size_t i = 1; i < n->params.size(); ++i) {
      const ParamSlot& slot = n->params[i];
      const OtParamEntry* p = n->entry->params[i].get();
      // A parameter linked as a whole is left to the link loop below, so it does not get two
      // inputs. A link to a component, such as "color.r", does not match here, so the parameter's
      // own value is written as well.
      if (!slot.set || n->links.count(p->name.str())) continue;
      if (slot.value.type == OX_TYPE_NODE) {
        if (const auto* target = static_cast<const OtNode*>(slot.value.As<void*>())) {
          pugi::xml_node in = e.append_child("input");
          in.append_attribute("name") = p->name.c_str();
          in.append_attribute("type") = "node";
          // The recursion appends the target element to the root after this one, so a document can
          // name a node before it is defined. The reader copes by creating all nodes before it
          // connects them.
          in.append_attribute("nodename") = Node(target, prefix).c_str();
        }
        continue;
      }
      if (!Writable(slot.value)) continue;
      pugi::xml_node in = e.append_child("input");
      in.append_attribute("name") = p->name.c_str();
      in.append_attribute("type") = MtlxType(slot.value.type);
      in.append_attribute("value") = MtlxValue(slot.value, p).c_str();
    }
    for (const auto& [input, link] : n->links) {
      const OtNodeEntry* source = link.source->entry;
      uint8_t out_type = source->output_type;
      pugi::xml_node in = e.append_child("input");
      in.append_attribute("name") = input.c_str();
      // Cuts a component or index off the input name: "color.r" and "color[2]" both give "color",
      // while a plain name stays whole.
      const std::string param = input.substr(0, input.find_first_of(".["));
      const OtParamEntry* p = n->entry->FindParam(OtString(param.c_str()));
      // A link to a whole parameter has the parameter's type. For a component or element the
      // parameter's type would not fit, so the source's output type is used.
      const char* type = MtlxType(p && input == param ? p->type : out_type);
      in.append_attribute("type") = type ? type : "float";
      in.append_attribute("nodename") = Node(link.source, prefix).c_str();
      // A negative index means the node's main output, which needs no output attribute. For a
      // named output the type is switched too, because the channel letter below depends on it:
      // component 0 is 'r' of a colour but 'x' of a vector.
      if (link.output_index >= 0 && size_t(link.output_index) < source->outputs.size()) {
        in.append_attribute("output") = source->outputs[link.output_index]->name.c_str();
        out_type = source->outputs[link.output_index]->type;
      }
      if (link.component >= 0) in.append_attribute("channels") = std::string(1, ComponentLetter(out_type, link.component)).c_str();
    }
    return name;
  }

  // A material element whose inputs name the given root nodes.
  std::string Material(const std::string& wanted, const OtNode* surface, const OtNode* volume, const OtNode* displacement,
                       const std::string& prefix) {
    // The material's name is reserved before its nodes are written, so a node that wants the same
    // name is the one that gets a suffix.
    const std::string name = UniqueName(wanted);
    struct Root {
      const char* input;
      const OtNode* node;
    } roots[] = {{"surfaceshader", surface}, {"volumeshader", volume}, {"displacementshader", displacement}};
    std::vector<std::pair<const char*, std::string>> inputs;
    // The nodes are written before the material element is appended, and absent roots get no
    // input. The input name doubles as the root's type, so a surface root is typed
    // "surfaceshader".
    for (const Root& r : roots)
      if (r.node) inputs.emplace_back(r.input, Node(r.node, prefix, r.input));
    pugi::xml_node m = root_.append_child("surfacematerial");
    m.append_attribute("name") = name.c_str();
    m.append_attribute("type") = "material";
    // Element names are identifiers; the material's own name goes along for readers.
    if (name != wanted) m.append_attribute("uiname") = wanted.c_str();
    for (const auto& [input, node] : inputs) {
      pugi::xml_node in = m.append_child("input");
      in.append_attribute("name") = input;
      in.append_attribute("type") = input;
      in.append_attribute("nodename") = node.c_str();
    }
    return name;
  }

 private:
  pugi::xml_node root_;
  // Names taken under the root, both those found at the start and those given out since.
  std::set<std::string> used_;
  // Elements already written by this writer, by node. A texture shared by several materials is
  // therefore written once and named by each of them.
  std::map<const OtNode*, std::string> names_;
};

pugi::xml_node NewRoot(pugi::xml_document& doc) {
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  pugi::xml_node root = doc.append_child("materialx");
  root.append_attribute("version") = kVersion;
  return root;
}

// Splits at commas and white space and drops empty pieces, so "a, b" gives two names. The closing
// zero counts as a separator, which flushes the last name before the loop ends; null text gives an
// empty list.
std::vector<std::string> PropertyNames(const char* text) {
  std::vector<std::string> names;
  std::string current;
  for (const char* c = text ? text : ""; ; ++c) {
    if (*c == 0 || *c == ',' || std::isspace(static_cast<unsigned char>(*c))) {
      if (!current.empty()) names.push_back(current);
      current.clear();
      if (*c == 0) break;
    } else {
      current += *c;
    }
  }
  return names;
}

// The shader nodes a shape is given, in order.
std::vector<const OtNode*> ShapeShaders(const OtNode* shape) {
  std::vector<const OtNode*> shaders;
  const ParamRef ref = FindParamRef(shape, OtString("shader"));
  if (!ref.slot || !ref.slot->set) return shaders;
  const Value& v = ref.slot->value;
  if (v.type == OX_TYPE_NODE) {
    if (auto* n = static_cast<const OtNode*>(v.As<void*>())) shaders.push_back(n);
  } else if (v.type == OX_TYPE_ARRAY && v.array && v.array->type == OX_TYPE_NODE) {
    for (uint32_t i = 0; i < v.array->elements * v.array->keys; ++i)
      if (auto* n = static_cast<const OtNode*>(OxArrayGetPtr(v.array.get(), i))) shaders.push_back(n);
  }
  return shaders;
}

}  // namespace

// Returns 0 on success, 1 for missing arguments and 2 if the file cannot be saved.
int OxMaterialxWrite(const OtUniverse* universe, const char* filename, const char* look, const char* properties,
                     bool relative) {
  if (!universe || !filename || !*filename || !look || !*look) {
    OxMsgError("OxMaterialxWrite: a universe, a file name and a look name are needed");
    return 1;
  }
  pugi::xml_document doc;
  pugi::xml_node root = NewRoot(doc);
  GraphWriter graphs(root);
  const std::vector<std::string> propertyNames = PropertyNames(properties);
  struct Assignment {
    std::string material, geom;
  };
  std::vector<Assignment> assignments;
  std::vector<std::pair<const OtNode*, std::string>> shapes;
  std::map<const OtNode*, std::string> materials;
  {
    std::lock_guard lock(universe->mutex);
    for (const auto& n : universe->nodes) {
      // A shape without a name has no geom path to assign to, so it is left out.
      if (!(n->entry->type & kShapeMask) || n->name.empty()) continue;
      std::string geom = n->name.str();
      // Relative paths lose all leading slashes, "/a/b" becoming "a/b"; otherwise a slash is added
      // where there is none, "a" becoming "/a".
      if (relative) geom.erase(0, geom.find_first_not_of('/'));
      else if (geom[0] != '/') geom.insert(0, "/");
      shapes.emplace_back(n.get(), geom);
      for (const OtNode* shader : ShapeShaders(n.get())) {
        // Shapes with the same shader share one material: only the first one met writes the graph,
        // the others reuse the stored name.
        auto [it, added] = materials.try_emplace(shader);
        if (added) {
          const std::string base = shader->name.empty() ? shader->entry->name.str() : shader->name.str();
          it->second = graphs.Material(base + "_material", shader, nullptr, nullptr, std::string());
        }
        assignments.push_back({it->second, geom});
      }
    }
  }
  pugi::xml_node lookElement = root.append_child("look");
  lookElement.append_attribute("name") = Identifier(look).c_str();
  int index = 0;
  // A shape with several shaders gets one assignment for each, with the same geom and in shader
  // order.
  for (const Assignment& a : assignments) {
    pugi::xml_node assign = lookElement.append_child("materialassign");
    assign.append_attribute("name") = ("materialassign_" + std::to_string(++index)).c_str();
    assign.append_attribute("material") = a.material.c_str();
    assign.append_attribute("geom") = a.geom.c_str();
  }
  index = 0;
  for (const auto& [shape, geom] : shapes) {
    for (const std::string& property : propertyNames) {
      const ParamRef ref = FindParamRef(shape, OtString(property.c_str()));
      // Only values set on the shape are written; properties it lacks, or whose type has no value
      // text, are passed over silently.
      if (!ref.slot || !ref.slot->set || !Writable(ref.slot->value)) continue;
      pugi::xml_node assign = lookElement.append_child("propertyassign");
      assign.append_attribute("name") = ("propertyassign_" + std::to_string(++index)).c_str();
      assign.append_attribute("property") = property.c_str();
      assign.append_attribute("geom") = geom.c_str();
      assign.append_attribute("type") = MtlxType(ref.slot->value.type);
      assign.append_attribute("value") = MtlxValue(ref.slot->value, ref.entry_param).c_str();
    }
  }
  if (!doc.save_file(filename, "  ")) {
    OxMsgError("OxMaterialxWrite: cannot write %s", filename);
    return 2;
  }
  return 0;
}

// Appends one material to a file, creating the file if it cannot be opened. Returns 0 on success,
// 1 for missing arguments, 2 if saving fails and 3 if the existing file is not a MaterialX
// document.
int OxMaterialxWriteMaterial(const char* filename, const char* name, const OtNode* surface, const OtNode* volume,
                             const OtNode* displacement) {
  if (!filename || !*filename || !name || !*name) {
    OxMsgError("OxMaterialxWriteMaterial: a file name and a material name are needed");
    return 1;
  }
  pugi::xml_document doc;
  pugi::xml_node root;
  // Opening the file first tells an absent file from a malformed one. The latter ends with an
  // error, so its content is not replaced by a new document.
  if (FILE* existing = std::fopen(filename, "rb")) {
    std::fclose(existing);
    if (!doc.load_file(filename) || !(root = doc.child("materialx"))) {
      OxMsgError("OxMaterialxWriteMaterial: %s is not a MaterialX document", filename);
      return 3;
    }
  } else {
    root = NewRoot(doc);
  }
  GraphWriter graphs(root);
  // The material's name prefixes its nodes: "noise" in the material "gold" becomes "gold_noise",
  // which keeps the networks of successive calls apart.
  graphs.Material(name, surface, volume, displacement, Identifier(name));
  if (!doc.save_file(filename, "  ")) {
    OxMsgError("OxMaterialxWriteMaterial: cannot write %s", filename);
    return 2;
  }
  return 0;
}

namespace {

// Reads one value input into the node through the scene files' value syntax.
void ReadValue(OtNode* node, const pugi::xml_node& input) {
  const std::string name = input.attribute("name").value();
  const ParamRef ref = FindParamRef(node, OtString(name.c_str()));
  if (name.empty() || !ref.slot) {
    OxMsgWarning("MaterialX: %s has no parameter \"%s\"", node->entry->name.c_str(), name.c_str());
    return;
  }
  std::string value = input.attribute("value").value();
  if (ref.type == OX_TYPE_STRING) value = Quote(value);
  else
    for (char& c : value)
      if (c == ',') c = ' ';
  const std::string attributes = name + " " + value;
  // Arrays, nodes and pointers are refused before the parser sees them. A failure gives a warning
  // only, and reading goes on with the next input.
  if (ref.type == OX_TYPE_ARRAY || ref.type == OX_TYPE_NODE || ref.type == OX_TYPE_POINTER ||
      !OxNodeSetAttributes(node, attributes.c_str()))
    OxMsgWarning("MaterialX: the value of %s.%s cannot be read", node->name.c_str(), name.c_str());
}

void ReadLink(OtNode* node, const pugi::xml_node& input, const std::map<std::string, OtNode*>& nodes) {
  const std::string name = input.attribute("name").value();
  auto it = nodes.find(input.attribute("nodename").value());
  if (it == nodes.end() || name.empty()) {
    OxMsgWarning("MaterialX: %s.%s links to an unknown node", node->name.c_str(), name.c_str());
    return;
  }
  const ParamRef ref = FindParamRef(node, OtString(name.c_str()));
  // Node parameters hold a pointer to the other node, not a link to its output, so they are set
  // directly.
  if (ref.slot && ref.type == OX_TYPE_NODE) {
    OxNodeSetPtr(node, OtString(name.c_str()), it->second);
    return;
  }
  std::string output = input.attribute("output").value();
  const std::string channels = input.attribute("channels").value();
  // Builds the output name from both attributes: "P" with "x" gives "P.x", channels alone give
  // "x", and neither gives an empty name.
  if (!channels.empty()) output += (output.empty() ? "" : ".") + channels;
  if (!OxNodeLinkOutput(it->second, OtString(output.c_str()), node, OtString(name.c_str())))
    OxMsgWarning("MaterialX: %s.%s cannot be linked", node->name.c_str(), name.c_str());
}

// Root elements that are not shader nodes; the reader passes over them without the warning for
// unknown types. The content of a nodegraph is not read.
bool IsDocumentElement(std::string_view tag) {
  return tag == "surfacematerial" || tag == "volumematerial" || tag == "look" || tag == "materialassign" ||
         tag == "propertyset" || tag == "collection" || tag == "nodegraph";
}

}  // namespace

// Returns 0 on success, 1 if the file cannot be loaded and 3 if it has no materialx root; both
// failures come before any node is created. Problems with single elements only give warnings, and
// the nodes made so far stay in the universe.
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
  std::vector<std::pair<OtNode*, pugi::xml_node>> created;
  for (pugi::xml_node e : root.children()) {
    if (e.type() != pugi::node_element || IsDocumentElement(e.name())) continue;
    const std::string name = e.attribute("name").value();
    // Links refer to nodes by name, so an element without a name cannot be a target, and of two
    // with the same name the first is kept.
    if (name.empty() || nodes.count(name)) {
      OxMsgWarning("MaterialX: a %s element without a unique name is skipped", e.name());
      continue;
    }
    if (!FindEntry(OtString(e.name()))) {
      OxMsgWarning("MaterialX: unknown node type %s of %s is skipped", e.name(), name.c_str());
      continue;
    }
    OtNode* node = OxNode(universe, OtString(e.name()), OtString(name.c_str()));
    if (!node) continue;
    nodes[name] = node;
    created.emplace_back(node, e);
  }
  // Inputs wait until all nodes exist, since an element may name one that comes later in the
  // document. If an input has both a nodename and a value, the link is taken.
  for (auto& [node, e] : created)
    for (pugi::xml_node input : e.children("input")) {
      if (input.attribute("nodename")) ReadLink(node, input, nodes);
      else if (input.attribute("value")) ReadValue(node, input);
    }
  for (pugi::xml_node m : root.children("surfacematerial")) {
    OtNode* roots[3] = {};
    const char* inputs[3] = {"surfaceshader", "volumeshader", "displacementshader"};
    for (pugi::xml_node input : m.children("input"))
      for (int i = 0; i < 3; ++i)
        if (std::string_view(input.attribute("name").value()) == inputs[i]) {
          auto it = nodes.find(input.attribute("nodename").value());
          // A root that was skipped or never defined reaches the callback as null.
          roots[i] = it == nodes.end() ? nullptr : it->second;
        }
    // The writer stores the wanted name in uiname when the element name had to differ, so that one
    // is preferred. The pointer refers into the local document and is valid only during the
    // callback.
    const char* name = m.attribute("uiname") ? m.attribute("uiname").value() : m.attribute("name").value();
    if (callback) callback(name, roots[0], roots[1], roots[2], data);
  }
  return 0;
}

namespace {

// A file that cannot be loaded gives an array of length zero, the same as a document without such
// elements.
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
OtArray* OxMaterialxGetMaterialNames(const char* filename) { return ElementNames(filename, "surfacematerial", true); }
