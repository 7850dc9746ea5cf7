// The MaterialX operator: the materials of a MaterialX document are read into the scene for
// the render and given to shapes, by a look's assignments ("assign_type" 0: the look named
// "look", else the document's first) or to the selected shapes (1: the material named
// "look"). A look's material, property and visibility assignments apply as
// "assign_materials", "assign_properties" and "assign_visibilities" allow; a non-empty
// selection limits the shapes a look reaches.
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "cook.h"
#include "ox/materialx.h"
#include "parameter_value.h"
#include "selection.h"

namespace ox::operators {

namespace {

// Either pointer may be null; Assign then leaves the shape's parameter as it was.
struct Material {
  OtNode* surface = nullptr;
  OtNode* displacement = nullptr;
};

// The callback ReadMaterials passes to the reader, with `data` pointing at the materials_ map. The
// third node is ignored, and a name reported twice keeps the later nodes.
void Collect(const char* name, OtNode* surface, OtNode*, OtNode* displacement, void* data) {
  (*static_cast<std::map<std::string, Material>*>(data))[name] = {surface, displacement};
}

std::string WithoutLeadingSlashes(std::string path) {
  // "//a/b" becomes "a/b". A path of slashes alone finds no other character, and erasing up to
  // npos empties it.
  path.erase(0, path.find_first_not_of('/'));
  return path;
}

// Whether a shape is one of the comma-separated geometry paths (globs, with or without
// their leading "/").
bool InGeom(const OtNode* shape, const std::string& geom) {
  // Both sides lose their leading slashes, so the path "/group/ball" matches a shape named
  // "group/ball" and the other way round.
  const std::string name = WithoutLeadingSlashes(shape->name.str());
  std::stringstream paths(geom);
  std::string path;
  while (std::getline(paths, path, ',')) {
    const size_t first = path.find_first_not_of(' '), last = path.find_last_not_of(' ');
    // Blank pieces, as between two commas, are skipped; an empty geometry string therefore matches
    // no shape.
    if (first == std::string::npos) continue;
    if (GlobMatch(WithoutLeadingSlashes(path.substr(first, last - first + 1)), name)) return true;
  }
  return false;
}

// A MaterialX value ("0.8, 0.1, 0.1", "true", "name") as a statement's value.
Literal ValueOf(const std::string& type, const std::string& text) {
  Literal value;
  // Text types return before the parser sees them, so a string such as "1, 2" stays text and does
  // not become a list.
  if (type == "string" || type == "filename") {
    value.kind = Literal::Kind::Text;
    value.text = text;
    return value;
  }
  if (type == "boolean") {
    value.kind = Literal::Kind::Bool;
    value.boolean = text == "true";
    return value;
  }
  Assignment parsed;
  std::string error;
  // The brackets let commas or blanks separate the values: "0.8, 0.1, 0.1" gives a list of three
  // numbers. A lone "5" gives a list of one, which is unwrapped to the plain number. Text that
  // does not parse is kept as text below.
  if (ParseAssignment("v = [" + text + "]", parsed, error)) {
    if (parsed.value.items.size() == 1) return parsed.value.items[0];
    return parsed.value;
  }
  value.kind = Literal::Kind::Text;
  value.text = text;
  return value;
}

// Serves one run of one operator. Run opens the document and reads its materials first, since both
// ways of assigning look them up by name through Find; every change to a shape then goes through
// the edit record.
class LookApplier {
 public:
  LookApplier(Cook& cook, OtNode* op) : cook_(cook), op_(op) {}

