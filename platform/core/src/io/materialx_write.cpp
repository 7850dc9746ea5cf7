// MaterialX documents written over pugixml: looks of a universe and materials appended one by
// one. Nodes with a standard counterpart are written as standard nodes (the surface, images,
// two-layer blends as mixes) with links adapted to the types their inputs take; the renderer's
// other nodes are declared by nodedefs of the document, so that MaterialX programs validate
// what they cannot generate. The reader is materialx_read.cpp.
#include "ox/materialx.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/core_internal.h"
#include "base/layer_entries.h"
#include "materialx_standard.h"
#include "scene_text.h"
#include "base/text_format.h"

namespace {

using namespace ox;

// Goes into new documents only; a document that is extended keeps the version it has.
constexpr const char* kVersion = "1.38";

// Element names are identifiers: letters, digits and '_', not starting with a digit.
std::string Identifier(std::string_view text) {
  // A run of other characters becomes one '_', and none is put at the start: "/world/red mat"
  // gives "world_red_mat", "3d" gives "n3d" and "//" gives "n". Different texts can end up equal,
  // which UniqueName sorts out for elements.
  std::string out;
  for (char c : text) {
    // The cast is needed because the character functions are undefined for negative char values,
    // which bytes beyond ASCII may be.
    const bool word = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    if (word) out += c;
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out.insert(0, "n");
  return out;
}

// Any type not listed counts as one component, "string" and "multioutput" included.
int Components(std::string_view mtlxType) {
  if (mtlxType == "vector2") return 2;
  if (mtlxType == "color3" || mtlxType == "vector3") return 3;
  if (mtlxType == "color4" || mtlxType == "vector4") return 4;
  if (mtlxType == "matrix44") return 16;
  return 1;
}

// A value as MaterialX writes it in the given type: components separated by commas, a colour
// given or losing its alpha (1) where the type asks.
std::string MtlxValue(const Value& value, const OtParamEntry* param, std::string_view mtlxType) {
  // Strings and enum names leave before the split below, which would cut them at their spaces and
  // put commas between the words.
  if (value.type == OX_TYPE_STRING) return value.str.c_str() ? value.str.c_str() : "";
  std::string text = FormatScalar(value, param);
  if (value.type == OX_TYPE_ENUM) return text;
  std::istringstream in(text);
  std::vector<std::string> parts;
  for (std::string part; in >> part;) parts.push_back(part);
  // Missing components are filled up and surplus ones dropped. "0.2 0.4 0.6" asked for as color4
  // becomes "0.2, 0.4, 0.6, 1"; a colour with alpha asked for as color3 loses its fourth part.
  const size_t wanted = size_t(Components(mtlxType));
  while (parts.size() < wanted) parts.push_back(parts.size() == 3 ? "1" : "0");
  parts.resize(wanted);
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// A closure has a MaterialX type but no value that could be written as text; only a link can
// supply it.
bool Writable(const Value& v) {
  const char* type = MtlxType(v.type);
  return type && v.type != OX_TYPE_CLOSURE;
}

bool IsNodeValue(const Value& v) { return v.type == OX_TYPE_NODE; }

// The writable value text of a parameter for an own attribute (scene-file syntax).
bool AttributeText(const Value& value, const OtParamEntry* param, std::string& text) {
  // On false the text is left as it was and the caller writes nothing.
  if (value.type == OX_TYPE_POINTER || value.type == OX_TYPE_CLOSURE || value.type == OX_TYPE_NONE) return false;
  if (value.type == OX_TYPE_ARRAY && (!value.array || value.array->type == OX_TYPE_NODE || value.array->type == OX_TYPE_POINTER ||
                                      value.array->type == OX_TYPE_ARRAY))
    return false;
  text = value.type == OX_TYPE_ARRAY ? ArrayText(value.array.get(), [](const void*) { return std::string("null"); })
                                     : FormatScalar(value, param);
  return true;
}

// Connect puts a "convert" only between two of these types, and Plan gives an image or a mix only
// one of them.
const std::set<std::string> kFlexibleTypes = {"float", "color3", "color4", "vector2", "vector3", "vector4"};

enum class Kind { Surface, Image, Mix, Own };

// A "layer_rgba" that only blends its second layer over its first by a factor is a mix.
bool IsPlainBlend(const OtNode* n) {
  // A link counts as use just as a set value does.
  auto set = [&](const std::string& name) {
    const ParamRef ref = FindParamRef(n, OtString(name.c_str()));
    return (ref.slot && ref.slot->set) || n->links.count(name);
  };
  // An unset parameter matches whatever is expected, without a look at the entry's default. The
  // test therefore relies on those defaults being the ones of a plain blend.
  auto valueIs = [&](const std::string& name, float expected) {
    const ParamRef ref = FindParamRef(n, OtString(name.c_str()));
    if (!ref.slot || !ref.slot->set) return true;
    const Value& v = ref.slot->value;
    if (v.type == OX_TYPE_BOOLEAN) return v.As<bool>() == (expected != 0);
    if (v.type == OX_TYPE_INT) return v.As<int>() == int(expected);
    if (v.type == OX_TYPE_FLOAT) return v.As<float>() == expected;
    return false;
  };
  // A mix has one background and one foreground, so anything given for a third or later layer
  // rules it out.
  for (int layer = 3; layer <= kLayerEntryLayers; ++layer)
    for (const char* p : {"enable", "input", "mix", "operation", "alpha_operation"})
      if (set(p + std::to_string(layer))) return false;
  // The layers' alpha operations stay with the renderer's own attributes: a mix blends alpha
  // as the first operation does, and a colour without alpha has none to blend.
  return valueIs("enable1", 1) && valueIs("enable2", 1) && valueIs("mix1", 1) && valueIs("operation1", 0) &&
         valueIs("operation2", 0) && !n->links.count("mix1") && !n->links.count("operation2");
}

// Worked out anew on each call. For a "layer_rgba" the answer depends on its values and links, so
// these must not change between Plan and Node, or the planned type and the written element would
// disagree.
Kind KindOf(const OtNode* n) {
  const std::string_view entry = n->entry->name.c_str();
  if (entry == "standard_surface") return Kind::Surface;
  if (entry == "image") return Kind::Image;
  if (entry == "layer_rgba" && IsPlainBlend(n)) return Kind::Mix;
  return Kind::Own;
}

// The standard input of a mix that a "layer_rgba" parameter becomes.
const char* MixInput(std::string_view param) {
  // Null means that the mix has no place for the parameter: a value then becomes an own attribute
  // and a link is dropped with a warning.
  if (param == "input1") return "bg";
  if (param == "input2") return "fg";
  if (param == "mix2") return "mix";
  return nullptr;
}

// Writes shader graphs into a document: each node once, with a unique element name.
class GraphWriter {
 public:
  // Names already in the document are reserved, so that appending a material cannot clash with
  // them. The nodes found there are not reused: names_ starts empty, and each writer writes its
  // own graph nodes.
  explicit GraphWriter(pugi::xml_node root) : root_(root) {
    for (pugi::xml_node e : root.children()) {
      used_.insert(e.attribute("name").value());
      if (std::string_view(e.name()) == "nodedef") nodedefs_.insert(e.attribute("name").value());
    }
  }

  // Asking for "red" three times gives "red", "red_1" and "red_2". The name is reserved at once,
  // so nodes written before the caller adds its element cannot take it.
  std::string UniqueName(const std::string& wanted) {
    std::string name = Identifier(wanted);
    for (int i = 1; used_.count(name); ++i) name = Identifier(wanted) + "_" + std::to_string(i);
    used_.insert(name);
    return name;
  }

  // A material element whose inputs name the given root nodes.
  std::string Material(const std::string& wanted, const OtNode* surface, const OtNode* volume, const OtNode* displacement,
                       const std::string& prefix) {
    // Taken before any shader node is written, so the material has first claim on the plain name.
    const std::string name = UniqueName(wanted);
    std::vector<std::pair<const char*, std::string>> inputs;
    if (surface) {
      // Plan has to run before Node, because Node fixes a node's output type when it first writes
      // it.
      Plan(surface, "surfaceshader");
      inputs.emplace_back("surfaceshader", Node(surface, prefix).name);
    }
    if (volume) {
      Plan(volume, "volumeshader");
      inputs.emplace_back("volumeshader", Node(volume, prefix).name);
    }
    if (displacement) inputs.emplace_back("displacementshader", Displacement(displacement, prefix));
    // Appended only now, so the material stands after the elements its inputs name.
    pugi::xml_node m = root_.append_child("surfacematerial");
    m.append_attribute("name") = name.c_str();
    m.append_attribute("type") = "material";
    // Element names are identifiers; the material's own name goes along for readers.
    if (name != wanted) m.append_attribute("uiname") = wanted.c_str();
    // The input name serves as its type as well: a "surfaceshader" input has the type
    // "surfaceshader", and likewise for the other two.
    for (const auto& [input, node] : inputs) {
      pugi::xml_node in = m.append_child("input");
      in.append_attribute("name") = input;
      in.append_attribute("type") = input;
      in.append_attribute("nodename") = node.c_str();
    }
    return name;
  }

 private:
  struct Element {
    std::string name, type;
  };

  // The MaterialX type a node's input takes, from the node's parameter (or the mix's type).
  std::string InputType(const OtNode* n, Kind kind, const std::string& input) {
    // Both layers of a mix take the type the mix puts out, which Plan must have set; the blend
    // factor is a single float.
    if (kind == Kind::Mix) return input == "mix2" ? "float" : planned_[n];
    // A '.' or '[' marks a part of a parameter rather than a whole one, and FindParam is not asked
    // for it.
    if (input.find_first_of(".[") != std::string::npos) return "float";
    const OtParamEntry* p = n->entry->FindParam(OtString(input.c_str()));
    const char* type = p ? MtlxType(p->type) : nullptr;
    return type ? type : "float";
  }

  std::string OutputType(const OtNode* n, Kind kind) {
    // Falls through for nodes that Plan left with an empty type and for nodes it never reached.
    // The latter are those named only by node-valued parameters, since Plan follows links alone.
    if (auto it = planned_.find(n); it != planned_.end() && !it->second.empty()) return it->second;
    if (kind == Kind::Surface) return "surfaceshader";
    if (kind == Kind::Image || kind == Kind::Mix) return "color4";
    // "multioutput" describes the element as a whole; Connect looks up the type of the single
    // output that a link reads.
    if (n->entry->outputs.size() > 1) return "multioutput";
    const char* type = MtlxType(n->entry->output_type);
    return type ? type : "float";
  }

  // Decides the output types of the graph's nodes not yet written: an image or a mix gives
  // the type every input it feeds takes, else the renderer's colour with alpha.
  void Plan(const OtNode* root, const std::string& rootType) {
    // The walk uses its own stack. Each node is pushed a second time with done set, and comes off
    // again once its sources are in the order. A surface reading a mix that reads an image gives
    // image, mix, surface.
    std::vector<const OtNode*> order;
    std::set<const OtNode*> seen;
    std::vector<std::pair<const OtNode*, bool>> stack{{root, false}};
    while (!stack.empty()) {
      auto [n, done] = stack.back();
      stack.pop_back();
      if (done) {
        order.push_back(n);
        continue;
      }
      // A node reached along several links is expanded once, which also ends the walk on a loop of
      // links.
      if (!seen.insert(n).second) continue;
      stack.push_back({n, true});
      for (const auto& [input, link] : n->links) stack.push_back({link.source, false});
    }
    std::map<const OtNode*, std::set<std::string>> wants;
    wants[root].insert(rootType);
    // Going backwards visits readers before their sources, so in a graph without loops all wishes
    // for a node are collected by the time its type is chosen.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const OtNode* n = *it;
      const Kind kind = KindOf(n);
      // A node written for an earlier material keeps its type, because its element and the links
      // to it already exist. Its inputs still pass their wishes on below.
      if (!names_.count(n)) {
        std::string type;
        const std::set<std::string>& wanted = wants[n];
        // An image feeding only "base_color" becomes color3. If it also feeds a float input, the
        // two wishes differ, so it becomes color4 and Connect adapts each link. A wish outside the
        // flexible types, as for an image used directly as the surface, gives color4 too.
        if (kind == Kind::Image || kind == Kind::Mix)
          type = wanted.size() == 1 && kFlexibleTypes.count(*wanted.begin()) ? *wanted.begin() : "color4";
        else if (n == root)
          type = rootType;
        // An empty type marks a node whose output does not depend on its readers; OutputType then
        // derives it from the entry.
        planned_[n] = type;
      }
      for (const auto& [input, link] : n->links) {
        // A link to component 3 asks for color4, since the source must have an alpha to extract.
        // The lower components ask for nothing, so an image read only through them stays color4.
        const std::string want = link.component >= 0 ? (link.component == 3 ? "color4" : "") : InputType(n, kind, input);
        if (!want.empty()) wants[link.source].insert(want);
      }
    }
  }

  // An adapting node between a source and an input: "extract" of one component or "convert"
  // to another type; one per source, output and purpose.
  std::string Adapter(const char* category, const std::string& source, const std::string& output, const std::string& from,
                      const std::string& to, int index) {
    // The source type is not part of the key because source and output already determine it. Two
    // inputs reading the same component of one node share a single "extract".
    const std::string key = std::string(category) + '|' + source + '|' + output + '|' + to + '|' + std::to_string(index);
    if (auto it = adapters_.find(key); it != adapters_.end()) return it->second;
    // Component 0 of "wood" is read through "wood_c0", and its conversion to color3 through
    // "wood_color3". Adapters of different outputs may ask for the same name and are then
    // numbered.
    const std::string name = UniqueName(source + "_" + (index >= 0 ? "c" + std::to_string(index) : to));
    pugi::xml_node e = root_.append_child(category);
    e.append_attribute("name") = name.c_str();
    e.append_attribute("type") = to.c_str();
    pugi::xml_node in = e.append_child("input");
    in.append_attribute("name") = "in";
    in.append_attribute("type") = from.c_str();
    in.append_attribute("nodename") = source.c_str();
    if (!output.empty()) in.append_attribute("output") = output.c_str();
    // Only "extract" has an index; "convert" is called with -1.
    if (index >= 0) {
      pugi::xml_node i = e.append_child("input");
      i.append_attribute("name") = "index";
      i.append_attribute("type") = "integer";
      i.append_attribute("value") = index;
    }
    return adapters_[key] = name;
  }

  // Connects an input of the given type to a link's source, through an extract for one
  // component and a convert where the types differ.
  void Connect(pugi::xml_node in, const std::string& type, const Link& link, const std::string& prefix) {
    // This may append the source and all it reads to the document. The handle of the input stays
    // valid, as pugixml does not move nodes when others are added.
    const Element source = Node(link.source, prefix);
    std::string node = source.name, output, sourceType = source.type;
    const OtNodeEntry* entry = link.source->entry;
    // The type must come from the chosen output here, since the element itself says "multioutput".
    // An index of -1 or one out of range reads the element as a whole.
    if (link.output_index >= 0 && size_t(link.output_index) < entry->outputs.size()) {
      output = entry->outputs[link.output_index]->name.str();
      const char* t = MtlxType(entry->outputs[link.output_index]->type);
      sourceType = t ? t : "float";
    }
    // For a source with one component the index is ignored and the value itself is linked.
    if (link.component >= 0 && Components(sourceType) > 1) {
      // Happens when the source has too few components, such as alpha wanted from a color3 image
      // written for an earlier material. It is converted to color4 first, then component 3 is
      // extracted.
      if (Components(sourceType) <= link.component) {
        node = Adapter("convert", node, output, sourceType, "color4", -1);
        // From here on the link reads the adapter, which has one unnamed output; the old output
        // name would refer to nothing on it.
        output.clear();
        sourceType = "color4";
      }
      node = Adapter("extract", node, output, sourceType, "float", link.component);
      output.clear();
      sourceType = "float";
    }
    // A color4 image read by a color3 input gets its "convert" here, and so does a component
    // extracted as float for a colour input.
    if (sourceType != type && kFlexibleTypes.count(sourceType) && kFlexibleTypes.count(type)) {
      node = Adapter("convert", node, output, sourceType, type, -1);
      output.clear();
    }
    in.append_attribute("nodename") = node.c_str();
    if (!output.empty()) in.append_attribute("output") = output.c_str();
  }

  void ValueInput(pugi::xml_node e, const char* name, const std::string& type, const std::string& value) {
    pugi::xml_node in = e.append_child("input");
    in.append_attribute("name") = name;
    in.append_attribute("type") = type.c_str();
    in.append_attribute("value") = value.c_str();
  }

  void OwnAttribute(pugi::xml_node e, const std::string& param, const Value& value, const OtParamEntry* p,
                    const std::string& prefix) {
    std::string text;
    // A node reference is stored as the element name of its target, so the target is written first
    // if need be. A null reference leaves no attribute.
    if (IsNodeValue(value)) {
      const auto* target = static_cast<const OtNode*>(value.As<void*>());
      if (!target) return;
      text = Node(target, prefix).name;
    } else if (!AttributeText(value, p, text)) {
      return;
    }
    // The value of "sscale", for instance, goes into the attribute "ostrel_sscale".
    e.append_attribute((std::string(kOwnAttributePrefix) + param).c_str()) = text.c_str();
  }

  // The image's standard inputs; what none carries becomes own attributes.
  void ImageInputs(pugi::xml_node e, const OtNode* n, const std::string& type, const std::string& prefix) {
    // Null covers both an unknown and an unset parameter, so defaults are never written as if the
    // scene had given them.
    auto slot = [&](const char* name) -> const ParamSlot* {
      const ParamRef ref = FindParamRef(n, OtString(name));
      return ref.slot && ref.slot->set ? ref.slot : nullptr;
    };
    // Holds the parameters that need no own attribute. The loop at the end writes all other set
    // ones, which is how scales, offsets and the missing-texture colour are kept exactly.
    std::set<std::string> carried;
    if (const ParamSlot* file = slot("filename")) {
      pugi::xml_node in = e.append_child("input");
      in.append_attribute("name") = "file";
      in.append_attribute("type") = "filename";
      in.append_attribute("value") = file->value.str.c_str();
      carried.insert("filename");
      // "auto" and an empty name add no "colorspace", yet the parameter still counts as carried.
      // Without a file name there is no input to hold the space, and it becomes an own attribute.
      const ParamSlot* space = slot("color_space");
      if (space && space->value.str.str() != "auto" && !space->value.str.empty())
        in.append_attribute("colorspace") = MtlxColourSpace(space->value.str.c_str()).c_str();
      if (space) carried.insert("color_space");
    }
    // One set value is enough for a placement; the unset ones enter it as scale 1 and offset 0.
    if (slot("sscale") || slot("tscale") || slot("soffset") || slot("toffset")) {
      // The renderer reads (s * scale + offset); a placement divides by its scale and subtracts
      // its offset. The exact values go along as own attributes too.
      auto inverse = [&](const char* name) {
        // With sscale 2 and soffset 0.25 the placement gets scale 0.5 and offset -0.25 in the
        // first component. A scale of 0 is written as 0, which avoids dividing by it.
        const ParamSlot* s = slot(name);
        const float v = s ? s->value.As<float>() : 1.0f;
        return FormatFloat(v == 0 ? 0.0f : 1.0f / v);
      };
      auto negated = [&](const char* name) {
        const ParamSlot* s = slot(name);
        return FormatFloat(s ? -s->value.As<float>() : 0.0f);
      };
      // The placement is an element beside the image, not inside it, and is linked by name; the
      // image "wood" gets "wood_placement".
      const std::string placement = UniqueName(e.attribute("name").value() + std::string("_placement"));
      pugi::xml_node place = root_.append_child("place2d");
      place.append_attribute("name") = placement.c_str();
      place.append_attribute("type") = "vector2";
      ValueInput(place, "scale", "vector2", inverse("sscale") + ", " + inverse("tscale"));
      ValueInput(place, "offset", "vector2", negated("soffset") + ", " + negated("toffset"));
      pugi::xml_node in = e.append_child("input");
      in.append_attribute("name") = "texcoord";
      in.append_attribute("type") = "vector2";
      in.append_attribute("nodename") = placement.c_str();
    }
    // The mode is looked up by its text, so the value is formatted first. Only a mode that has a
    // MaterialX name is marked as carried.
    for (const auto& [param, input] : {std::pair{"swrap", "uaddressmode"}, std::pair{"twrap", "vaddressmode"}}) {
      const ParamRef ref = FindParamRef(n, OtString(param));
      if (!ref.slot || !ref.slot->set) continue;
      const std::string mode = MtlxAddressMode(FormatScalar(ref.slot->value, ref.entry_param));
      if (mode.empty()) continue;
      ValueInput(e, input, "string", mode);
      carried.insert(param);
    }
    if (const ParamSlot* missing = slot("missing_texture_color"))  // the exact colour goes along too
      ValueInput(e, "default", type, MtlxValue(missing->value, nullptr, type));
    // The slots of a node and the parameters of its entry line up by index. Slot 0 is left out, as
    // in the other parameter loops of this class.
    for (size_t i = 1; i < n->params.size(); ++i) {
      const OtParamEntry* p = n->entry->params[i].get();
      if (n->params[i].set && !carried.count(p->name.str())) OwnAttribute(e, p->name.str(), n->params[i].value, p, prefix);
    }
  }

  // Declares an own node's entry once per output type: an input per parameter MaterialX can
  // type, with the entry's default.
  void NodeDef(const OtNode* n, const std::string& category, const std::string& type) {
    // The output type is part of the name, so an entry used with two output types gets two
    // declarations. A category "ostrel_noise" giving color3 is declared as
    // "ND_ostrel_noise_color3".
    const std::string name = "ND_" + category + "_" + type;
    // Covers declarations made by this writer as well as those read from an existing document.
    if (!nodedefs_.insert(name).second) return;
    used_.insert(name);
    // Put at the front, so that declarations stand before the nodes that use them.
    pugi::xml_node def = root_.prepend_child("nodedef");
    def.append_attribute("name") = name.c_str();
    def.append_attribute("node") = category.c_str();
    def.append_attribute("nodegroup") = "ostrel";
    for (size_t i = 1; i < n->entry->params.size(); ++i) {
      const OtParamEntry* p = n->entry->params[i].get();
      // A node reference is declared as a string, matching the element name that Node writes as
      // its value.
      const char* t = p->type == OX_TYPE_NODE ? "string" : MtlxType(p->type);
      // A parameter without a MaterialX type, such as an array, is missing from the declaration;
      // its value travels as an own attribute of the node.
      if (!t) continue;
      pugi::xml_node in = def.append_child("input");
      in.append_attribute("name") = p->name.c_str();
      in.append_attribute("type") = t;
      // Node references and closures have no default that could be written as text.
      if (p->type != OX_TYPE_NODE && p->type != OX_TYPE_CLOSURE)
        in.append_attribute("value") = MtlxValue(p->default_value, p, t).c_str();
    }
    // The outputs keep the entry's names, which Connect writes into its "output" attribute. A
    // single output is called "out" and links do not name it.
    if (type == "multioutput") {
      for (const auto& output : n->entry->outputs) {
        pugi::xml_node out = def.append_child("output");
        out.append_attribute("name") = output->name.c_str();
        const char* t = MtlxType(output->type);
        out.append_attribute("type") = t ? t : "float";
      }
    } else {
      pugi::xml_node out = def.append_child("output");
      out.append_attribute("name") = "out";
      out.append_attribute("type") = type.c_str();
    }
  }

  // The element of the node, writing it (and what it reads) on first use.
  Element Node(const OtNode* n, const std::string& prefix) {
    // A node shared by several inputs or materials is written once; later readers get the recorded
    // name and type.
    if (auto it = names_.find(n); it != names_.end()) return it->second;
    const Kind kind = KindOf(n);
    const std::string base = n->name.empty() ? n->entry->name.str() : n->name.str();
    // With the prefix "car" a node "paint" becomes "car_paint". A node without a name goes by its
    // entry's name.
    const std::string name = UniqueName(prefix.empty() ? base : prefix + "_" + base);
    const std::string type = OutputType(n, kind);
    // Recorded before any input is written. A link or node reference leading back here then finds
    // the record instead of recursing without end.
    names_[n] = {name, type};
    std::string category = kind == Kind::Surface ? "standard_surface"
                           : kind == Kind::Image ? "image"
                           : kind == Kind::Mix   ? "mix"
                                                 : std::string(kOwnCategoryPrefix) + Identifier(n->entry->name.str());
    // The element is added before its inputs are followed, so sources written on the way stand
    // after it in the document.
    pugi::xml_node e = root_.append_child(category.c_str());
    e.append_attribute("name") = name.c_str();
    e.append_attribute("type") = type.c_str();
    if (kind == Kind::Own) NodeDef(n, category, type);
    if (kind == Kind::Image) ImageInputs(e, n, type, prefix);
    // Images are left out because ImageInputs has already handled all their parameters.
    for (size_t i = 1; kind != Kind::Image && i < n->params.size(); ++i) {
      const ParamSlot& slot = n->params[i];
      const OtParamEntry* p = n->entry->params[i].get();
      // Unset parameters are not written; for own nodes the nodedef states the defaults.
      if (!slot.set) continue;
      const std::string param = p->name.str();
      if (n->links.count(param)) {  // a value under a link: the renderer keeps it, MaterialX has no place for it
        OwnAttribute(e, param, slot.value, p, prefix);
        continue;
      }
      // The value is brought to the planned type: in a color3 mix, an "input1" of "0.1 0.2 0.3 1"
      // is written as "0.1, 0.2, 0.3". "mix2" is always written as float.
      if (kind == Kind::Mix && MixInput(param)) {
        ValueInput(e, MixInput(param), InputType(n, kind, param), MtlxValue(slot.value, p, InputType(n, kind, param)));
      } else if ((kind == Kind::Surface && IsStandardSurfaceInput(param) && Writable(slot.value)) ||
                 (kind == Kind::Own && Writable(slot.value))) {
        // The type comes from the stored value, not from the parameter, so type and text agree
        // with each other.
        ValueInput(e, param.c_str(), MtlxType(slot.value.type), MtlxValue(slot.value, p, MtlxType(slot.value.type)));
      } else if (kind == Kind::Own && IsNodeValue(slot.value)) {
        // The reference becomes a string input holding the target's element name, and the target
        // is written if it has not been yet. A null reference gives no input.
        if (const auto* target = static_cast<const OtNode*>(slot.value.As<void*>()))
          ValueInput(e, param.c_str(), "string", Node(target, prefix).name);
      } else {
        // Takes what is left, such as the enable flags of a mix, surface parameters that MaterialX
        // lacks, and arrays.
        OwnAttribute(e, param, slot.value, p, prefix);
      }
    }
    // Links follow the values, so an input with both has its value kept as an own attribute and
    // its one "input" element made here.
    for (const auto& [input, link] : n->links) {
      std::string name = input;
      if (kind == Kind::Mix) name = MixInput(input) ? MixInput(input) : "";
      else if (kind == Kind::Surface && !IsStandardSurfaceInput(input)) name.clear();
      else if (kind == Kind::Image || input.find_first_of(".[") != std::string::npos) name.clear();
      // The source of a dropped link is not written either, unless something else reads it.
      if (name.empty()) {
        OxMsgWarning("MaterialX: the link to %s.%s has no MaterialX input and is not written", base.c_str(), input.c_str());
        continue;
      }
      // Asked with the renderer's parameter name, since InputType knows the blend factor as "mix2"
      // and not as "mix".
      const std::string type = InputType(n, kind, input);
      pugi::xml_node in = e.append_child("input");
      in.append_attribute("name") = name.c_str();
      in.append_attribute("type") = type.c_str();
      Connect(in, type, link, prefix);
    }
    return names_[n];
  }

  // A displacement shader reading the node's height (or vector) as its displacement.
  std::string Displacement(const OtNode* n, const std::string& prefix) {
    // Only a vector output displaces along a vector; any other is read as a float height, with a
    // "convert" where its type is flexible.
    const std::string type = n->entry->output_type == OX_TYPE_VECTOR ? "vector3" : "float";
    // Plans for itself, so Material does not need to. It must come before Connect, which writes
    // the node.
    Plan(n, type);
    const std::string name = UniqueName((prefix.empty() ? std::string() : prefix + "_") + "displacement");
    pugi::xml_node e = root_.append_child("displacement");
    e.append_attribute("name") = name.c_str();
    e.append_attribute("type") = "displacementshader";
    pugi::xml_node in = e.append_child("input");
    in.append_attribute("name") = "displacement";
    in.append_attribute("type") = type.c_str();
    // The link stands for the whole node: no chosen output and no component. The cast only meets
    // the pointer type of Link; Connect does not change the node.
    Connect(in, type, Link{const_cast<OtNode*>(n), -1, -1}, prefix);
    return name;
  }

  pugi::xml_node root_;
  // Names found at the top level of the document or given out since. Every new top-level element
  // of a graph must take its name from UniqueName.
  std::set<std::string> used_;
  std::set<std::string> nodedefs_;
  // The nodes written so far, with the name and type of their elements. An entry is final, since
  // other elements may already refer to it.
  std::map<const OtNode*, Element> names_;
  // Types chosen by Plan, kept across materials; an empty string means that the entry decides.
  std::map<const OtNode*, std::string> planned_;
  // From the key built in Adapter to the element name of the adapting node.
  std::map<std::string, std::string> adapters_;
};

// The returned handle points into the document, which has to outlive it.
pugi::xml_node NewRoot(pugi::xml_document& doc) {
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  pugi::xml_node root = doc.append_child("materialx");
  root.append_attribute("version") = kVersion;
  return root;
}

// Splits at commas and white space and skips empty pieces: "matte, opaque  id" gives three names.
// Null gives none.
std::vector<std::string> PropertyNames(const char* text) {
  std::vector<std::string> names;
  std::string current;
  for (const char* c = text ? text : ""; ; ++c) {
    // The end of the text counts as a separator, so the last name is stored before the loop stops.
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

}  // namespace

// Returns 0 on success, 1 for missing arguments and 2 if the file cannot be saved. It builds a new
// document each time, so a file of that name is replaced and not extended.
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
      // A shape is addressed by its name in "geom", so one without a name cannot be assigned
      // anything.
      if (!(n->entry->type & OX_NODE_SHAPE) || n->name.empty()) continue;
      std::string geom = n->name.str();
      // "/world/ball" becomes "world/ball" when relative paths are asked for; otherwise "ball"
      // becomes "/ball".
      if (relative) geom.erase(0, geom.find_first_not_of('/'));
      else if (geom[0] != '/') geom.insert(0, "/");
      shapes.emplace_back(n.get(), geom);
      for (const OtNode* shader : ShapeShaders(n.get())) {
        // Shapes sharing a shader share one material. The material is written when the shader is
        // first met, and later shapes only add an assignment.
        auto [it, added] = materials.try_emplace(shader);
        if (added) {
          const std::string base = shader->name.empty() ? shader->entry->name.str() : shader->name.str();
          // Looks write the surface shader alone, without volume or displacement. No prefix is
          // used, as a single writer keeps the names of the whole document apart.
          it->second = graphs.Material(base + "_material", shader, nullptr, nullptr, std::string());
        }
        assignments.push_back({it->second, geom});
      }
    }
  }
  // Added after the materials, so everything the assignments name already stands before it.
  pugi::xml_node lookElement = root.append_child("look");
  lookElement.append_attribute("name") = Identifier(look).c_str();
  int index = 0;
  for (const Assignment& a : assignments) {
    pugi::xml_node assign = lookElement.append_child("materialassign");
    assign.append_attribute("name") = ("materialassign_" + std::to_string(++index)).c_str();
    assign.append_attribute("material") = a.material.c_str();
    assign.append_attribute("geom") = a.geom.c_str();
  }
  // Property assignments are numbered from 1 on their own, across all shapes.
  index = 0;
  for (const auto& [shape, geom] : shapes) {
    for (const std::string& property : propertyNames) {
      const ParamRef ref = FindParamRef(shape, OtString(property.c_str()));
      // Skips names the shape does not have, values left at their default and types that MaterialX
      // cannot hold, all without a message.
      if (!ref.slot || !ref.slot->set || !Writable(ref.slot->value)) continue;
      const char* type = MtlxType(ref.slot->value.type);
      pugi::xml_node assign = lookElement.append_child("propertyassign");
      assign.append_attribute("name") = ("propertyassign_" + std::to_string(++index)).c_str();
      assign.append_attribute("property") = property.c_str();
      assign.append_attribute("geom") = geom.c_str();
      assign.append_attribute("type") = type;
      assign.append_attribute("value") = MtlxValue(ref.slot->value, ref.entry_param, type).c_str();
    }
  }
  if (!doc.save_file(filename, "  ")) {
    OxMsgError("OxMaterialxWrite: cannot write %s", filename);
    return 2;
  }
  return 0;
}

