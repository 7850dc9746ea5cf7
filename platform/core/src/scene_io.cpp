// Scene files: .osc text, .osc.gz the same through zlib.
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>

#include "core_internal.h"
#include "core_state.h"
#include "metadata_store.h"
#include "text_format.h"

namespace ox {
// The map keeps the items sorted by key, so the metadata of a written file comes out in key order
// whatever order it was set in.
const std::map<std::string, Value>& MetadataStoreItems(const OtMetadataStore* store);
void MetadataStorePut(OtMetadataStore* store, const std::string& key, Value value);

namespace {

// First line of the scene text. SceneReader and OxMetadataStoreLoadFromOSC refuse text that does
// not begin with it, and UsdaReader puts it before its converted text so that the same check
// passes.
constexpr const char* kHeader = "### osc 1";

// The size test comes first because the subtraction would wrap around for a string shorter than
// the suffix.
bool EndsWith(const std::string& s, const char* suffix) {
  const std::string x(suffix);
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// The "T" mode makes zlib write the bytes without compression or a gzip wrapper. Empty text skips
// gzwrite, whose return of 0 also stands for an error. gzclose is called before ok is looked at,
// so the file is closed after a failed write too, and its result counts because buffered data is
// flushed there.
bool WriteFile(const std::string& path, const std::string& text) {
  gzFile f = gzopen(path.c_str(), EndsWith(path, ".gz") ? "wb" : "wbT");
  if (!f) return false;
  const bool ok = text.empty() || gzwrite(f, text.data(), unsigned(text.size())) == int(text.size());
  return gzclose(f) == Z_OK && ok;
}

// Appends to text, in pieces of up to 64 KiB. gzread gives 0 at the end and a negative number on
// an error, so the last n decides the result; after a failure text may hold the part read so far.
bool ReadFile(const std::string& path, std::string& text) {
  gzFile f = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (!f) return false;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  const bool ok = n == 0;
  gzclose(f);
  return ok;
}

const char* MetaTypeName(uint8_t type) {
  switch (type) {
    case OX_TYPE_STRING: return "STRING";
    case OX_TYPE_INT: return "INT";
    case OX_TYPE_BOOLEAN: return "BOOL";
    default: return "FLOAT";
  }
}

// The letter of a component index: 1 is 'g' for a colour and 'y' for other types. The index must
// lie within the type's components, as the string is not checked for its length.
char ComponentLetter(uint8_t type, int component) {
  const bool colour = type == OX_TYPE_RGB || type == OX_TYPE_RGBA;
  return (colour ? "rgba" : "xyz")[component];
}

// USD text ("#usda 1.0"): one prim per node, "def Ostrel_<entry> "<prim>"", with typed
// attributes for the parameters, relationships for node parameters and links, the node's
// own name in "ostrel:name", user parameters declared by "ostrel:declare:<name>", arrays as
// their scene-file text in "ostrel:array:<name>" and the metadata as the layer's
// customLayerData. A frame appended to a file goes into a "frame_<N>" scope of its own; the
// reader takes the top-level prims.
constexpr const char* kUsdaHeader = "#usda 1.0";

// A prim or attribute name part: letters, digits and '_' stay, anything else is "_xHH_".
std::string UsdIdentifier(const std::string& text) {
  // Example: "my-node" becomes "my_x2D_node". The loop takes unsigned chars because isalnum is
  // undefined for negative values, which bytes above 127 can be as plain char.
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '_') {
      out += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "_x%02X_", c);
      out += hex;
    }
  }
  // An identifier may be neither empty nor begin with a digit: "3d" becomes "_3d" and an empty
  // text "_".
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out = "_" + out;
  return out;
}