  void Run() {
    const std::string file = Text(op_, "filename");
    pugi::xml_document document;
    if (file.empty() || !document.load_file(file.c_str()) || !document.child("materialx")) {
      cook_.Error(op_, "cannot read the MaterialX document '" + file + "'; nothing is assigned");
      return;
    }
    // A handle into the local `document`, so root_ and the methods that use it work only while Run
    // is active.
    root_ = document.child("materialx");
    ReadMaterials(file);
    const std::string look = Text(op_, "look");
    if (OxNodeGetInt(op_, "assign_type") == 1) {
      AssignToSelection(look);
      return;
    }
    pugi::xml_node element;
    // Takes the first look with the wanted name, or simply the first look when no name is given.
    for (pugi::xml_node candidate : root_.children("look"))
      if (look.empty() || look == candidate.attribute("name").value()) {
        element = candidate;
        break;
      }
    if (!element) {
      cook_.Error(op_, "the MaterialX document '" + file + "' has no look '" + look + "'; nothing is assigned");
      return;
    }
    ApplyLook(element);
  }

 private:
  void ReadMaterials(const std::string& file) {
    // The nodes the reader adds are found by comparing snapshots taken before and after it.
    // Whatever is new in the second one is reported to the edit record.
    const std::vector<OtNode*> before = cook_.Nodes();
    const std::set<OtNode*> old(before.begin(), before.end());
    OxMaterialxReadMaterials(cook_.scene, file.c_str(), &Collect, &materials_);
    for (OtNode* node : cook_.Nodes())
      if (!old.count(node)) cook_.edits.Made(node);
  }

  // The material an element name (or its shown name) stands for.
  const Material* Find(const std::string& name) const {
    auto found = materials_.find(name);
    if (found != materials_.end()) return &found->second;
    // The map's keys come from the reader and may be shown names. For an element "M1" with uiname
    // "Red", "M1" is tried first and then "Red". The returned pointer stays valid because the map
    // is not changed after ReadMaterials.
    for (pugi::xml_node m : root_.children("surfacematerial"))
      if (name == m.attribute("name").value() && m.attribute("uiname")) {
        found = materials_.find(m.attribute("uiname").value());
        if (found != materials_.end()) return &found->second;
      }
    return nullptr;
  }

  std::vector<OtNode*> Shapes() const {
    // An empty selection means all shapes here, without asking Selected. One that does not parse
    // is not empty, so it reaches no shape.
    const bool limited = !Text(op_, "selection").empty();
    std::vector<OtNode*> shapes;
    for (OtNode* node : limited ? cook_.Selected(op_) : cook_.Nodes())
      if (node->entry->type & OX_NODE_SHAPE) shapes.push_back(node);
    return shapes;
  }

  void Assign(OtNode* shape, const char* param, OtNode* value) {
    const ParamRef ref = FindParamRef(shape, OtString(param));
    // A null value is passed over, so a material without displacement does not clear the shape's
    // "disp_map".
    if (!value || !ref.slot) return;
    const auto is_node = [](uint8_t type) { return type == OX_TYPE_NODE || type == OX_TYPE_POINTER; };
    Value v;
    if (is_node(ref.type)) {
      // The parameter may hold one node or an array of nodes. An array is replaced whole by one
      // with a single element, not appended to.
      v.Put<void*>(ref.type, value);
    } else if (ref.type == OX_TYPE_ARRAY && is_node(ref.array_type)) {
      OtArray* one = OxArrayAllocate(1, 1, ref.array_type);
      if (!one) return;
      OxArraySetPtr(one, 0, value);
      v.PutArray(one);
    } else {
      return;
    }
    // Edit is called only once the value is ready, so a parameter of another type or a failed
    // allocation leaves the shape and the record untouched.
    ParamSlot* slot = cook_.edits.Edit(shape, ref);
    slot->value = std::move(v);
    slot->set = true;
  }

  void AssignMaterial(OtNode* shape, const Material& material) {
    Assign(shape, "shader", material.surface);
    Assign(shape, "disp_map", material.displacement);
  }

  void AssignToSelection(const std::string& name) {
    const Material* material = Find(name);
    if (!material) {
      cook_.Error(op_, "the MaterialX document has no material '" + name + "'; nothing is assigned");
      return;
    }
    // Takes just what Selected returns, without the all-shapes fallback of Shapes; selected nodes
    // that are not shapes are passed over.
    for (OtNode* shape : cook_.Selected(op_))
      if (shape->entry->type & OX_NODE_SHAPE) AssignMaterial(shape, *material);
  }