// Adds one material to the file, creating the file if there is none. Returns 0 on success, 1 for
// missing names, 2 if saving fails and 3 if the existing file is not a MaterialX document. Each of
// the three nodes may be null and then gives no input.
int OxMaterialxWriteMaterial(const char* filename, const char* name, const OtNode* surface, const OtNode* volume,
                             const OtNode* displacement) {
  if (!filename || !*filename || !name || !*name) {
    OxMsgError("OxMaterialxWriteMaterial: a file name and a material name are needed");
    return 1;
  }
  pugi::xml_document doc;
  pugi::xml_node root;
  // Opened only to see whether there is a file to extend; pugixml reads it by name afterwards.
  if (FILE* existing = std::fopen(filename, "rb")) {
    std::fclose(existing);
    // The root is assigned inside the condition and is empty if there is no "materialx" element.
    // Returning here leaves the file on disk as it was.
    if (!doc.load_file(filename) || !(root = doc.child("materialx"))) {
      OxMsgError("OxMaterialxWriteMaterial: %s is not a MaterialX document", filename);
      return 3;
    }
  } else {
    root = NewRoot(doc);
  }
  GraphWriter graphs(root);
  // The prefix ties node names to their material: for "red car" a node "paint" becomes
  // "red_car_paint". Writing the same name again does not replace the earlier material but adds
  // "red_car_1" with its own nodes.
  graphs.Material(name, surface, volume, displacement, Identifier(name));
  if (!doc.save_file(filename, "  ")) {
    OxMsgError("OxMaterialxWriteMaterial: cannot write %s", filename);
    return 2;
  }
  return 0;
}