// Turns each "_xHH_" back into its byte, so "my_x2D_node" gives "my-node" again. Text that is not
// a full escape, with two hex digits and the closing '_', is copied character by character.
std::string UsdDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned value = 0;
    // The size test keeps text[i + 4] inside the string. sscanf alone would also accept a single
    // digit or a leading blank or sign, hence the test of both characters with isxdigit.
    if (text.compare(i, 2, "_x") == 0 && i + 5 <= text.size() && text[i + 4] == '_' &&
        std::sscanf(text.substr(i + 2, 2).c_str(), "%2x", &value) == 1 && std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out += char(value);
      // With the loop's own step this passes the five characters of the escape.
      i += 4;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Null means that the type has no USD attribute, and UsdAttribute then leaves the value out. Nodes
// and arrays do not get here: they are written as relationships and as strings.
const char* UsdTypeName(uint8_t type) {
  switch (type) {
    case OX_TYPE_BYTE: return "uchar";
    case OX_TYPE_INT: return "int";
    case OX_TYPE_UINT: return "uint";
    case OX_TYPE_USHORT: return "uint";
    case OX_TYPE_BOOLEAN: return "bool";
    case OX_TYPE_FLOAT: return "float";
    case OX_TYPE_VECTOR2: return "float2";
    case OX_TYPE_RGB: return "color3f";
    case OX_TYPE_VECTOR: return "float3";
    case OX_TYPE_RGBA: return "color4f";
    case OX_TYPE_MATRIX: return "matrix4d";
    case OX_TYPE_STRING: return "string";
    case OX_TYPE_ENUM: return "token";
    default: return nullptr;
  }
}

// A scalar's scene-file text in USD's syntax: tuples in parentheses, matrices as four rows,
// booleans as 1 or 0, enumerations as quoted tokens.
std::string UsdValue(uint8_t type, const std::string& text) {
  if (type == OX_TYPE_BOOLEAN) return text == "true" ? "1" : "0";
  if (type == OX_TYPE_ENUM) return Quote(text);
  if (type != OX_TYPE_VECTOR2 && type != OX_TYPE_RGB && type != OX_TYPE_VECTOR && type != OX_TYPE_RGBA &&
      type != OX_TYPE_MATRIX)
    return text;
  // The numbers are separated by blanks in the scene text: "1 0 0" becomes "(1, 0, 0)".
  // UsdaReader::Numbers undoes this.
  std::istringstream in(text);
  std::vector<std::string> numbers;
  for (std::string n; in >> n;) numbers.push_back(n);
  auto tuple = [&](size_t from, size_t count) {
    std::string t = "(";
    for (size_t i = 0; i < count && from + i < numbers.size(); ++i) t += (i ? ", " : "") + numbers[from + i];
    return t + ")";
  };
  if (type != OX_TYPE_MATRIX) return tuple(0, numbers.size());
  std::string m = "(";
  // Row r starts at number 4 * r, so row 2 takes numbers 8 to 11. All rows stay on one line,
  // because the reader takes one attribute per line.
  for (size_t row = 0; row < 4; ++row) m += (row ? ", " : "") + tuple(row * 4, 4);
  return m + ")";
}

// Turns a universe into text. The constructor gathers the nodes, their numbers and their names
// under the universe's lock; Write or WriteUsda then builds the text from those tables after the
// lock is released, so the nodes must live until it returns. The text grows in out_, so one writer
// serves for one text.
class SceneWriter {
 public:
  SceneWriter(const OtUniverse* u, int mask) {
    std::lock_guard lock(u->mutex);
    target_ = u->target_operator;
    std::unordered_map<std::string, int> name_count;
    // Names are counted over all nodes, not just those the mask lets through: a name shared with a
    // node that is not written is still ambiguous when the file is loaded into a universe that
    // holds both.
    for (auto& n : u->nodes) ++name_count[n->name.str()];
    for (auto& n : u->nodes) {
      if (!(n->entry->type & mask)) continue;
      // The node's position among the written blocks. Ref writes it as "@N" and
      // SceneReader::Resolve looks it up as a block index, so blocks must be written in the order
      // of nodes_.
      index_[n.get()] = int(nodes_.size());
      nodes_.push_back(n.get());
    }
    for (auto& n : u->nodes)
      unique_name_[n.get()] = !n->name.empty() && name_count[n->name.str()] == 1;
    std::unordered_map<std::string, int> prim_count;
    for (const OtNode* n : nodes_) {
      std::string prim = UsdIdentifier(n->name.empty() ? n->entry->name.str() : n->name.str());
      // Nodes with the same identifier are numbered from the second on: "a", "a_1", "a_2". Unnamed
      // nodes take the name of their entry and are numbered the same way.
      if (int& seen = prim_count[prim]; seen++) prim += "_" + std::to_string(seen);
      prim_[n] = prim;
    }
  }

  // The USD text of the nodes; with a frame scope the prims go below "frame_<N>" (a frame
  // appended to an existing file) and no header or layer data is written.
  std::string WriteUsda(const OtMetadataStore* store, int frame_scope) {
    // A negative frame_scope writes a whole file. Otherwise the text is a piece to be put after an
    // existing one: frame 7 opens the scope "frame_0007", and the prims are indented to stand
    // inside it.
    std::string indent;
    if (frame_scope < 0) {
      out_ << kUsdaHeader << "\n";
      if (store && !MetadataStoreItems(store).empty()) {
        out_ << "(\n    customLayerData = {\n";
        for (auto& [key, value] : MetadataStoreItems(store)) {
          const char* type = value.type == OX_TYPE_STRING ? "string" : value.type == OX_TYPE_INT ? "int"
                             : value.type == OX_TYPE_BOOLEAN ? "bool" : "float";
          out_ << "        " << type << ' ' << UsdIdentifier(key) << " = "
               << UsdValue(value.type, FormatScalar(value, nullptr)) << "\n";
        }
        out_ << "    }\n)\n";
      }
    } else {
      char scope[32];
      std::snprintf(scope, sizeof scope, "frame_%04d", frame_scope);
      out_ << "\ndef Scope \"" << scope << "\"\n{\n";
      indent = "    ";
    }
    for (const OtNode* n : nodes_) UsdPrim(n, indent);
    if (frame_scope >= 0) out_ << "}\n";
    return out_.str();
  }

  // Metadata goes before the first block. SceneReader passes over these lines;
  // OxMetadataStoreLoadFromOSC is what reads them back.
  std::string Write(const OtMetadataStore* store) {
    out_ << kHeader << "\n";
    if (store)
      for (auto& [key, value] : MetadataStoreItems(store))
        out_ << "metadata " << key << ' ' << MetaTypeName(value.type) << ' ' << FormatScalar(value, nullptr) << "\n";
    for (const OtNode* n : nodes_) Block(n);
    return out_.str();
  }

 private:
  // How a node is named in scene text: by its quoted name if no other node has it, else by block
  // position, such as "@2" for the third block, else "null" with a warning. A uniquely named node
  // outside the mask is still written by name, since the reader can find it in the universe it
  // loads into.
  std::string Ref(const void* node) {
    auto* n = static_cast<const OtNode*>(node);
    if (!n) return "null";
    auto it = unique_name_.find(n);
    if (it != unique_name_.end() && it->second) return Quote(n->name.c_str());
    auto idx = index_.find(n);
    if (idx != index_.end()) return "@" + std::to_string(idx->second);
    OxMsgWarning("OxSceneWrite: a reference to an unnamed node that is not written is dropped");
    return "null";
  }

  std::string Value_(const Value& v, const OtParamEntry* enum_param) {
    if (v.type == OX_TYPE_NODE) return Ref(v.As<void*>());
    if (v.type != OX_TYPE_ARRAY) return FormatScalar(v, enum_param);
    return Array_(v.array.get());
  }

  // "ARRAY elements keys TYPE" and the values; an array of arrays nests them ("null" for an
  // unset element).
  std::string Array_(const OtArray* a) {
    if (!a) return "null";
    std::string s = "ARRAY " + std::to_string(a->elements) + ' ' + std::to_string(a->keys) + ' ' +
                    OxParamGetTypeName(a->type);
    // All keys are written one after the other: 3 elements with 2 keys give 6 values, and the
    // index i runs over them without regard to where a key ends.
    const uint32_t count = a->elements * a->keys;
    for (uint32_t i = 0; i < count; ++i) {
      if (a->type == OX_TYPE_NODE) {
        s += ' ' + Ref(OxArrayGetPtr(a, i));
        continue;
      }
      if (a->type == OX_TYPE_ARRAY) {
        s += ' ' + Array_(OxArrayGetArray(a, i));
        continue;
      }
      Value e;
      if (a->type == OX_TYPE_STRING) e.PutStr(OxArrayGetStr(a, i));
      else {
        // Gives e the element's type, which FormatScalar needs; the zero is overwritten by the
        // element's bytes, which begin at i times the type's size. Strings take the other branch
        // because they are read through their own accessor.
        e.Put<int>(a->type, 0);
        std::memcpy(e.raw, a->data.data() + size_t(i) * OxParamGetTypeSize(a->type), OxParamGetTypeSize(a->type));
      }
      s += ' ' + FormatScalar(e, nullptr);
    }
    return s;
  }

  // Pointers, closures and values without a type have no text form. Both writers ask here before
  // they write a parameter, so such a value is left out and the rest of the node is still written.
  static bool Writable(const Value& v) {
    if (v.type == OX_TYPE_POINTER || v.type == OX_TYPE_CLOSURE || v.type == OX_TYPE_NONE) return false;
    if (v.type == OX_TYPE_ARRAY) return WritableArray(v.array.get());
    return true;
  }
  // Looks through nested arrays as well: a single array of pointers anywhere inside makes the
  // whole value unwritable. An unset inner array is no obstacle, as Array_ writes it as "null",
  // but the outer array must exist.
  static bool WritableArray(const OtArray* a) {
    if (!a || a->type == OX_TYPE_POINTER) return false;
    if (a->type != OX_TYPE_ARRAY) return true;
    for (uint32_t i = 0; i < a->elements * a->keys; ++i)
      if (const OtArray* inner = OxArrayGetArray(a, i); inner && !WritableArray(inner)) return false;
    return true;
  }

  // Writes one node as its entry name and a braced list of lines, one per setting. The order
  // matters to SceneReader::ApplyLine, which handles the lines from top to bottom.
  void Block(const OtNode* n) {
    out_ << n->entry->name.c_str() << "\n{\n";
    if (!n->name.empty()) out_ << " name " << Quote(n->name.c_str()) << "\n";
    // Starts at 1, as parameter 0 is not written as a value; the name has its own line above.
    // Parameters that were not set are left out, so a load leaves them at what the new node has.
    for (size_t i = 1; i < n->params.size(); ++i) {
      const ParamSlot& slot = n->params[i];
      if (!slot.set || !Writable(slot.value)) continue;
      const OtParamEntry* p = n->entry->params[i].get();
      out_ << ' ' << p->name.c_str() << ' ' << Value_(slot.value, p) << "\n";
    }
    // The declaration comes before the value, because the reader must have the parameter when it
    // meets the value line. A companion gets no declaration of its own, as it comes with its
    // indexed parameter, but its value is written like the others.
    for (auto& up : n->user_params) {
      if (!up->companion) {
        std::string decl = std::string(up->decl.category == OX_USERDEF_CONSTANT  ? "constant"
                                       : up->decl.category == OX_USERDEF_UNIFORM ? "uniform"
                                       : up->decl.category == OX_USERDEF_VARYING ? "varying"
                                                                                 : "indexed") +
                           ' ' + OxParamGetTypeName(up->decl.type);
        if (up->decl.type == OX_TYPE_ARRAY) decl += std::string(" ") + OxParamGetTypeName(up->decl.array_type);
        out_ << " declare " << up->decl.name.c_str() << ' ' << Quote(decl) << "\n";
      }
      if (up->slot.set && Writable(up->slot.value))
        out_ << ' ' << up->decl.name.c_str() << ' ' << Value_(up->slot.value, nullptr) << "\n";
    }
    // The universe's target operator goes with the options, when the operator is written too.
    if (n->entry->type == OX_NODE_OPTIONS && target_ && index_.count(target_))
      out_ << " target_operator " << Ref(target_) << "\n";
    // The last string tells what of the source is linked: empty for its whole default output, "r"
    // for one component of it, "out" for a named output and "out.r" for a component of that one.
    // The letter depends on the type of the output chosen.
    for (auto& [input, link] : n->links) {
      const OtNodeEntry* se = link.source->entry;
      std::string output;
      uint8_t type = se->output_type;
      if (link.output_index >= 0) {
        output = se->outputs[link.output_index]->name.str();
        type = se->outputs[link.output_index]->type;
      }
      if (link.component >= 0) output += (output.empty() ? "" : ".") + std::string(1, ComponentLetter(type, link.component));
      out_ << " link " << Quote(input) << ' ' << Ref(link.source) << ' ' << Quote(output) << "\n";
    }
    if (n->disabled) out_ << " disabled true\n";
    out_ << "}\n";
  }

  const OtNode* target_ = nullptr;

  // Empty for a null node and for one that the mask left out, as neither has a prim to point to.
  std::string PrimPath(const void* node) {
    auto it = prim_.find(static_cast<const OtNode*>(node));
    return it == prim_.end() ? std::string() : "</" + it->second + ">";
  }

  // Writes one value in one of three forms: a node as a relationship, without a target when there
  // is no prim for it; an array as a quoted string of its scene text; anything else as a typed
  // attribute. UsdaReader::AttributeLine has a matching case for each form, so the two must be
  // changed together.
  void UsdAttribute(const std::string& indent, const std::string& name, const Value& v, const OtParamEntry* p) {
    if (v.type == OX_TYPE_NODE) {
      const std::string target = PrimPath(v.As<void*>());
      out_ << indent << "    custom rel " << name;
      if (!target.empty()) out_ << " = " << target;
      out_ << "\n";
      return;
    }
    if (v.type == OX_TYPE_ARRAY) {
      out_ << indent << "    custom string ostrel:array:" << name << " = " << Quote(Array_(v.array.get())) << "\n";
      return;
    }
    const char* type = UsdTypeName(v.type);
    if (!type) return;
    out_ << indent << "    custom " << type << ' ' << name << " = " << UsdValue(v.type, FormatScalar(v, p)) << "\n";
  }

  // The counterpart of Block: the same settings in the same order, so that UsdaReader can turn
  // each attribute back into the line Block would write.
  void UsdPrim(const OtNode* n, const std::string& indent) {
    out_ << "\n" << indent << "def Ostrel_" << n->entry->name.c_str() << " \"" << prim_[n] << "\"\n" << indent << "{\n";
    if (!n->name.empty()) out_ << indent << "    custom string ostrel:name = " << Quote(n->name.c_str()) << "\n";
    for (size_t i = 1; i < n->params.size(); ++i) {
      const ParamSlot& slot = n->params[i];
      if (!slot.set || !Writable(slot.value)) continue;
      const OtParamEntry* p = n->entry->params[i].get();
      UsdAttribute(indent, p->name.str(), slot.value, p);
    }
    for (auto& up : n->user_params) {
      if (!up->companion) {
        std::string decl = std::string(up->decl.category == OX_USERDEF_CONSTANT  ? "constant"
                                       : up->decl.category == OX_USERDEF_UNIFORM ? "uniform"
                                       : up->decl.category == OX_USERDEF_VARYING ? "varying"
                                                                                 : "indexed") +
                           ' ' + OxParamGetTypeName(up->decl.type);
        if (up->decl.type == OX_TYPE_ARRAY) decl += std::string(" ") + OxParamGetTypeName(up->decl.array_type);
        out_ << indent << "    custom string ostrel:declare:" << UsdIdentifier(up->decl.name.str()) << " = " << Quote(decl)
             << "\n";
      }
      // Names of user parameters are free text and are escaped here and in the declaration alike,
      // so that both decode to the same name.
      if (up->slot.set && Writable(up->slot.value)) UsdAttribute(indent, UsdIdentifier(up->decl.name.str()), up->slot.value, nullptr);
    }
    for (auto& [input, link] : n->links) {
      const OtNodeEntry* se = link.source->entry;
      std::string output;
      uint8_t type = se->output_type;
      if (link.output_index >= 0) {
        output = se->outputs[link.output_index]->name.str();
        type = se->outputs[link.output_index]->type;
      }
      if (link.component >= 0) output += (output.empty() ? "" : ".") + std::string(1, ComponentLetter(type, link.component));
      const std::string target = PrimPath(link.source);
      // Without a prim for the source the link is dropped; a relationship and its output must be
      // written as a pair.
      if (target.empty()) continue;
      const std::string name = "ostrel:link:" + UsdIdentifier(input);
      // A link takes two attributes: the relationship gives the source and "<name>:output" the
      // output string. UsdaReader::FlushLink joins them again.
      out_ << indent << "    custom rel " << name << " = " << target << "\n";
      out_ << indent << "    custom string " << name << ":output = " << Quote(output) << "\n";
    }
    if (n->disabled) out_ << indent << "    custom bool ostrel:disabled = 1\n";
    out_ << indent << "}\n";
  }

  std::unordered_map<const OtNode*, std::string> prim_;
  std::vector<const OtNode*> nodes_;
  std::unordered_map<const OtNode*, int> index_;
  // Holds every node of the universe, while prim_ and index_ hold just the written ones. Ref
  // relies on this to name nodes outside the mask.
  std::unordered_map<const OtNode*, bool> unique_name_;
  std::ostringstream out_;
};

struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// What a scene file can change of a node: its parameters, user parameters, links and switch.
struct NodeState {
  const OtNodeEntry* entry = nullptr;  // OSL code read from the file gives a node another
  std::vector<ParamSlot> params;
  std::vector<std::unique_ptr<UserParam>> user_params;
  std::map<std::string, Link> links;
  bool disabled = false;

  // Values are cloned, not shared, because the lines applied afterwards overwrite the node's own
  // ones.
  static NodeState Of(const OtNode& node) {
    NodeState state;
    state.entry = node.entry;
    for (const ParamSlot& slot : node.params) state.params.push_back({slot.value.Clone(), slot.set});
    for (const auto& user : node.user_params)
      state.user_params.push_back(std::make_unique<UserParam>(
          UserParam{user->decl, {user->slot.value.Clone(), user->slot.set}, user->companion}));
    state.links = node.links;
    state.disabled = node.disabled;
    return state;
  }
  // Moves the saved values into the node, so the state is spent after one call. The entry goes
  // back together with the parameters, whose positions follow it.
  void RestoreInto(OtNode& node) {
    node.entry = entry;
    node.params = std::move(params);
    node.user_params = std::move(user_params);
    node.links = std::move(links);
    node.disabled = disabled;
  }
};

// One node of the file as parsed. node stays null when the mask leaves the entry out or the node
// cannot be made; the block keeps its place all the same, since "@N" counts blocks and not nodes.
struct Block {
  std::string entry;
  int first_line = 0;
  std::vector<Line> lines;
  OtNode* node = nullptr;
};

// Loads scene text in three steps: Parse cuts it into blocks, Create makes a node for each, and
// Apply sets the parameters and links. All nodes exist before the first line is applied, so a
// block may refer to one further down the file.
class SceneReader {
 public:
  SceneReader(OtUniverse* u, std::string path, int mask) : u_(u), path_(std::move(path)), mask_(mask) {}

  bool Read(const std::string& text) {
    if (text.compare(0, std::strlen(kHeader), kHeader) != 0) return Fail(1, "not a scene file");
    // A text that cannot be cut into blocks ends here, before any node has been made.
    if (!Parse(text)) return false;
    bool ok = true;
    // The loop goes on after a failure, so every unknown entry is reported and the other blocks
    // are still loaded.
    for (Block& b : blocks_) ok &= Create(b);
    // The options node exists before the file: its state is kept so that a bad block
    // leaves it as it was.
    NodeState options_before;
    for (const Block& b : blocks_)
      if (b.node == u_->options) options_before = NodeState::Of(*u_->options);
    std::vector<Block*> bad;
    for (Block& b : blocks_)
      if (b.node && !Apply(b)) bad.push_back(&b);
    // A block with a bad line loads nothing: its node is taken out again, after every block
    // had its turn so that links to it are dropped with it.
    for (Block* b : bad) {
      OxMsgError("OxSceneLoad: %s, line %d: node %s not loaded", path_.c_str(), b->first_line, b->entry.c_str());
      // The options node belongs to the universe and must not be destroyed, so it gets its earlier
      // state back instead.
      if (b->node == u_->options) options_before.RestoreInto(*u_->options);
      else OxNodeDestroy(b->node);
      b->node = nullptr;
    }
    // False also when just some blocks failed; the others stay loaded in the universe.
    return ok && bad.empty();
  }

 private:
  bool Fail(int line, const std::string& error) {
    OxMsgError("OxSceneLoad: %s, line %d: %s", path_.c_str(), line, error.c_str());
    return false;
  }

  bool Parse(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // The block being filled. It points into blocks_, which may move its elements when it grows;
    // that is harmless here because a block is added only while none is open, and the pointer is
    // then set anew.
    Block* open = nullptr;
    std::string pending_entry;
    int pending_line = 0;
    while (std::getline(in, raw)) {
      ++number;
      Line line{number, {}};
      std::string error;
      if (!Tokenize(raw, line.tokens, error)) return Fail(number, error);
      if (line.tokens.empty()) continue;
      const std::string& w = line.tokens[0].text;
      if (open) {
        // Only a '}' alone on its line closes the block. Other lines are kept as tokens and not
        // judged until Apply.
        if (w == "}" && line.tokens.size() == 1) open = nullptr;
        else open->lines.push_back(std::move(line));
      } else if (w == "{" && line.tokens.size() == 1) {
        if (pending_entry.empty()) return Fail(number, "a block without an entry name");
        // The line kept is that of the entry name, not of the brace; messages about the whole
        // block point to it.
        blocks_.push_back({pending_entry, pending_line, {}, nullptr});
        open = &blocks_.back();
        pending_entry.clear();
      } else if (w == "metadata") {
        continue;
      } else if (line.tokens.size() == 1 && pending_entry.empty()) {
        // A single word outside a block is an entry name, which must be followed by '{' on a later
        // line. A second word before the brace falls through to the error below.
        pending_entry = w;
        pending_line = number;
      } else {
        return Fail(number, "unexpected '" + w + "'");
      }
    }
    if (open) return Fail(number, "the last block is not closed");
    if (!pending_entry.empty()) return Fail(pending_line, "entry " + pending_entry + " without a block");
    return true;
  }

  bool Create(Block& b) {
    const OtNodeEntry* entry = FindEntry(OtString(b.entry));
    if (!entry) return Fail(b.first_line, "unknown node entry " + b.entry);
    // An entry outside the mask is not a failure: its block is left without a node and Read passes
    // over it.
    if (!(entry->type & mask_)) return true;
    std::string name;
    for (const Line& l : b.lines)
      if (l.tokens[0].text == "name" && l.tokens.size() == 2) name = l.tokens[1].text;
    // Each universe has one options node, made with it, so an options block fills that one and no
    // second is created.
    if (entry->type == OX_NODE_OPTIONS) b.node = u_->options;
    else b.node = OxNode(u_, OtString(b.entry), OtString(name));
    return b.node != nullptr;
  }

  // Finds the node a reference means. "@2" is the node of the third block, or null if that block
  // has none or the number is out of range. Other text is a name, sought first among this file's
  // nodes and then in the universe, so a node of the file wins over an older one of the same name.
  // It is static, with the reader passed as self, to serve as the callback of ReadParamValue.
  static OtNode* Resolve(const std::string& ref, void* self) {
    auto* r = static_cast<SceneReader*>(self);
    long long i;
    if (!ref.empty() && ref[0] == '@' && ParseInt(ref.substr(1), i))
      return i >= 0 && i < (long long)r->blocks_.size() ? r->blocks_[size_t(i)].node : nullptr;
    for (const Block& b : r->blocks_)
      if (b.node && b.node->name.str() == ref) return b.node;
    return OxNodeLookUpByName(r->u_, OtString(ref));
  }

  // Goes on after a bad line, so that one load reports every error of the block.
  bool Apply(Block& b) {
    bool ok = true;
    for (const Line& l : b.lines) {
      std::string error;
      if (!ApplyLine(b.node, l, error)) ok = Fail(l.number, error);
    }
    return ok;
  }

  // Carries out one line of a block. The first word is tried as a keyword and only then as a
  // parameter of the node. On failure error holds the reason, without the line number, which Apply
  // adds.
  bool ApplyLine(OtNode* node, const Line& l, std::string& error) {
    const std::vector<Token>& t = l.tokens;
    const std::string& w = t[0].text;
    // Create has already given the node its name.
    if (w == "name") return true;
    if (w == "declare") {
      if (t.size() != 3) return error = "declare NAME \"DECLARATION\"", false;
      if (OxNodeLookUpUserParameter(node, OtString(t[1].text))) return true;  // an indexed parameter's companion
      return OxNodeDeclare(node, OtString(t[1].text), t[2].text.c_str()) || (error = "bad declaration", false);
    }
    if (w == "link") {
      if (t.size() != 4) return error = "link \"INPUT\" SOURCE \"OUTPUT\"", false;
      OtNode* source = Resolve(t[2].text, this);
      if (!source) return error = "unknown node " + t[2].text, false;
      return OxNodeLinkOutput(source, OtString(t[3].text), node, OtString(t[1].text)) || (error = "bad link", false);
    }
    if (w == "target_operator" && node == u_->options) {
      if (t.size() != 2) return error = "target_operator NODE", false;
      OtNode* target = Resolve(t[1].text, this);
      // The word null takes the target operator away; any other reference that finds no node is an
      // error.
      if (t[1].text != "null" && !target) return error = "unknown node " + t[1].text, false;
      if (target && !(target->entry->type & OX_NODE_OPERATOR)) return error = t[1].text + " is not an operator", false;
      std::lock_guard lock(u_->mutex);
      u_->target_operator = target;
      return true;
    }
    if (w == "disabled") {
      bool b;
      if (t.size() != 2 || !ParseBool(t[1].text, b)) return error = "disabled true|false", false;
      node->disabled = b;
      return true;
    }
    // Looked up anew for each line, because OSL code applied by an earlier line can give the node
    // another entry. A line that sets the code must therefore come before those for the parameters
    // it brings.
    ParamRef ref = FindParamRef(node, OtString(w));
    if (!ref.slot) return error = "node entry " + node->entry->name.str() + " has no parameter " + w, false;
    TokenReader in(t, 1);
    Value value;
    if (!ReadParamValue(in, ref, &SceneReader::Resolve, this, value, error)) return false;
    // Leftover tokens reject the line before anything is stored, so the parameter keeps its old
    // value.
    if (!in.AtEnd()) return error = "extra values for " + w, false;
    // Arrays go through OxNodeSetArray, which takes over ownership, hence the release. Other
    // values are put in the slot directly and must be marked as set, or the writers would leave
    // them out.
    if (value.type == OX_TYPE_ARRAY) OxNodeSetArray(node, OtString(w), value.array.release());
    else {
      ref.slot->value = std::move(value);
      ref.slot->set = true;
      if (IsOslCode(node, ref.entry_param)) CompileOslCode(node);
    }
    return true;
  }

  OtUniverse* u_;
  std::string path_;
  int mask_;
  std::vector<Block> blocks_;
};


// USD text back to the scene-file text the reader takes: each top-level prim becomes a
// block, its attributes the block's lines. False, with the line and the reason, for text
// this writer does not write.
class UsdaReader {
 public:
  // Goes through the lines twice, first to number the prims and then to write the blocks, as a
  // relationship may name a prim further down. On failure line_number is left at the line being
  // read, for the caller's message.
  bool Convert(const std::string& text, std::string& osc, int& line_number, std::string& error) {
    if (text.compare(0, std::strlen(kUsdaHeader), kUsdaHeader) != 0) return error = "not a USD text file", false;
    // First pass: the prims and their order, for relationships to name their targets.
    std::vector<std::string> lines;
    {
      std::istringstream in(text);
      for (std::string raw; std::getline(in, raw);) lines.push_back(Trim(raw));
    }
    int depth = 0;
    for (const std::string& l : lines) {
      if (l == "{") ++depth;
      else if (l == "}") --depth;
      else if (depth == 0 && l.compare(0, 4, "def ") == 0) {
        std::string type, prim;
        // The right side is evaluated before the new key is inserted, so the first prim gets 0 and
        // the second 1. Target writes these numbers as "@0" and "@1".
        if (SplitDef(l, type, prim)) prims_[prim] = int(prims_.size());
      }
    }
    std::ostringstream out;
    out << kHeader << "\n";
    depth = 0;
    bool in_layer_data = false, in_prim = false, skip = false;
    line_number = 0;
    for (const std::string& l : lines) {
      ++line_number;
      if (l.empty() || l[0] == '#') continue;
      // A '(' alone on a line before the first prim opens the layer data. Everything up to the
      // matching ')' is dropped, so metadata is not taken from USD files.
      if (!in_prim && depth == 0 && line_number > 1 && l == "(" && prims_seen_ == 0) {
        in_layer_data = true;
        continue;
      }
      if (in_layer_data) {
        if (l == ")") in_layer_data = false;
        continue;
      }
      if (l == "{") {
        if (++depth > 1 || skip) continue;
        if (!in_prim) return error = "a block without a prim", false;
        continue;
      }
      if (l == "}") {
        if (--depth < 0) return error = "unbalanced '}'", false;
        if (depth == 0) {
          if (in_prim && !skip) out << "}\n";
          in_prim = skip = false;
        }
        continue;
      }
      if (depth == 0 && l.compare(0, 4, "def ") == 0) {
        std::string type, prim;
        if (!SplitDef(l, type, prim)) return error = "malformed prim", false;
        ++prims_seen_;
        in_prim = true;
        skip = type.compare(0, 7, "Ostrel_") != 0;  // scopes of appended frames and foreign prims
        // What follows the seven characters of "Ostrel_" is the node entry: "Ostrel_polymesh"
        // opens a polymesh block.
        if (!skip) out << type.substr(7) << "\n{\n";
        continue;
      }
      // Attributes count only directly inside a prim that is kept; anything nested deeper is
      // passed over.
      if (depth != 1 || skip) continue;
      std::string line;
      if (!AttributeLine(l, line, error)) return false;
      // The line is empty after the first half of a link, which waits for its other half.
      if (!line.empty()) out << ' ' << line << "\n";
    }
    if (depth != 0 || in_prim) return error = "the last prim is not closed", false;
    osc = out.str();
    return true;
  }

 private:
  // Removing '\r' as well lets files with Windows line ends compare equal to the bare "{" and "}".
  static std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
  }

  // Splits 'def Ostrel_polymesh "a"' into Ostrel_polymesh and a. The quoted name must end the line
  // and must not be empty, and a def without a type is refused.
  static bool SplitDef(const std::string& l, std::string& type, std::string& prim) {
    std::istringstream in(l.substr(4));
    if (!(in >> type)) return false;
    std::string rest;
    std::getline(in, rest);
    rest = Trim(rest);
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return false;
    prim = rest.substr(1, rest.size() - 2);
    return !prim.empty() && type[0] != '"';
  }

  // "</prim>" as a block reference.
  bool Target(const std::string& value, std::string& ref, std::string& error) {
    if (value.size() < 3 || value.compare(0, 2, "</") != 0 || value.back() != '>') return error = "bad relationship target", false;
    // Cuts off "</" and ">": "</cam>" has 6 characters, and the 3 from position 2 on are "cam".
    const auto it = prims_.find(value.substr(2, value.size() - 3));
    if (it == prims_.end()) return error = "unknown prim " + value, false;
    ref = "@" + std::to_string(it->second);
    return true;
  }

  // Tuples and matrices as plain lists of numbers; quoted text stays as it is.
  static std::string Numbers(const std::string& value) {
    // "(1, 0, 0)" becomes the numbers 1, 0 and 0 with blanks between them. Brackets and commas
    // inside quotes are text and stay, and a quote after a backslash does not end the string.
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (c == '"' && (i == 0 || value[i - 1] != '\\')) quoted = !quoted;
      out += (!quoted && (c == '(' || c == ')' || c == ',')) ? ' ' : c;
    }
    return Trim(out);
  }

  // Uses the scene file's own Tokenize, so quoted text is read by the same rules there and here.
  // Anything but exactly one token clears ok and gives an empty string.
  static std::string Unquote(const std::string& value, bool& ok) {
    std::vector<Token> tokens;
    std::string error;
    ok = Tokenize(value, tokens, error) && tokens.size() == 1;
    return ok ? tokens[0].text : std::string();
  }

  // Turns 'custom TYPE NAME = VALUE' into one line of a scene block. The "ostrel:" names are
  // handled first, as their type alone does not tell what they mean; what remains is a parameter,
  // converted by its type.
  bool AttributeLine(const std::string& l, std::string& line, std::string& error) {
    std::istringstream in(l);
    std::string custom, type, name;
    if (!(in >> custom >> type >> name) || custom != "custom") return error = "expected a custom attribute", false;
    std::string rest;
    std::getline(in, rest);
    rest = Trim(rest);
    std::string value;
    if (!rest.empty()) {
      if (rest[0] != '=') return error = "expected '=' after " + name, false;
      value = Trim(rest.substr(1));
    }
    const std::string link_prefix = "ostrel:link:";
    if (name == "ostrel:name") {
      // The value keeps its quotes, as the scene text has the name quoted too.
      line = "name " + value;
      return true;
    }
    if (name.compare(0, link_prefix.size(), link_prefix) == 0) {
      std::string input = name.substr(link_prefix.size());
      const std::string output_suffix = ":output";
      // Tells the two halves of a link apart: "ostrel:link:color:output" carries the output string
      // of the input color, "ostrel:link:color" its source. Both are stored under the input's
      // name, still escaped.
      if (input.size() > output_suffix.size() &&
          input.compare(input.size() - output_suffix.size(), output_suffix.size(), output_suffix) == 0) {
        input = input.substr(0, input.size() - output_suffix.size());
        pending_outputs_[input] = value;
        return FlushLink(input, line, error);
      }
      if (type != "rel") return error = "a link must be a relationship", false;
      std::string ref;
      if (!Target(value, ref, error)) return false;
      pending_links_[input] = ref;
      return FlushLink(input, line, error);
    }
    if (name == "ostrel:disabled") {
      line = std::string("disabled ") + (value == "1" || value == "true" ? "true" : "false");
      return true;
    }
    if (name.compare(0, 15, "ostrel:declare:") == 0) {
      line = "declare " + UsdDecode(name.substr(15)) + " " + value;
      return true;
    }
    if (name.compare(0, 13, "ostrel:array:") == 0) {
      bool ok = false;
      // The array was written as one quoted string; without its quotes it is again the "ARRAY ..."
      // list of tokens that the scene reader expects.
      const std::string array = Unquote(value, ok);
      if (!ok) return error = "bad array text", false;
      line = UsdDecode(name.substr(13)) + " " + array;
      return true;
    }
    const std::string param = UsdDecode(name);
    if (type == "rel") {
      // A relationship without a target is how UsdAttribute writes an empty node parameter, so it
      // reads as null. It must be handled before the test for missing values below.
      std::string ref = "null";
      if (!value.empty() && !Target(value, ref, error)) return false;
      line = param + " " + ref;
      return true;
    }
    if (value.empty()) return error = "no value for " + name, false;
    if (type == "bool") {
      line = param + " " + (value == "1" || value == "true" ? "true" : "false");
    } else if (type == "token") {
      bool ok = false;
      line = param + " " + Unquote(value, ok);
      if (!ok) return error = "bad token for " + name, false;
    } else {
      // Covers numbers, tuples, matrices and strings; Numbers leaves a quoted string as it is.
      line = param + " " + Numbers(value);
    }
    return true;
  }

  // A link line once both its relationship and its output are read.
  bool FlushLink(const std::string& input, std::string& line, std::string&) {
    // The two halves may come in either order. With @3 stored as the source of color and "r" as
    // its output, the line is: link "color" @3 "r". Until both are there the line stays empty,
    // which is no error.
    const auto link = pending_links_.find(input);
    const auto output = pending_outputs_.find(input);
    if (link == pending_links_.end() || output == pending_outputs_.end()) return true;
    line = "link " + Quote(UsdDecode(input)) + " " + link->second + " " + output->second;
    // Removed so that an input of the same name in a later prim starts with neither half.
    pending_links_.erase(link);
    pending_outputs_.erase(output);
    return true;
  }

  std::map<std::string, int> prims_;
  // Counted in the second pass only; once it is above zero, a '(' no longer opens layer data. Like
  // the maps, it is not reset, so a reader converts one text.
  int prims_seen_ = 0;
  std::map<std::string, std::string> pending_links_;
  std::map<std::string, std::string> pending_outputs_;
};