  void ApplyLook(const pugi::xml_node& look) {
    // Gathered once for the three passes. Within a pass the assignments run in document order, so
    // when two reach the same shape and parameter the later one wins.
    const std::vector<OtNode*> shapes = Shapes();
    if (OxNodeGetBool(op_, "assign_materials"))
      for (pugi::xml_node assign : look.children("materialassign")) {
        const Material* material = Find(assign.attribute("material").value());
        if (!material) {
          cook_.Warning(op_, std::string("the look's material '") + assign.attribute("material").value() + "' was not read; its assignment is skipped");
          continue;
        }
        for (OtNode* shape : shapes)
          if (InGeom(shape, assign.attribute("geom").value())) AssignMaterial(shape, *material);
      }
    if (OxNodeGetBool(op_, "assign_properties"))
      for (pugi::xml_node assign : look.children("propertyassign")) {
        Assignment assignment;
        assignment.parameter = assign.attribute("property").value();
        // The text is parsed once for all shapes, but SetProperty converts the value for each
        // shape, whose parameter may differ in type. The index stays -1, so the whole parameter is
        // set.
        assignment.value = ValueOf(assign.attribute("type").value(), assign.attribute("value").value());
        for (OtNode* shape : shapes)
          if (InGeom(shape, assign.attribute("geom").value())) SetProperty(shape, assignment);
      }
    if (OxNodeGetBool(op_, "assign_visibilities"))
      for (pugi::xml_node assign : look.children("visibilityassign")) {
        const std::string kind = assign.attribute("vistype").value();
        // No vistype covers all eight bits. A kind other than these two gives 0, and the loop
        // below then skips every shape.
        const int bits = kind == "camera" ? 1 : kind == "shadow" ? 2 : kind.empty() ? 255 : 0;
        // A missing attribute counts as visible; only the exact text "false" hides.
        const bool visible = std::string(assign.attribute("visible").as_string("true")) != "false";
        for (OtNode* shape : shapes) {
          const ParamRef ref = FindParamRef(shape, OtString("visibility"));
          if (!bits || !ref.slot || ref.type != OX_TYPE_BYTE || !InGeom(shape, assign.attribute("geom").value())) continue;
          // The old byte is needed because only the chosen bits change: hiding shadows turns 255
          // into 255 & ~2 = 253, and showing them again gives back 255.
          const uint8_t now = ref.slot->value.As<uint8_t>();
          ParamSlot* slot = cook_.edits.Edit(shape, ref);
          slot->value.Put<uint8_t>(OX_TYPE_BYTE, static_cast<uint8_t>(visible ? (now | bits) : (now & ~bits)));
          slot->set = true;
        }
      }
  }

  void SetProperty(OtNode* shape, const Assignment& assignment) {
    const ParamRef ref = FindParamRef(shape, OtString(assignment.parameter));
    // Passed over without a message: a look may reach shapes that lack the property. The entry's
    // parameter of index 0 is not settable this way either.
    if (!ref.slot || (ref.entry_param && ref.entry_param->index == 0)) return;
    Value value;
    std::string error;
    // Converts into a local value, so a failure warns for this shape and leaves its slot as it
    // was, while the caller goes on to the next.
    if (!AssignedValue(assignment, ref, cook_.scene, value, error)) {
      cook_.Warning(op_, "the look's property '" + assignment.parameter + "' on '" + shape->name.str() + "': the value " + error);
      return;
    }
    ParamSlot* slot = cook_.edits.Edit(shape, ref);
    slot->value = std::move(value);
    slot->set = true;
  }

  Cook& cook_;
  OtNode* op_;
  pugi::xml_node root_;
  std::map<std::string, Material> materials_;
};

}  // namespace

void ApplyMaterialx(Cook& cook, OtNode* op) { LookApplier(cook, op).Run(); }

}  // namespace ox::operators
