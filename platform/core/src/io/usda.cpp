// USD text: the writer places each node where USD programs look for it (shapes, lights and
// cameras in the hierarchy their names give, shader nodes inside the material prim of the
// first shape that uses them, everything else below "/Render") and gives it the schema
// attributes those programs read; the renderer's own parameters follow as "ostrel:"
// attributes. The reader takes the "ostrel:" attributes alone, so a load is exact.
#include "usda.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scene/metadata_store.h"
#include "scene_text.h"
#include "base/text_format.h"

namespace ox {
namespace {

// Attribute names of the renderer's own data.
constexpr const char* kEntry = "ostrel:entry";
constexpr const char* kName = "ostrel:name";
// The prefixes end in ':' because the encoded name of the parameter or link input follows
// directly. PropertyLine tells the kinds apart by these prefixes, so changing one makes files
// already written unreadable.
constexpr const char* kParam = "ostrel:param:";
constexpr const char* kArray = "ostrel:array:";
constexpr const char* kDeclare = "ostrel:declare:";
constexpr const char* kLink = "ostrel:link:";
constexpr const char* kDisabled = "ostrel:disabled";
constexpr const char* kOldPrimPrefix = "Ostrel_";  // files whose prims were typed by entry

// A string shorter than the prefix compares as different, so no length check is needed.
bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// A prim or attribute name part: letters, digits and '_' stay, anything else is "_xHH_".
std::string UsdIdentifier(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '_') {
      out += char(c);
    } else {
      // The longest text is five characters and the terminator, as in "_x2E_" for a dot: "a.b"
      // becomes "a_x2E_b". Colons are encoded too, which keeps the writer's own separators such as
      // ":output" distinct from the characters of a name.
      char hex[8];
      std::snprintf(hex, sizeof hex, "_x%02X_", c);
      out += hex;
    }
  }
  if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out = "_" + out;
  return out;
}