bool IsUsdPath(const std::string& path) { return EndsWith(path, ".usd") || EndsWith(path, ".usda"); }

// The endings are compared with their case, here and for USD, so ".OSC" is not accepted.
bool SupportedPath(const std::string& path) { return EndsWith(path, ".osc") || EndsWith(path, ".osc.gz"); }

}  // namespace
}  // namespace ox

// Picks the format by the file's ending, builds the whole text in memory and writes it in one go.
// Every return goes through finish, so failed writes are recorded in the core's state as well.
bool OxSceneWrite(const OtUniverse* universe, const char* filename, const OtParamValueMap* params,
                  const OtMetadataStore* metadata) {
  const std::string path = filename ? filename : "";
  // Write options: "mask" selects the node types; "binary", "open_procs", "frame" and
  // "append" are taken and recorded (the text format has no binary form, procedurals are
  // written as nodes, and an OSC file holds one frame, so appending rewrites it).
  ox::RecordedSceneWrite record;
  record.path = path;
  // All node types unless the options give a mask.
  record.mask = OX_NODE_ALL;
  OxParamValueMapGetInt(params, "mask", &record.mask);
  OxParamValueMapGetBool(params, "binary", &record.binary);
  OxParamValueMapGetBool(params, "open_procs", &record.open_procs);
  OxParamValueMapGetFlt(params, "frame", &record.frame);
  OxParamValueMapGetBool(params, "append", &record.append);
  // While the counter is above zero each call uses up one and is made to fail. This happens before
  // the path is looked at, so a call with an unsupported ending uses one up too.
  const bool fail = [&] {
    ox::CoreState& core = ox::Core();
    std::lock_guard lock(core.mutex);
    if (core.fail_scene_writes <= 0) return false;
    --core.fail_scene_writes;
    return true;
  }();
  auto finish = [&](bool written) {
    record.written = written;
    ox::CoreState& core = ox::Core();
    std::lock_guard lock(core.mutex);
    core.scene_writes.push_back(record);
    return written;
  };
  if (ox::EndsWith(path, ".usdc")) {
    OxMsgError("OxSceneWrite: binary USD files are not written, use '.usda' or '.usd': '%s'", path.c_str());
    return finish(false);
  }
  std::string text;
  if (ox::IsUsdPath(path)) {
    // Appending adds the frame's prims to the file that the first frame wrote.
    std::string existing;
    // The 9 characters compared are the length of the USD header. If the file is missing or is no
    // USD text, the else branch writes a full file. Appended frames carry no metadata, and the
    // frame number is cut to a whole one: 12.7 goes into "frame_0012".
    if (record.append && ox::ReadFile(path, existing) && existing.compare(0, 9, ox::kUsdaHeader) == 0)
      text = existing + ox::SceneWriter(ox::Resolve(universe), record.mask).WriteUsda(nullptr, int(record.frame));
    else
      text = ox::SceneWriter(ox::Resolve(universe), record.mask).WriteUsda(metadata, -1);
  } else if (ox::SupportedPath(path)) {
    text = ox::SceneWriter(ox::Resolve(universe), record.mask).Write(metadata);
  } else {
    OxMsgError("OxSceneWrite: no scene format for '%s'", path.c_str());
    return finish(false);
  }
  // fail is tested first, so a forced failure leaves the file on disk untouched.
  if (fail || !ox::WriteFile(path, text)) {
    OxMsgError("OxSceneWrite: cannot write '%s'", path.c_str());
    return finish(false);
  }
  return finish(true);
}

// Reads the file and hands its text to SceneReader; USD text is converted first, so both formats
// share one loader and the same handling of mask, references and bad blocks.
bool OxSceneLoad(OtUniverse* universe, const char* filename, const OtParamValueMap* params) {
  const std::string path = filename ? filename : "";
  std::string text;
  const bool usd = ox::IsUsdPath(path);
  if ((!usd && !ox::SupportedPath(path)) || !ox::ReadFile(path, text)) {
    OxMsgError("OxSceneLoad: cannot read scene file '%s'", path.c_str());
    return false;
  }
  int mask = OX_NODE_ALL;
  OxParamValueMapGetInt(params, "mask", &mask);
  if (usd) {
    std::string osc, error;
    int line = 0;
    if (!ox::UsdaReader().Convert(text, osc, line, error)) {
      OxMsgError("OxSceneLoad: %s, line %d: %s", path.c_str(), line, error.c_str());
      return false;
    }
    text = std::move(osc);
  }
  return ox::SceneReader(ox::Resolve(universe), path, mask).Read(text);
}

// Takes just the metadata lines of a scene file and creates no nodes. Lines that cannot be read as
// metadata are passed over, so true means that the file was a scene file, not that it held any
// items. USD text fails the header check.
bool OxMetadataStoreLoadFromOSC(OtMetadataStore* store, const char* path) {
  std::string text;
  if (!store || !path || !ox::ReadFile(path, text)) return false;
  if (text.compare(0, std::strlen(ox::kHeader), ox::kHeader) != 0) return false;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    std::vector<ox::Token> tokens;
    std::string error;
    if (!ox::Tokenize(raw, tokens, error) || tokens.empty() || tokens[0].text != "metadata") continue;
    OtString key;
    ox::Value value;
    if (ox::ParseMetadataItem(tokens, 1, key, value, error)) ox::MetadataStorePut(store, key.str(), std::move(value));
  }
  return true;
}