// Turns "_xHH_" back into its byte, so "a_x2E_b" gives "a.b". An underscore that doesn't begin a
// complete escape of five characters is copied as it stands.
std::string UsdDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned value = 0;
    if (text.compare(i, 2, "_x") == 0 && i + 5 <= text.size() && text[i + 4] == '_' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) && std::isxdigit(static_cast<unsigned char>(text[i + 3])) &&
        std::sscanf(text.substr(i + 2, 2).c_str(), "%2x", &value) == 1) {
      out += char(value);
      // Four here and one from the loop step over the five characters of the escape.
      i += 4;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Gives null for types without a scalar form here, such as nodes and arrays. Attribute handles
// those two before it asks, and writes no line for another type that gets null.
const char* UsdTypeName(uint8_t type) {
  switch (type) {
    case OX_TYPE_BYTE:  // as int: not every reader knows "uchar"; the parameter's type says what it is
    case OX_TYPE_INT: return "int";
    case OX_TYPE_UINT:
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

std::string Tuple(const float* f, int n) {
  std::string t = "(";
  for (int i = 0; i < n; ++i) t += (i ? ", " : "") + FormatFloat(f[i]);
  return t + ")";
}

std::string MatrixText(const OtMatrix& m) {
  std::string t = "(";
  for (int row = 0; row < 4; ++row) t += (row ? ", " : "") + Tuple(m[row], 4);
  return t + ")";
}

// A scalar value in USD's syntax: tuples in parentheses, matrices as four rows, booleans as 1
// or 0, enumerations as quoted tokens.
std::string UsdValue(const Value& v, const OtParamEntry* p) {
  const float* f = reinterpret_cast<const float*>(v.raw);
  switch (v.type) {
    case OX_TYPE_BOOLEAN: return v.As<bool>() ? "1" : "0";
    // FormatScalar gets the parameter's entry so that it can tell which enumeration the value
    // belongs to; the quotes make the result a USD token, which PropertyLine takes off again.
    case OX_TYPE_ENUM: return Quote(FormatScalar(v, p));
    case OX_TYPE_VECTOR2: return Tuple(f, 2);
    case OX_TYPE_RGB:
    case OX_TYPE_VECTOR: return Tuple(f, 3);
    case OX_TYPE_RGBA: return Tuple(f, 4);
    case OX_TYPE_MATRIX: return MatrixText(*reinterpret_cast<const OtMatrix*>(v.raw));
    default: return FormatScalar(v, p);
  }
}

// Reading a node's values for the schema attributes: the set value, else the entry's default.
const Value* ParamValue(const OtNode* n, const char* name, uint8_t type) {
  const ParamRef ref = FindParamRef(n, OtString(name));
  // The slot's set flag is not asked for, which is how an entry's default gets through. A value of
  // another type counts as missing, for example a float parameter that holds an array of keys, and
  // the callers then use their fallback.
  if (!ref.slot || ref.slot->value.type != type) return nullptr;
  return &ref.slot->value;
}
float Float(const OtNode* n, const char* name, float fallback) {
  const Value* v = ParamValue(n, name, OX_TYPE_FLOAT);
  return v ? v->As<float>() : fallback;
}
OtRGB Colour(const OtNode* n, const char* name, OtRGB fallback) {
  const Value* v = ParamValue(n, name, OX_TYPE_RGB);
  return v ? v->As<OtRGB>() : fallback;
}
const OtArray* Array(const OtNode* n, const char* name) {
  const ParamRef ref = FindParamRef(n, OtString(name));
  // Unlike ParamValue this wants a value that was set, so an array that is merely the entry's
  // default reads as null.
  return ref.slot && ref.slot->set && ref.slot->value.type == OX_TYPE_ARRAY ? ref.slot->value.array.get() : nullptr;
}
std::string String(const OtNode* n, const char* name) {
  const Value* v = ParamValue(n, name, OX_TYPE_STRING);
  // The string's c_str() can be null, and a std::string must not be built from a null pointer.
  return v && v->str.c_str() ? v->str.c_str() : "";
}

// The first motion key of an array: its element count.
uint32_t FirstKey(const OtArray* a) { return a ? a->elements : 0; }

// A float that may be animated: the value, or the first element of its key array.
const float* FirstFloat(const OtNode* n, const char* name, float& value) {
  // The number is stored in the caller's variable and the result points to that variable, so it is
  // valid as long as the variable is. Null means neither a float nor a float array with elements
  // was found.
  if (const Value* v = ParamValue(n, name, OX_TYPE_FLOAT)) return &(value = v->As<float>());
  const OtArray* keys = Array(n, name);
  if (!keys || keys->type != OX_TYPE_FLOAT || FirstKey(keys) == 0) return nullptr;
  return &(value = OxArrayGetFlt(keys, 0));
}

// Widens the three integer element types to one so that Mesh can compare and print them alike. A
// null array and an element type that is not listed both give an empty list, which the callers
// treat as "not given".
std::vector<long long> Integers(const OtArray* a) {
  std::vector<long long> out;
  for (uint32_t i = 0; i < FirstKey(a); ++i) switch (a->type) {
      case OX_TYPE_BYTE: out.push_back(OxArrayGetByte(a, i)); break;
      case OX_TYPE_INT: out.push_back(OxArrayGetInt(a, i)); break;
      case OX_TYPE_UINT: out.push_back(OxArrayGetUInt(a, i)); break;
      default: return {};
    }
  return out;
}

// Callers name Element explicitly, as in ListText<long long>: a lambda converts to the
// std::function parameter then, while deduction from it would fail.
template <typename Element>
std::string ListText(const std::vector<Element>& items, const std::function<std::string(const Element&)>& text) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + text(items[i]);
  return out + "]";
}

std::string IntList(const std::vector<long long>& items) {
  return ListText<long long>(items, [](const long long& v) { return std::to_string(v); });
}

// Having a "matrix" parameter is part of the test, so a shape, light or camera without one is
// placed below "/Render" and gets no transform lines.
bool IsXformable(const OtNode* n) {
  return (n->entry->type & (OX_NODE_SHAPE | OX_NODE_LIGHT | OX_NODE_CAMERA)) && n->entry->FindParam(OtString("matrix"));
}

// The USD schema of a node's prim.
const char* SchemaOf(const OtNode* n) {
  const std::string entry = n->entry->name.str();
  // The order of the tests matters. Meshes, cameras and lights usually have a matrix as well, and
  // would come out as plain "Xform" if IsXformable were asked first. WritePrim picks the schema
  // attributes by the names returned here.
  if (entry == "polymesh") return "Mesh";
  if (n->entry->type & OX_NODE_CAMERA) return "Camera";
  if (n->entry->type & OX_NODE_LIGHT) {
    if (entry == "distant_light") return "DistantLight";
    if (entry == "quad_light") return "RectLight";
    if (entry == "disk_light") return "DiskLight";
    if (entry == "cylinder_light") return "CylinderLight";
    if (entry == "skydome_light") return "DomeLight";
    if (entry == "point_light" || entry == "spot_light" || entry == "photometric_light") return "SphereLight";
    return "Xform";
  }
  if (IsXformable(n)) return "Xform";
  if (n->entry->type & OX_NODE_SHADER) return "Shader";
  return "Scope";
}

// The last part of a node name ("/a/b|c" gives "b|c"), or the entry's name for an unnamed node.
std::string LeafName(const OtNode* n) {
  const std::string name = n->name.str();
  const size_t slash = name.find_last_of('/');
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  return leaf.empty() ? n->entry->name.str() : leaf;
}

// Works in two steps. The constructor gathers the nodes and Place gives them their prims, then
// Write prints the tree. Paths must be complete before printing, because a relationship may point
// to a prim further down. The nodes are held by plain pointers and must outlive the writer.
class UsdWriter {
 public:
  UsdWriter(const OtUniverse* u, int mask, int frame) : frame_(frame) {
    std::lock_guard lock(u->mutex);
    for (auto& n : u->nodes) {
      // Counts names over the whole universe, including nodes the mask leaves out: Ref may use a
      // name alone only if no other node shares it.
      ++name_count_[n->name.str()];
      if (n->entry->type & mask) nodes_.push_back(n.get());
      if (n->entry->type & OX_NODE_OPTIONS) {
        const Value* width = ParamValue(n.get(), "xres", OX_TYPE_INT);
        const Value* height = ParamValue(n.get(), "yres", OX_TYPE_INT);
        // Without a usable resolution aspect_ stays 0, and Camera then leaves out the vertical
        // aperture.
        if (width && height && height->As<int>() > 0) aspect_ = float(width->As<int>()) / float(height->As<int>());
        const Value* meters = ParamValue(n.get(), "meters_per_unit", OX_TYPE_FLOAT);
        if (meters && meters->As<float>() > 0.0f) meters_per_unit_ = meters->As<float>();
      }
    }
    Place();
  }

  // A negative frame gives a complete layer with header and metadata. Otherwise the result is one
  // "class" block without a header, to be appended to a layer; Make passes over such blocks when
  // the file is read. The text gathers in out_, so call this once per writer.
  std::string Write(const OtMetadataStore* store) {
    if (frame_ < 0) {
      out_ << kUsdaHeader << "\n(\n";
      if (store && !MetadataStoreItems(store).empty()) {
        out_ << "    customLayerData = {\n";
        for (auto& [key, value] : MetadataStoreItems(store)) {
          const char* type = value.type == OX_TYPE_STRING ? "string" : value.type == OX_TYPE_INT ? "int"
                             : value.type == OX_TYPE_BOOLEAN ? "bool" : "float";
          out_ << "        " << type << ' ' << UsdIdentifier(key) << " = " << UsdValue(value, nullptr) << "\n";
        }
        out_ << "    }\n";
      }
      // USD takes a layer without a unit as centimetres; the universe's unit is a metre unless
      // its options say otherwise.
      out_ << "    metersPerUnit = " << meters_per_unit_ << "\n";
      out_ << "    upAxis = \"Y\"\n)\n";
      // The root in prims_[0] stands for the layer itself and is not printed, so writing starts at
      // its children.
      for (int child : prims_[0].children) WritePrim(child, "");
    } else {
      out_ << "\nclass \"" << FrameScope() << "\"\n{\n";
      for (int child : prims_[0].children) WritePrim(child, "    ");
      out_ << "}\n";
    }
    return out_.str();
  }

 private:
  // A node of the prim tree. Parents and children refer to one another by index into prims_,
  // because the vector moves its elements as it grows. A prim with neither node nor material
  // merely groups others.
  struct Prim {
    std::string name, path, schema;
    const OtNode* node = nullptr;
    const OtNode* material = nullptr;  // a material prim: its renderer surface
    std::vector<int> children;
    std::map<std::string, int> by_name;
    bool transformed = false;  // the prim or an ancestor has a transform
  };

  std::string FrameScope() const {
    char scope[32];
    // Frame 7 gives "frame_0007"; a number with more than four digits is written in full.
    std::snprintf(scope, sizeof scope, "frame_%04d", frame_);
    return scope;
  }

  // The child of a prim by name, made (with the schema) when missing.
  int Child(int parent, const std::string& name, const char* schema) {
    // An existing child is returned as it is and the schema passed in is ignored, which is why
    // NodeChild sets the schema again.
    if (auto it = prims_[size_t(parent)].by_name.find(name); it != prims_[size_t(parent)].by_name.end()) return it->second;
    Prim prim;
    prim.name = name;
    prim.path = prims_[size_t(parent)].path + "/" + name;
    prim.schema = schema;
    // The prim is completed before it is added, and the parent is looked up anew afterwards:
    // push_back may move the vector, so a reference to the parent taken earlier would dangle.
    prims_.push_back(prim);
    const int index = int(prims_.size() - 1);
    prims_[size_t(parent)].children.push_back(index);
    prims_[size_t(parent)].by_name[name] = index;
    return index;
  }

  // A new child for a node: its name made unique among its siblings.
  int NodeChild(int parent, const std::string& wanted, const OtNode* n) {
    std::string name = wanted;
    for (int i = 1;; ++i) {
      // A name is free if no sibling has it or if the sibling is a mere grouping prim. When "/a/b"
      // comes first it makes an Xform "a", and a node called "/a" later takes that prim over and
      // keeps "b" below it. A real clash gives "b", "b_1", "b_2".
      auto it = prims_[size_t(parent)].by_name.find(name);
      if (it == prims_[size_t(parent)].by_name.end() || (!prims_[size_t(it->second)].node && !prims_[size_t(it->second)].material))
        break;
      name = wanted + "_" + std::to_string(i);
    }
    const int index = Child(parent, name, SchemaOf(n));
    prims_[size_t(index)].schema = SchemaOf(n);
    prims_[size_t(index)].node = n;
    prim_of_[n] = index;
    return index;
  }

  // Three passes whose order counts: named shapes, lights and cameras, then materials with their
  // shader graphs, then whatever has no prim yet. The last pass relies on prim_of_ being filled by
  // the first two. The numbering at the end needs the finished tree.
  void Place() {
    Prim root;
    // A frame's paths begin with its class, for example "/frame_0007/a", so its relationships stay
    // within that block.
    root.path = frame_ < 0 ? "" : "/" + FrameScope();
    prims_.push_back(root);
    // Shapes, lights and cameras in the hierarchy of their names.
    for (const OtNode* n : nodes_) {
      const std::string name = n->name.str();
      // Names without a leading '/' say nothing about a hierarchy; those nodes fall through to the
      // last pass.
      if (!IsXformable(n) || name.empty() || name[0] != '/') continue;
      int parent = 0;
      std::vector<std::string> parts;
      std::istringstream in(name);
      for (std::string part; std::getline(in, part, '/');)
        if (!part.empty()) parts.push_back(UsdIdentifier(part));
      if (parts.empty()) continue;
      // All parts but the last are parents. "/a/b/c" finds or makes "a" and "b", and the node
      // itself becomes "c".
      for (size_t i = 0; i + 1 < parts.size(); ++i) parent = Child(parent, parts[i], "Xform");
      NodeChild(parent, parts.back(), n);
    }
    // A material per shader that shapes are given; its graph's nodes inside it.
    std::set<const OtNode*> written(nodes_.begin(), nodes_.end());
    for (const OtNode* n : nodes_)
      for (const OtNode* shader : (n->entry->type & OX_NODE_SHAPE) ? ShapeShaders(n) : std::vector<const OtNode*>{}) {
        // A shader shared by several shapes gets one material, made at the first shape that uses
        // it. A shader the mask leaves out gets none.
        if (material_of_.count(shader) || !written.count(shader)) continue;
        const int materials = Child(0, "Materials", "Scope");
        const int material = NodeChild(materials, UsdIdentifier(LeafName(shader)), shader);
        // NodeChild was called for its unique name and has entered the prim as the shader's own.
        // That is undone here: the prim becomes the material, and erasing the shader from prim_of_
        // lets the walk below give it a prim inside the material.
        prims_[size_t(material)].node = nullptr;
        prims_[size_t(material)].material = shader;
        prims_[size_t(material)].schema = "Material";
        prim_of_.erase(shader);
        material_of_[shader] = material;
        std::vector<const OtNode*> stack{shader};
        while (!stack.empty()) {
          const OtNode* s = stack.back();
          stack.pop_back();
          // A shader that already has a prim is not placed again; links from other graphs point to
          // the one prim it has. The same test ends the walk when links form a circle.
          if (prim_of_.count(s) || !written.count(s) || !(s->entry->type & OX_NODE_SHADER)) continue;
          NodeChild(material, UsdIdentifier(LeafName(s)), s);
          for (const auto& [input, link] : s->links) stack.push_back(link.source);
        }
      }
    // The rest below "/Render".
    for (const OtNode* n : nodes_) {
      if (prim_of_.count(n)) continue;
      NodeChild(Child(0, "Render", "Scope"), UsdIdentifier(n->name.empty() ? n->entry->name.str() : LeafName(n)), n);
    }
    // Renderer nodes in the order the reader meets them, for references by position.
    std::vector<int> stack{0};
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      // The number is the count before the insertion, as the right side of an assignment is
      // evaluated first, so the first node gets 0. Children are pushed in reverse to be visited in
      // file order. Make walks the same way, and the two walks must stay alike or "@N" references
      // would name other nodes.
      if (prims_[size_t(p)].node) index_[prims_[size_t(p)].node] = int(index_.size());
      for (auto it = prims_[size_t(p)].children.rbegin(); it != prims_[size_t(p)].children.rend(); ++it) stack.push_back(*it);
    }
  }

  // An empty path stands for a null node or one that has no prim. Attribute then writes a
  // relationship without a target, and OwnAttributes leaves the link out.
  std::string PathOf(const void* node) {
    auto it = prim_of_.find(static_cast<const OtNode*>(node));
    return it == prim_of_.end() ? std::string() : prims_[size_t(it->second)].path;
  }

  // A node reference inside an array's text: a unique name, else the position.
  std::string Ref(const void* node) {
    auto* n = static_cast<const OtNode*>(node);
    if (!n) return "null";
    // A name shared by two nodes would be ambiguous, so the position is used for it, for example
    // "@3" for the fourth renderer node in the file.
    if (!n->name.empty() && name_count_[n->name.str()] == 1) return Quote(n->name.c_str());
    if (auto idx = index_.find(n); idx != index_.end()) return "@" + std::to_string(idx->second);
    OxMsgWarning("OxSceneWrite: a reference to an unnamed node that is not written is dropped");
    return "null";
  }

  // Adds one level of indentation, since attributes stand inside the braces of the prim whose
  // indent is passed.
  void Line(const std::string& indent, const std::string& text) { out_ << indent << "    " << text << "\n"; }

  void Transform(const Prim& prim, const OtNode* n, const std::string& indent) {
    const OtArray* matrix = Array(n, "matrix");
    // Element 0 is the matrix of the first motion key; the schema line carries that one alone,
    // while the full array follows as the renderer's own attribute.
    if (!matrix || matrix->type != OX_TYPE_MATRIX || FirstKey(matrix) == 0) return;
    Line(indent, "matrix4d xformOp:transform = " + MatrixText(OxArrayGetMtx(matrix, 0)));
    // The renderer's matrices place nodes in the world: below a transformed prim the parent's
    // transform is not inherited.
    Line(indent, std::string("uniform token[] xformOpOrder = [") + (prim.transformed ? "\"!resetXformStack!\", " : "") +
                     "\"xformOp:transform\"]");
  }

  // Describes the mesh at its first motion key. The reader doesn't use these lines for prims that
  // have a renderer entry, so what is left out here is not lost on a load.
  void Mesh(const OtNode* n, const std::string& indent) {
    const OtArray* vlist = Array(n, "vlist");
    if (!vlist || vlist->type != OX_TYPE_VECTOR) return;
    std::vector<OtVector> points;
    for (uint32_t i = 0; i < FirstKey(vlist); ++i) points.push_back(OxArrayGetVec(vlist, i));
    const std::vector<long long> vidxs = Integers(Array(n, "vidxs"));
    std::vector<long long> nsides = Integers(Array(n, "nsides"));
    // A mesh without face sizes is taken as triangles: six indices give two faces of three
    // corners.
    if (nsides.empty()) nsides.assign(vidxs.size() / 3, 3);
    auto vector = [](const OtVector& v) { return Tuple(&v.x, 3); };
    Line(indent, "point3f[] points = " + ListText<OtVector>(points, vector));
    Line(indent, "int[] faceVertexCounts = " + IntList(nsides));
    Line(indent, "int[] faceVertexIndices = " + IntList(vidxs));
    // An empty mesh has no bounds to start from, so no extent is written for it.
    if (!points.empty()) {
      OtVector lo = points[0], hi = points[0];
      for (const OtVector& p : points) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
      }
      Line(indent, "float3[] extent = [" + vector(lo) + ", " + vector(hi) + "]");
    }
    const OtArray* nlist = Array(n, "nlist");
    if (nlist && nlist->type == OX_TYPE_VECTOR) {
      const std::vector<long long> nidxs = Integers(Array(n, "nidxs"));
      std::vector<OtVector> normals;
      bool valid = true;
      if (!nidxs.empty() && nidxs.size() == vidxs.size()) {
        for (long long i : nidxs) {
          // Once an index is out of range, valid stays false and nothing more is read from nlist;
          // the normals line is then left out altogether, since a shortened list would no longer
          // match the corners.
          valid &= i >= 0 && i < (long long)FirstKey(nlist);
          if (valid) normals.push_back(OxArrayGetVec(nlist, uint32_t(i)));
        }
      } else {
        for (uint32_t i = 0; i < FirstKey(nlist); ++i) normals.push_back(OxArrayGetVec(nlist, i));
        valid = normals.size() == points.size();
      }
      if (valid)
        Line(indent, "normal3f[] normals = " + ListText<OtVector>(normals, vector) + " (interpolation = \"" +
                         (nidxs.empty() ? "vertex" : "faceVarying") + "\")");
    }
    const OtArray* uvlist = Array(n, "uvlist");
    if (uvlist && uvlist->type == OX_TYPE_VECTOR2) {
      std::vector<OtVector2> uvs;
      for (uint32_t i = 0; i < FirstKey(uvlist); ++i) uvs.push_back(OxArrayGetVec2(uvlist, i));
      const std::vector<long long> uvidxs = Integers(Array(n, "uvidxs"));
      const bool indexed = !uvidxs.empty() && uvidxs.size() == vidxs.size();
      // Texture coordinates are written if there is an index for each face corner or a coordinate
      // for each point. With other counts a USD program could not assign them, so nothing is
      // written.
      if (indexed || uvs.size() == points.size()) {
        Line(indent, "texCoord2f[] primvars:st = " + ListText<OtVector2>(uvs, [](const OtVector2& v) { return Tuple(&v.x, 2); }) +
                         " (interpolation = \"" + (indexed ? "faceVarying" : "vertex") + "\")");
        if (indexed) Line(indent, "int[] primvars:st:indices = " + IntList(uvidxs));
      }
    }
    const ParamRef subdiv = FindParamRef(n, OtString("subdiv_type"));
    std::string scheme = "none";
    // The type is compared as name and as number, whichever FormatScalar gives. An unset or
    // different value keeps "none", which tells USD programs to show the polygons as they are.
    if (subdiv.slot && subdiv.slot->set) {
      const std::string type = FormatScalar(subdiv.slot->value, subdiv.entry_param);
      if (type == "catclark" || type == "1") scheme = "catmullClark";
      else if (type == "linear" || type == "2") scheme = "bilinear";
    }
    Line(indent, "uniform token subdivisionScheme = \"" + scheme + "\"");
  }

  void Light(const OtNode* n, const std::string& indent) {
    // The fallbacks in this method serve entries that lack the parameter or hold it with another
    // type; an entry's own default comes through ParamValue.
    const OtRGB colour = Colour(n, "color", {1, 1, 1});
    Line(indent, "color3f inputs:color = " + Tuple(&colour.r, 3));
    Line(indent, "float inputs:intensity = " + FormatFloat(Float(n, "intensity", 1)));
    Line(indent, "float inputs:exposure = " + FormatFloat(Float(n, "exposure", 0)));
    if (const Value* normalize = ParamValue(n, "normalize", OX_TYPE_BOOLEAN))
      Line(indent, std::string("bool inputs:normalize = ") + (normalize->As<bool>() ? "1" : "0"));
    // Radius and angle are written just for lights that have such a float parameter, so that
    // others don't claim a size of 0.
    if (ParamValue(n, "radius", OX_TYPE_FLOAT)) Line(indent, "float inputs:radius = " + FormatFloat(Float(n, "radius", 0)));
    if (ParamValue(n, "angle", OX_TYPE_FLOAT)) Line(indent, "float inputs:angle = " + FormatFloat(Float(n, "angle", 0)));
    if (n->entry->name.str() == "quad_light") RectSize(n, indent);
  }

  // A rect light's size: the extent of the quad's corners in the light's own plane.
  void RectSize(const OtNode* n, const std::string& indent) {
    const OtArray* vertices = Array(n, "vertices");
    if (!vertices || vertices->type != OX_TYPE_VECTOR || FirstKey(vertices) == 0) return;
    // The corners are taken in the light's own space, before its matrix. Corners from (-1, -1, 0)
    // to (1, 1, 0) give a width and height of 2.
    OtVector low = OxArrayGetVec(vertices, 0), high = low;
    for (uint32_t i = 1; i < FirstKey(vertices); ++i) {
      const OtVector v = OxArrayGetVec(vertices, i);
      low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
      high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    Line(indent, "float inputs:width = " + FormatFloat(high.x - low.x));
    Line(indent, "float inputs:height = " + FormatFloat(high.y - low.y));
  }

  void Camera(const OtNode* n, const std::string& indent) {
    const bool ortho = n->entry->name.str() == "ortho_camera";
    Line(indent, std::string("token projection = \"") + (ortho ? "orthographic" : "perspective") + "\"");
    // The fallbacks count if the entry has no float parameter of that name.
    const float clip[2] = {Float(n, "near_clip", 0.0001f), Float(n, "far_clip", 1e30f)};
    Line(indent, "float2 clippingRange = " + Tuple(clip, 2));
    float degrees = 0;
    if (!ortho && FirstFloat(n, "fov", degrees)) {
      // A 36 mm wide aperture behind the lens that gives the camera's horizontal view, and
      // the picture's proportion for its height.
      constexpr float kAperture = 36;
      const float fov = degrees * float(M_PI) / 180.0f;
      Line(indent, "float horizontalAperture = " + FormatFloat(kAperture));
      // The height follows from the picture's proportion: at 1920 by 1080 the aperture is 36 /
      // 1.7778 = 20.25.
      if (aspect_ > 0) Line(indent, "float verticalAperture = " + FormatFloat(kAperture / aspect_));
      // Half the aperture over the tangent of half the angle. A view of 90 degrees gives 36 / (2 *
      // tan 45) = 18.
      Line(indent, "float focalLength = " + FormatFloat(kAperture / (2 * std::tan(fov / 2))));
    }
  }

  // The image a surface colour reads, directly or as a layer of a blend.
  static const OtNode* ColourImage(const OtNode* surface, const char* input) {
    auto it = surface->links.find(input);
    if (it == surface->links.end()) return nullptr;
    const OtNode* source = it->second.source;
    if (source->entry->name.str() == "layer_rgba")
      for (const char* layer : {"input2", "input1"})
        if (auto l = source->links.find(layer); l != source->links.end()) source = l->second.source;
    // Null for a source that is not an image node makes PreviewSurface write the constant colour.
    return source->entry->name.str() == "image" ? source : nullptr;
  }

  // The material's preview surface: the renderer surface's colours for USD programs.
  void PreviewSurface(const Prim& prim, const std::string& indent) {
    const OtNode* s = prim.material;
    const std::string entry = s->entry->name.str();
    // Starting values for what the branches below don't set: lambert, for instance, keeps the
    // roughness of 0.5 and opacity of 1.
    OtRGB diffuse = {0.18f, 0.18f, 0.18f}, emissive = {0, 0, 0};
    float roughness = 0.5f, metallic = 0, opacity = 1, ior = 1.5f;
    const char* colourInput = "base_color";
    if (entry == "standard_surface") {
      const OtRGB base = Colour(s, "base_color", {1, 1, 1});
      const float weight = Float(s, "base", 0.8f);
      // The preview surface has no separate weight, so it goes into the colour: white with a base
      // of 0.8 gives (0.8, 0.8, 0.8). Emission is treated alike.
      diffuse = {base.r * weight, base.g * weight, base.b * weight};
      const OtRGB e = Colour(s, "emission_color", {1, 1, 1});
      const float emission = Float(s, "emission", 0);
      emissive = {e.r * emission, e.g * emission, e.b * emission};
      roughness = Float(s, "specular_roughness", 0.2f);
      metallic = Float(s, "metalness", 0);
      // Transmission has no direct counterpart in the preview surface, so a fully transmitting
      // surface appears with opacity 0.
      opacity = 1 - Float(s, "transmission", 0);
      ior = Float(s, "specular_IOR", 1.5f);
    } else if (entry == "lambert") {
      colourInput = "Kd_color";
      const OtRGB kd = Colour(s, "Kd_color", {1, 1, 1});
      const float weight = Float(s, "Kd", 0.7f);
      diffuse = {kd.r * weight, kd.g * weight, kd.b * weight};
    } else {
      // An entry that is neither of the two is tried with a "color" parameter, and stays at the
      // grey above if it has none of type RGB.
      colourInput = "color";
      diffuse = Colour(s, "color", diffuse);
    }
    const std::string inner = indent + "    ";
    const std::string path = prim.path;
    const OtNode* image = ColourImage(s, colourInput);
    out_ << "\n" << inner << "def Shader \"PreviewSurface\"\n" << inner << "{\n";
    Line(inner, "uniform token info:id = \"UsdPreviewSurface\"");
    // With an image the colour is a connection to the texture prim written further down, and the
    // constant diffuse colour is not used.
    if (image) Line(inner, "color3f inputs:diffuseColor.connect = <" + path + "/DiffuseTexture.outputs:rgb>");
    else Line(inner, "color3f inputs:diffuseColor = " + Tuple(&diffuse.r, 3));
    Line(inner, "color3f inputs:emissiveColor = " + Tuple(&emissive.r, 3));
    Line(inner, "float inputs:roughness = " + FormatFloat(roughness));
    Line(inner, "float inputs:metallic = " + FormatFloat(metallic));
    Line(inner, "float inputs:opacity = " + FormatFloat(opacity));
    Line(inner, "float inputs:ior = " + FormatFloat(ior));
    Line(inner, "token outputs:surface");
    out_ << inner << "}\n";
    // The two texture prims exist for the diffuse connection alone. Like the preview surface they
    // carry no renderer entry, so they get no number when the file is read.
    if (!image) return;
    const std::string space = String(image, "color_space");
    out_ << "\n" << inner << "def Shader \"DiffuseTexture\"\n" << inner << "{\n";
    Line(inner, "uniform token info:id = \"UsdUVTexture\"");
    Line(inner, "asset inputs:file = @" + String(image, "filename") + "@");
    Line(inner, "float2 inputs:st.connect = <" + path + "/TextureCoordinates.outputs:result>");
    // "sRGB" is kept, an empty name or "auto" leaves the choice to the reading program, and
    // another colour space is passed as "raw", that is, without conversion.
    Line(inner, std::string("token inputs:sourceColorSpace = \"") +
                    (space == "sRGB" ? "sRGB" : space.empty() || space == "auto" ? "auto" : "raw") + "\"");
    Line(inner, "float3 outputs:rgb");
    out_ << inner << "}\n";
    out_ << "\n" << inner << "def Shader \"TextureCoordinates\"\n" << inner << "{\n";
    Line(inner, "uniform token info:id = \"UsdPrimvarReader_float2\"");
    // "st" must match the primvar name that Mesh writes, otherwise the texture finds no
    // coordinates.
    Line(inner, "string inputs:varname = \"st\"");
    Line(inner, "float2 outputs:result");
    out_ << inner << "}\n";
  }

  void Attribute(const std::string& indent, const std::string& name, const Value& v, const OtParamEntry* p) {
    if (v.type == OX_TYPE_NODE) {
      const std::string target = PathOf(v.As<void*>());
      // A null reference or a node without a prim gives a relationship with no target, which
      // PropertyLine reads back as "null".
      Line(indent, "custom rel " + std::string(kParam) + name + (target.empty() ? "" : " = <" + target + ">"));
      return;
    }
    if (v.type == OX_TYPE_ARRAY) {
      // The array travels as scene-file text in a quoted string, so its keys, element type and
      // nesting are kept. The reader just takes off the quotes.
      Line(indent, "custom string " + std::string(kArray) + name + " = " +
                       Quote(ArrayText(v.array.get(), [this](const void* node) { return Ref(node); })));
      return;
    }
    if (const char* type = UsdTypeName(v.type))
      Line(indent, "custom " + std::string(type) + ' ' + kParam + name + " = " + UsdValue(v, p));
  }

  // The renderer's own data of a node.
  void OwnAttributes(const OtNode* n, const std::string& indent) {
    Line(indent, std::string("custom string ") + kEntry + " = " + Quote(n->entry->name.c_str()));
    if (!n->name.empty()) Line(indent, std::string("custom string ") + kName + " = " + Quote(n->name.c_str()));
    for (size_t i = 1; i < n->params.size(); ++i) {
      const ParamSlot& slot = n->params[i];
      // The node's slots and the entry's parameters run in parallel, so one index serves both.
      // Values left at their default are not written.
      if (slot.set && SceneWritable(slot.value)) Attribute(indent, n->entry->params[i]->name.str(), slot.value, n->entry->params[i].get());
    }
    for (auto& up : n->user_params) {
      const std::string name = UsdIdentifier(up->decl.name.str());
      // The declaration goes before the value because the reader turns the lines into scene text
      // in the order it meets them. A companion parameter gets its value but no declaration line.
      if (!up->companion) Line(indent, "custom string " + std::string(kDeclare) + name + " = " + Quote(DeclarationText(up->decl)));
      if (up->slot.set && SceneWritable(up->slot.value)) Attribute(indent, name, up->slot.value, nullptr);
    }
    for (auto& [input, link] : n->links) {
      const std::string target = PathOf(link.source);
      if (target.empty()) continue;
      const std::string name = kLink + UsdIdentifier(input);
      // A link takes two lines, the relationship and the ":output" string beside it. FlushLink
      // waits for both, so the second is written even if the output text is empty.
      Line(indent, "custom rel " + name + " = <" + target + ">");
      Line(indent, "custom string " + name + ":output = " + Quote(LinkOutputText(link)));
    }
    if (n->disabled) Line(indent, std::string("custom bool ") + kDisabled + " = 1");
  }

  void WritePrim(int index, const std::string& indent) {
    // Holding a reference is fine here, as no prim is added once Place is done.
    Prim& prim = prims_[size_t(index)];
    const OtNode* n = prim.node;
    const bool transformed = n && IsXformable(n) && Array(n, "matrix");
    // Passes on to the children whether this prim or one above it has a matrix, before they are
    // written. Transform reads the flag to decide on the reset of the transform stack.
    for (int child : prim.children) prims_[size_t(child)].transformed = prim.transformed || transformed;
    std::vector<const OtNode*> shaders = n && n->entry->name.str() == "polymesh" ? ShapeShaders(n) : std::vector<const OtNode*>{};
    // The first shader of the shape decides the binding. It is missing from material_of_ if the
    // mask left it out, and then no binding is written.
    const bool bound = !shaders.empty() && material_of_.count(shaders[0]);
    out_ << "\n" << indent << "def " << prim.schema << " \"" << prim.name << "\"";
    // The closing parenthesis gets a line to itself, which is how the parser recognises the end of
    // a metadata block.
    if (bound) out_ << " (\n" << indent << "    prepend apiSchemas = [\"MaterialBindingAPI\"]\n" << indent << ")";
    out_ << "\n" << indent << "{\n";
    if (prim.material) {
      Line(indent, "token outputs:surface.connect = <" + prim.path + "/PreviewSurface.outputs:surface>");
      // The renderer's own surface is offered next to the preview surface under a separate output,
      // provided it has a prim.
      if (prim_of_.count(prim.material))
        Line(indent, "token outputs:ostrel:surface.connect = <" + PathOf(prim.material) + ".outputs:out>");
      PreviewSurface(prim, indent);
    }
    if (n) {
      if (IsXformable(n)) Transform(prim, n, indent);
      if (prim.schema == "Mesh") Mesh(n, indent);
      if (n->entry->type & OX_NODE_LIGHT) Light(n, indent);
      if (prim.schema == "Camera") Camera(n, indent);
      if (bound) Line(indent, "rel material:binding = <" + prims_[size_t(material_of_[shaders[0]])].path + ">");
      if (prim.schema == "Shader") {
        Line(indent, "uniform token info:id = " + Quote("ostrel:" + n->entry->name.str()));
        Line(indent, "token outputs:out");
      }
      OwnAttributes(n, indent);
    }
    for (int child : prim.children) WritePrim(child, indent + "    ");
    out_ << indent << "}\n";
  }

  int frame_;
  float aspect_ = 0;  // the picture's width over its height, from the options
  // Taken from a float parameter. The stream's default of six digits prints 0.01 for it rather
  // than the longer number that widening to double produces.
  double meters_per_unit_ = 1.0;  // the options' length unit
  std::vector<const OtNode*> nodes_;
  std::map<std::string, int> name_count_;
  std::vector<Prim> prims_;
  std::map<const OtNode*, int> prim_of_;      // renderer node to its prim
  std::map<const OtNode*, int> material_of_;  // surface shader to its material prim
  // Position of a node among the renderer prims of the text, the number behind "@N".
  std::map<const OtNode*, int> index_;
  std::ostringstream out_;
};

// ---- Reading ----

std::string Trim(const std::string& s) {
  // The '\r' is among the blanks because getline leaves it at the end of lines from files with
  // Windows line ends.
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// One prim as read. Prim 0 is a nameless root with an empty path, so top-level prims get paths
// such as "/a". Line numbers are kept for error messages.
struct ReadPrim {
  std::string path, specifier, type;
  int line = 0;
  std::vector<std::pair<int, std::string>> properties;  // line number, text
  std::vector<int> children;
};

// Prims nest at most this deep in a file that is read: far deeper than the documents the
// writer exports.
constexpr std::size_t kMaxPrimNesting = 1024;

// The prims of the text with their property lines.
class UsdaParser {
 public:
  // Reads line by line with three pieces of state: the stack of open prims, a prim waiting for its
  // '{', and the depth of the metadata block. On failure line_number is the line reached and error
  // says why.
  bool Parse(const std::string& text, int& line_number, std::string& error) {
    if (text.compare(0, std::strlen(kUsdaHeader), kUsdaHeader) != 0) return error = "not a USD text file", false;
    prims_.push_back({});
    std::vector<int> open{0};
    int pending = -1;  // a prim whose '{' is still to come
    int metadata = 0;  // depth of "(" blocks
    std::istringstream in(text);
    line_number = 0;
    for (std::string raw; std::getline(in, raw);) {
      ++line_number;
      const std::string l = Trim(raw);
      if (l.empty() || l[0] == '#') continue;
      // Inside metadata, lines other than lone parentheses are passed over. While the root is the
      // sole prim the block belongs to the layer, and its outermost lines are searched for the
      // unit.
      if (metadata > 0) {
        if (l == "(") ++metadata;
        else if (l == ")") --metadata;
        else if (metadata == 1 && prims_.size() == 1) LayerMetadata(l);
        continue;
      }
      if (l == "(" || (pending >= 0 && l.back() == '(')) {
        metadata = 1;
        continue;
      }
      if (l == "{") {
        // A '{' is accepted straight after a prim line, with or without metadata between them.
        if (pending < 0) return error = "a block without a prim", false;
        // Every prim keeps its whole path: a deeper file would take memory quadratic in its depth.
        if (open.size() > kMaxPrimNesting)
          return error = "prims nest deeper than " + std::to_string(kMaxPrimNesting) + " levels", false;
        // The root lies at the bottom of the stack, so its size here equals the depth of the prim
        // being opened: 1024 levels pass, the next one is refused.
        open.push_back(pending);
        pending = -1;
        continue;
      }
      if (l == "}") {
        // A size of 1 means that just the root is left, and that is never closed.
        if (open.size() < 2) return error = "unbalanced '}'", false;
        open.pop_back();
        continue;
      }
      if (pending >= 0) return error = "expected '{' after the prim", false;
      std::string specifier, type, name;
      if (SplitPrim(l, specifier, type, name)) {
        ReadPrim prim{prims_[size_t(open.back())].path + "/" + name, specifier, type, line_number, {}, {}};
        prims_.push_back(prim);
        pending = int(prims_.size() - 1);
        prims_[size_t(open.back())].children.push_back(pending);
        if (l.back() == '(') metadata = 1;
        continue;
      }
      if (open.size() < 2) return error = "unexpected '" + l + "'", false;
      // One line is one property, the form in which the writer puts them. It is kept as text and
      // interpreted later by SceneTextMaker.
      prims_[size_t(open.back())].properties.emplace_back(line_number, l);
    }
    // At the end the root alone may be open, with no prim waiting for its block and no metadata
    // unfinished.
    if (open.size() != 1 || pending >= 0 || metadata) return error = "the last prim is not closed", false;
    return true;
  }

  const std::vector<ReadPrim>& Prims() const { return prims_; }
  // The layer's metersPerUnit; 0 when the file does not say.
  double MetersPerUnit() const { return meters_per_unit_; }

 private:
  void LayerMetadata(const std::string& l) {
    static constexpr const char* kKey = "metersPerUnit";
    if (l.compare(0, std::strlen(kKey), kKey) != 0) return;
    const std::string rest = Trim(l.substr(std::strlen(kKey)));
    if (rest.empty() || rest[0] != '=') return;
    const std::string number = Trim(rest.substr(1));
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // Zero, negative, infinite and unreadable numbers are ignored, which leaves the 0 that means
    // "not stated".
    if (end != number.c_str() && value > 0.0 && std::isfinite(value)) meters_per_unit_ = value;
  }

  double meters_per_unit_ = 0.0;
  // `def Type "name"`, also `class` and `over`, the type optional, metadata may follow.
  static bool SplitPrim(const std::string& l, std::string& specifier, std::string& type, std::string& name) {
    std::istringstream in(l);
    // False tells Parse that the line is not a prim; inside a block it then becomes a property.
    if (!(in >> specifier) || (specifier != "def" && specifier != "class" && specifier != "over")) return false;
    std::string rest;
    std::getline(in, rest);
    rest = Trim(rest);
    if (!rest.empty() && rest.back() == '(') rest = Trim(rest.substr(0, rest.size() - 1));
    const size_t quote = rest.find('"');
    // The length test refuses a lone quote, which would otherwise serve as both the opening and
    // the closing one.
    if (quote == std::string::npos || rest.size() < quote + 2 || rest.back() != '"') return false;
    type = Trim(rest.substr(0, quote));
    name = rest.substr(quote + 1, rest.size() - quote - 2);
    return !name.empty() && name.find('"') == std::string::npos;
  }

  std::vector<ReadPrim> prims_;
};

// Turns the parsed prims into scene-file text. Make first walks the tree to number the renderer's
// prims and collect other programs' meshes, then writes the blocks. The numbers must exist before
// the blocks are written, because a relationship can point forward. The prims are held by
// reference, so the parser must outlive this object.
class SceneTextMaker {
 public:
  explicit SceneTextMaker(const std::vector<ReadPrim>& prims) : prims_(prims) {}

  bool Make(std::string& scene, int& line_number, std::string& error) {
    // The renderer's prims in the order the writer numbered them; meshes another program
    // wrote (no renderer entry) are read by their schema, placed by the transforms above them.
    std::vector<std::pair<int, Mat>> stack{{0, Identity()}};
    std::vector<std::pair<int, Mat>> foreign;
    while (!stack.empty()) {
      // A copy, not a reference: the element is removed on the next line.
      const auto [p, parent] = stack.back();
      stack.pop_back();
      const ReadPrim& prim = prims_[size_t(p)];
      // The children are not pushed either, so the whole subtree is passed over.
      if (prim.specifier == "class" || prim.specifier == "over") continue;  // appended frames, foreign data
      Mat world = parent;
      if (!EntryOf(prim).empty()) {
        // The block number is the count of renderer prims met before this one. Target looks it up
        // by path, and it has to agree with the writer's index_.
        block_of_[prim.path] = int(order_.size());
        order_.push_back(p);
      } else if (p != 0) {
        line_number = prim.line;
        Mat local;
        if (!LocalTransform(prim, local, error)) return false;
        // Points are rows, so the prim's own transform stands on the left and applies before its
        // parent's.
        world = Multiply(local, parent);
        if (prim.type == "Mesh") foreign.emplace_back(p, world);
        else if (prim.type != "Xform" && prim.type != "Scope" && !prim.type.empty()) skipped_.insert(prim.type);
      }
      for (auto it = prim.children.rbegin(); it != prim.children.rend(); ++it) stack.push_back({*it, world});
    }
    std::ostringstream out;
    out << "### osc 1\n";
    for (const auto& [p, world] : foreign) {
      line_number = prims_[size_t(p)].line;
      if (!ForeignMesh(prims_[size_t(p)], world, out, error)) return false;
    }
    for (int p : order_) {
      const ReadPrim& prim = prims_[size_t(p)];
      const std::string entry = EntryOf(prim);
      const bool old = StartsWith(prim.type, kOldPrimPrefix);
      out << entry << "\n{\n";
      // Half a link left over from one prim must not be completed by a line of the next.
      pending_links_.clear();
      pending_outputs_.clear();
      for (const auto& [number, text] : prim.properties) {
        line_number = number;
        std::string line;
        if (!PropertyLine(text, old, line, error)) return false;
        if (!line.empty()) out << ' ' << line << "\n";
      }
      out << "}\n";
    }
    // A file of the renderer's own keeps its schema prims (materials, scopes) beside its nodes.
    if (!order_.empty()) skipped_.clear();
    scene = out.str();
    return true;
  }

  // Schemas of prims another program wrote that are not read (empty when every prim was).
  const std::set<std::string>& Skipped() const { return skipped_; }

 private:
  // Row-major, points as rows: the translation is the last row, as in the renderer's matrices.
  using Mat = std::array<double, 16>;
  static Mat Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
  static Mat Multiply(const Mat& a, const Mat& b) {
    Mat m{};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) m[size_t(r * 4 + c)] += a[size_t(r * 4 + k)] * b[size_t(k * 4 + c)];
    return m;
  }
  static Mat Rotation(int axis, double degrees) {
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    Mat m = Identity();
    // The two axes that turn. About X they are Y and Z, so 90 degrees take (0, 1, 0) to (0, 0, 1).
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[size_t(i * 4 + i)] = c, m[size_t(i * 4 + j)] = s, m[size_t(j * 4 + i)] = -s, m[size_t(j * 4 + j)] = c;
    return m;
  }

  // The numbers of a property's value ("(1, 2, 3)", "[(...), ...]", "((...), ...)").
  static bool ValueNumbers(const std::string& l, std::vector<double>& numbers) {
    const size_t eq = l.find('=');
    if (eq == std::string::npos) return false;
    std::string text;
    // Brackets and commas become blanks, so "[(1, 2, 3), (4, 5, 6)]" is read as six numbers in a
    // row. The grouping is lost, and callers check the count.
    for (const char c : l.substr(eq + 1)) text += (c == '(' || c == ')' || c == '[' || c == ']' || c == ',') ? ' ' : c;
    std::istringstream in(text);
    numbers.clear();
    for (std::string word; in >> word;) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      // The whole word must be a finite number. An empty list is accepted and gives no numbers.
      if (!end || *end != '\0' || !std::isfinite(v)) return false;
      numbers.push_back(v);
    }
    return true;
  }

  // The value of the prim's attribute `name` ("TYPE name = ..."), or null.
  static const std::string* Property(const ReadPrim& prim, const std::string& name) {
    for (const auto& [number, text] : prim.properties) {
      // The blanks around the name keep it from matching part of a longer one, and the name must
      // stand before the '='. The result is the whole line, from which ValueNumbers takes what
      // follows the '='.
      const size_t at = text.find(" " + name + " ");
      if (at != std::string::npos && text.find('=') > at && !StartsWith(text, "custom ")) return &text;
    }
    return nullptr;
  }

  // A prim's transform from its xformOpOrder: the last op applies to points first.
  bool LocalTransform(const ReadPrim& prim, Mat& local, std::string& error) {
    local = Identity();
    const std::string* order = Property(prim, "xformOpOrder");
    if (!order) return true;
    std::vector<std::string> ops;
    for (size_t q = order->find('"'); q != std::string::npos; q = order->find('"', q + 1)) {
      const size_t end = order->find('"', q + 1);
      if (end == std::string::npos) break;
      ops.push_back(order->substr(q + 1, end - q - 1));
      // Moves to the closing quote, so the loop continues with the next opening one.
      q = end;
    }
    // Runs from the last op to the first, adding each on the right. For an order of translate,
    // scale, a point is therefore scaled first and then moved.
    for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
      const std::string* line = Property(prim, *op);
      std::vector<double> v;
      if (!line || !ValueNumbers(*line, v)) return error = "cannot read " + *op, false;
      Mat m = Identity();
      // Cuts off a suffix after the op's type: "xformOp:translate:pivot" gives
      // "xformOp:translate". The full name was already used to find the value.
      const std::string kind = op->substr(0, op->find(':', std::strlen("xformOp:")));
      if (kind == "xformOp:transform" && v.size() == 16) {
        std::copy(v.begin(), v.end(), m.begin());
      } else if (kind == "xformOp:translate" && v.size() == 3) {
        m[12] = v[0], m[13] = v[1], m[14] = v[2];
      } else if (kind == "xformOp:scale" && v.size() == 3) {
        m[0] = v[0], m[5] = v[1], m[10] = v[2];
      } else if (kind == "xformOp:rotateXYZ" && v.size() == 3) {
        m = Multiply(Multiply(Rotation(0, v[0]), Rotation(1, v[1])), Rotation(2, v[2]));
      } else if ((kind == "xformOp:rotateX" || kind == "xformOp:rotateY" || kind == "xformOp:rotateZ") && v.size() == 1) {
        // The last letter gives the axis: 'X' is 0, 'Y' is 1 and 'Z' is 2.
        m = Rotation(kind.back() - 'X', v[0]);
      } else {
        return error = "the transform op " + *op + " is not read", false;
      }
      local = Multiply(local, m);
    }
    return true;
  }

  // A polymesh block of a Mesh prim: its points, face counts and indices, placed in the world.
  bool ForeignMesh(const ReadPrim& prim, const Mat& world, std::ostream& out, std::string& error) {
    std::vector<double> points, counts, indices;
    const std::string* p = Property(prim, "points");
    const std::string* c = Property(prim, "faceVertexCounts");
    const std::string* i = Property(prim, "faceVertexIndices");
    if (!p || !c || !i || !ValueNumbers(*p, points) || !ValueNumbers(*c, counts) || !ValueNumbers(*i, indices) ||
        points.size() % 3 != 0)
      return error = "the mesh " + prim.path + " has no readable points, faceVertexCounts and faceVertexIndices", false;
    double corners = 0;
    for (const double n : counts) corners += n;
    // Indices arrive as doubles, so besides the range they must be whole numbers. With four
    // points, 0 to 3 pass.
    for (const double k : indices)
      if (k < 0 || k >= double(points.size() / 3) || k != std::floor(k)) return error = "the mesh " + prim.path + " indexes past its points", false;
    if (corners != double(indices.size())) return error = "the mesh " + prim.path + " has faces of more corners than indices", false;
    const auto list = [&out](const std::vector<double>& values) {
      for (const double v : values) out << ' ' << FormatDouble(v);
    };
    // The points are written as they are in the file and the world matrix goes into the block, so
    // the renderer does the placing. The prim's path serves as the name.
    out << "polymesh\n{\n name " << Quote(prim.path) << "\n matrix ARRAY 1 1 MATRIX";
    list(std::vector<double>(world.begin(), world.end()));
    out << "\n vlist ARRAY " << points.size() / 3 << " 1 VECTOR";
    list(points);
    out << "\n nsides ARRAY " << counts.size() << " 1 UINT";
    list(counts);
    out << "\n vidxs ARRAY " << indices.size() << " 1 UINT";
    list(indices);
    out << "\n}\n";
    return true;
  }
  static std::string FormatDouble(double v) {
    char text[32];
    // Nine significant digits are enough to bring back a float exactly.
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
  }

  // The entry of a renderer prim: its "ostrel:entry", or the type of an older file's prim.
  static std::string EntryOf(const ReadPrim& prim) {
    // An older prim carries the entry in its type: "Ostrel_polymesh" gives "polymesh". For the
    // others an empty result means that the prim is not the renderer's.
    if (StartsWith(prim.type, kOldPrimPrefix)) return prim.type.substr(std::strlen(kOldPrimPrefix));
    const std::string key = std::string("custom string ") + kEntry;
    for (const auto& [number, text] : prim.properties)
      if (StartsWith(text, key.c_str())) {
        const size_t eq = text.find('=');
        std::vector<Token> tokens;
        std::string error;
        if (eq != std::string::npos && Tokenize(text.substr(eq + 1), tokens, error) && tokens.size() == 1) return tokens[0].text;
      }
    return {};
  }

  // "</prim>" as a block reference.
  bool Target(const std::string& value, std::string& ref, std::string& error) {
    if (value.size() < 3 || value.front() != '<' || value.back() != '>') return error = "bad relationship target", false;
    // Make has entered the renderer's prims before this is called, so targets later in the file
    // are found. A path to another kind of prim is an error.
    const auto it = block_of_.find(value.substr(1, value.size() - 2));
    if (it == block_of_.end()) return error = "unknown prim " + value, false;
    ref = "@" + std::to_string(it->second);
    return true;
  }

  // Tuples and matrices as plain lists of numbers; quoted text stays as it is.
  static std::string Numbers(const std::string& value) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      // A quote after a backslash belongs to the text and doesn't end it. "(1, 0.5, 0)" becomes
      // the three numbers with blanks between them, while parentheses inside quotes stay.
      if (c == '"' && (i == 0 || value[i - 1] != '\\')) quoted = !quoted;
      out += (!quoted && (c == '(' || c == ')' || c == ',')) ? ' ' : c;
    }
    return Trim(out);
  }

  static std::string Unquote(const std::string& value, bool& ok) {
    std::vector<Token> tokens;
    std::string error;
    // Text that does not split, or splits into more than one token, is refused.
    ok = Tokenize(value, tokens, error) && tokens.size() == 1;
    return ok ? tokens[0].text : std::string();
  }

  // One property line of a renderer prim as a scene-file line (empty for the schema's own).
  bool PropertyLine(const std::string& l, bool old, std::string& line, std::string& error) {
    // Lines without "custom" are schema attributes, which repeat for USD programs what the
    // renderer's own attributes say. They leave the line empty, and Make then writes nothing.
    if (!StartsWith(l, "custom ")) return true;
    std::istringstream in(l);
    std::string custom, type, name;
    if (!(in >> custom >> type >> name)) return error = "expected a custom attribute", false;
    std::string rest;
    std::getline(in, rest);
    rest = Trim(rest);
    std::string value;
    // A missing value is allowed at this point, since a relationship without a target has none.
    if (!rest.empty()) {
      if (rest[0] != '=') return error = "expected '=' after " + name, false;
      value = Trim(rest.substr(1));
    }
    if (name == kEntry) return true;
    if (name == kName) return line = "name " + value, true;
    if (name == kDisabled) return line = std::string("disabled ") + (value == "1" || value == "true" ? "true" : "false"), true;
    if (StartsWith(name, kLink)) {
      std::string input = name.substr(std::strlen(kLink));
      const std::string suffix = ":output";
      // The ending marks the second line of a link: "base_color:output" belongs to the input
      // "base_color". A colon in an input's own name was encoded by the writer and can't be
      // mistaken for it.
      if (input.size() > suffix.size() && input.compare(input.size() - suffix.size(), suffix.size(), suffix) == 0) {
        input.resize(input.size() - suffix.size());
        pending_outputs_[input] = value;
        return FlushLink(input, line);
      }
      if (type != "rel") return error = "a link must be a relationship", false;
      std::string ref;
      if (!Target(value, ref, error)) return false;
      pending_links_[input] = ref;
      return FlushLink(input, line);
    }
    if (StartsWith(name, kDeclare)) return line = "declare " + UsdDecode(name.substr(std::strlen(kDeclare))) + " " + value, true;
    if (StartsWith(name, kArray)) {
      bool ok = false;
      const std::string array = Unquote(value, ok);
      if (!ok) return error = "bad array text", false;
      // The unquoted text is already in scene-file form, for example "ARRAY 3 1 FLOAT" and its
      // values, so the name in front completes the line.
      line = UsdDecode(name.substr(std::strlen(kArray))) + " " + array;
      return true;
    }
    std::string param;
    if (StartsWith(name, kParam)) param = UsdDecode(name.substr(std::strlen(kParam)));
    else if (old && name.find(':') == std::string::npos) param = UsdDecode(name);
    else return true;  // another program's own attribute
    if (type == "rel") {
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
      // Enumeration values are quoted in USD and go into the scene text without the quotes.
      line = param + " " + Unquote(value, ok);
      if (!ok) return error = "bad token for " + name, false;
    } else {
      line = param + " " + Numbers(value);
    }
    return true;
  }

  // A link line once both its relationship and its output are read.
  bool FlushLink(const std::string& input, std::string& line) {
    const auto link = pending_links_.find(input);
    const auto output = pending_outputs_.find(input);
    // The two lines may come in either order. Until both are there the result is true with an
    // empty line, which is not an error.
    if (link == pending_links_.end() || output == pending_outputs_.end()) return true;
    // The output is still quoted as read from the file, whereas the input name is decoded and
    // quoted here.
    line = "link " + Quote(UsdDecode(input)) + " " + link->second + " " + output->second;
    pending_links_.erase(link);
    pending_outputs_.erase(output);
    return true;
  }

  const std::vector<ReadPrim>& prims_;
  std::set<std::string> skipped_;
  std::vector<int> order_;
  std::map<std::string, int> block_of_;
  std::map<std::string, std::string> pending_links_;
  std::map<std::string, std::string> pending_outputs_;
};

}  // namespace