struct OtSceneFormatData {
  const char* name;
  const char* description;
  const char* const* extensions;
};
struct OtSceneFormatIterator {
  size_t next = 0;
};

namespace {
// The closing null is needed because OxSceneFormatGetExtensions hands out the bare pointer without
// a count.
constexpr const char* kOscExtensions[] = {".osc", ".osc.gz", nullptr};
constexpr const char* kUsdExtensions[] = {".usd", ".usda", ".usdc", nullptr};
constexpr OtSceneFormatData kFormats[] = {{"OSC", "Ostrel scene (text, optionally gzip-compressed)", kOscExtensions},
                                          {"USD", "Universal scene description (text; binary files are refused)",
                                           kUsdExtensions}};
}  // namespace

OtSceneFormatIterator* OxSceneFormatIterator() { return new OtSceneFormatIterator; }
// The pointers lead into the constant table, so they stay valid after the iterator is destroyed.
// Past the last format, or without an iterator, the result is null.
const OtSceneFormatData* OxSceneFormatIteratorGetNext(OtSceneFormatIterator* it) {
  return it && it->next < std::size(kFormats) ? &kFormats[it->next++] : nullptr;
}
bool OxSceneFormatIteratorFinished(const OtSceneFormatIterator* it) { return !it || it->next >= std::size(kFormats); }
void OxSceneFormatIteratorDestroy(OtSceneFormatIterator* it) { delete it; }
const char* OxSceneFormatGetName(const OtSceneFormatData* f) { return f ? f->name : nullptr; }
const char* OxSceneFormatGetDescription(const OtSceneFormatData* f) { return f ? f->description : nullptr; }
const char* const* OxSceneFormatGetExtensions(const OtSceneFormatData* f) { return f ? f->extensions : nullptr; }
// Both formats are read and written, so any entry of the table answers true. The answer is for the
// format as a whole: of the USD endings, ".usdc" is refused by OxSceneLoad and OxSceneWrite.
bool OxSceneFormatSupportsReading(const OtSceneFormatData* f) { return f != nullptr; }
bool OxSceneFormatSupportsWriting(const OtSceneFormatData* f) { return f != nullptr; }