std::string WriteUsda(const OtUniverse* universe, int mask, const OtMetadataStore* metadata, int frame) {
  return UsdWriter(universe, mask, frame).Write(metadata);
}

bool UsdaToSceneText(const std::string& text, std::string& scene, int& line, std::string& error,
                     std::set<std::string>* skipped) {
  UsdaParser parser;
  if (!parser.Parse(text, line, error)) return false;
  // The maker refers to the parser's prims and does not copy them, so the parser is declared first
  // and lives longer.
  SceneTextMaker maker(parser.Prims());
  if (!maker.Make(scene, line, error)) return false;
  if (parser.MetersPerUnit() > 0.0) {
    // The layer's unit as a scene file states it, in the metadata after the first line.
    std::ostringstream unit;
    // Seventeen digits bring a double back exactly; the stream's default of six could change the
    // unit.
    unit.precision(17);
    unit << "metadata meters_per_unit FLOAT " << parser.MetersPerUnit() << "\n";
    // Goes after the first line break, so the "### osc 1" line stays first.
    scene.insert(scene.find('\n') + 1, unit.str());
  }
  // Filled after a successful conversion; on an earlier failure the caller's set is left as it
  // was.
  if (skipped) *skipped = maker.Skipped();
  return true;
}

}  // namespace ox
