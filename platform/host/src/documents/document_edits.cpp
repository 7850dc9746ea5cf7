// The edits-file reader: a JSON object {"timeout": seconds, "edits": [...]}, each edit an
// object whose "edit" names its kind; the keys each kind takes are in the table below.
#include "hostapp/document_edits.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "base/json_nesting_internal.h"

namespace hostapp {
namespace {

using json = nlohmann::json;

// Turns the text of an edits file into an ordered list of DocumentEdit values, or into one message
// naming what is wrong. Load reads the file and hands its text to Parse, which checks the root
// keys and the timeout and calls ReadEdit for each entry of the list. ReadEdit finds the entry's
// kind in KindTable, checks the entry's keys against that row and lets the row's reader fill the
// edit. Readers report a bad value by throwing EditError; Parse catches it, so a failed parse
// leaves no edits behind.
constexpr int kLongestTimeoutSeconds = 86400;  // a day

// Parse passes this message on as it stands, while a json::exception gets "not valid JSON: " put
// before it. A reader that meets a wrong value therefore throws this type, with the value's place
// in the text.
struct EditError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The key must be present: at() throws a json::exception for a missing one, which Parse would
// report as invalid JSON. Callers therefore read required keys, which ReadEdit has checked, or
// test contains() first.
std::string Text(const json& edit, const char* key, const std::string& where) {
  const json& value = edit.at(key);
  if (!value.is_string() || value.get<std::string>().empty())
    throw EditError(where + "." + key + ": expected a name");
  return value.get<std::string>();
}

// Returns exactly three finite numbers or throws. Whole numbers count as numbers, so [1, 2.5, 0]
// passes, while [1, 2] and [1, "2", 0] do not. No range is checked, also where ReadSubstance reads
// colours with it.
std::vector<Float> Triple(const json& value, const std::string& at) {
  if (!value.is_array() || value.size() != 3) throw EditError(at + ": expected [x, y, z]");
  std::vector<Float> out;
  for (const json& v : value) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) throw EditError(at + ": expected [x, y, z]");
    out.push_back(v.get<Float>());
  }
  return out;
}

// Checks only that the value is an object and keeps it as JSON text; its keys and values are not
// looked at here, so a mistake inside it passes this reader.
std::string ObjectText(const json& value, const std::string& at, const char* expected) {
  if (!value.is_object()) throw EditError(at + ": expected " + expected);
  return value.dump();
}

// An edit kind: its name, the keys it needs, the keys it may have, and what reads them.
struct KindRow {
  // Compared exactly with the text of "edit", upper and lower case included, and repeated in the
  // messages.
  const char* name;
  DocumentEdit::Kind kind;
  // ReadEdit has found these present before `read` runs, so a reader may index them with e["key"].
  // On a const json that operator must not be used for a key that is missing.
  std::vector<const char*> required;
  // A key that a reader looks for must stand here or in `required`; otherwise ReadEdit refuses the
  // entry as having an unknown key before the reader sees it.
  std::vector<const char*> optional;
  std::function<void(const json&, DocumentEdit&)> read;
};

// Reads which element is meant, then the values. The "userData" kind calls this too, so a change
// to how elements are named changes both kinds.
void ReadParameters(const json& e, DocumentEdit& edit) {
  const bool element = e.contains("object") || e.contains("material");
  const bool settings = e.contains("renderData") || e.contains("videoPost");
  if (!element && !settings)
    throw EditError(edit.where + ": names no \"object\", \"material\", \"renderData\" or \"videoPost\"");
  // "renderData" and "videoPost" may stand together: `element` is then false and neither half of
  // the condition holds. "object" with "material", or either of them with a settings key, is
  // refused.
  if ((e.contains("object") && e.contains("material")) || (element && settings))
    throw EditError(edit.where + ": names more than one element to edit");
  if (e.contains("object")) edit.object = Text(e, "object", edit.where);
  if (e.contains("material")) edit.material = Text(e, "material", edit.where);
  if (e.contains("shader")) {
    if (!e.contains("material")) throw EditError(edit.where + ".shader: names a shader of a \"material\", which is missing");
    edit.shader = Text(e, "shader", edit.where);
  }
  if (e.contains("renderData")) edit.renderData = Text(e, "renderData", edit.where);
  if (e.contains("videoPost")) {
    const json& type = e["videoPost"];
    // The range is tested in 64 bits before the value is narrowed: 4294967297 is above 2147483647
    // and refused here, where a plain cast to 32 bits would make it 1.
    if (!type.is_number_integer() || type.get<Int64>() <= 0 || type.get<Int64>() > INT32_MAX)
      throw EditError(edit.where + ".videoPost: expected a video post type id");
    edit.videoPost = type.get<Int32>();
  }
  edit.parameters = ObjectText(e["parameters"], edit.where + ".parameters", "an object of id → value");
}

// A part left out stays unset, and the check at the end asks whether a part was given, not what it
// holds: "position": [0, 0, 0] alone is enough.
void ReadMove(const json& e, DocumentEdit& edit) {
  edit.object = Text(e, "object", edit.where);
  if (e.contains("position")) edit.position = Triple(e["position"], edit.where + ".position");
  if (e.contains("rotation")) edit.rotation = Triple(e["rotation"], edit.where + ".rotation");
  if (e.contains("scale")) edit.scale = Triple(e["scale"], edit.where + ".scale");
  if (!edit.position && !edit.rotation && !edit.scale)
    throw EditError(edit.where + ": a move needs \"position\", \"rotation\" or \"scale\"");
}

// Without "hidden" the edit keeps the value DocumentEdit starts with.
void ReadHide(const json& e, DocumentEdit& edit) {
  edit.object = Text(e, "object", edit.where);
  if (e.contains("hidden")) {
    if (!e["hidden"].is_boolean()) throw EditError(edit.where + ".hidden: expected true or false");
    edit.hidden = e["hidden"].get<bool>();
  }
}

// [node, port, child port...]: a node by its id or name, then the port's ids.
std::vector<std::string> PortEnd(const json& value, const std::string& at) {
  // The first entry is the node and at least one port id must follow, so ["noise"] is refused. Ids
  // are texts even when they look like numbers: ["noise", 3] is refused, ["noise", "3"] is taken.
  if (!value.is_array() || value.size() < 2) throw EditError(at + ": expected [node, port id, ...]");
  std::vector<std::string> ids;
  for (const json& id : value) {
    if (!id.is_string() || id.get<std::string>().empty()) throw EditError(at + ": expected [node, port id, ...]");
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

// {"substance": name, "outputs": {"uid": [r, g, b], ...}}: what the asset's outputs render after
// the user changed its inputs.
void ReadSubstance(const json& e, DocumentEdit& edit) {
  edit.substance = Text(e, "substance", edit.where);
  const json& outputs = e["outputs"];
  const std::string at = edit.where + ".outputs";
  if (!outputs.is_object() || outputs.empty()) throw EditError(at + ": expected an object of output uid → [r, g, b]");
  for (const auto& [key, value] : outputs.items()) {
    // `end` becomes the count of characters stol used. For "12ab" it is 2 of 4, so the key is
    // refused; for "ab" stol throws and `end` is 0, refused as well. Negative ids such as "-5"
    // pass.
    std::size_t end = 0;
    long uid = 0;
    try {
      uid = std::stol(key, &end);
    } catch (const std::exception&) {
      end = 0;
    }
    if (end == 0 || end != key.size() || uid < INT32_MIN || uid > INT32_MAX)
      throw EditError(at + "." + key + ": expected an output's unique id");
    // The json object hands out its keys sorted as text, so the outputs arrive in that order and
    // not in the file's: "10" comes before "9".
    edit.outputs.emplace_back(static_cast<Int32>(uid), Triple(value, at + "." + key));
  }
}

// For this kind edit.object holds the parent of the new object, not an object to change; without
// "parent" it is left as it was.
void ReadAdd(const json& e, DocumentEdit& edit) {
  edit.added = ObjectText(e["add"], edit.where + ".add", "an object as the document's \"objects\" list holds it");
  if (e.contains("parent")) edit.object = Text(e, "parent", edit.where);
}

// Built on the first call and kept until the program ends, so the reference and the rows found in
// it stay valid. The search takes the first row that matches, so each name must stand once.
const std::vector<KindRow>& KindTable() {
  static const std::vector<KindRow> table = {
      {"parameters", DocumentEdit::Kind::kParameters, {"parameters"}, {"object", "material", "shader", "renderData", "videoPost"},
       ReadParameters},
      {"move", DocumentEdit::Kind::kMove, {"object"}, {"position", "rotation", "scale"}, ReadMove},
      {"hide", DocumentEdit::Kind::kHide, {"object"}, {"hidden"}, ReadHide},
      {"add", DocumentEdit::Kind::kAdd, {"add"}, {"parent"}, ReadAdd},
      {"delete", DocumentEdit::Kind::kDelete, {"object"}, {},
       [](const json& e, DocumentEdit& edit) { edit.object = Text(e, "object", edit.where); }},
      {"material", DocumentEdit::Kind::kMaterial, {"object", "material"}, {},
       [](const json& e, DocumentEdit& edit) {
         edit.object = Text(e, "object", edit.where);
         edit.material = Text(e, "material", edit.where);
       }},
      {"camera", DocumentEdit::Kind::kCamera, {"camera"}, {},
       [](const json& e, DocumentEdit& edit) { edit.camera = Text(e, "camera", edit.where); }},
      {"aov", DocumentEdit::Kind::kAov, {"aov"}, {},
       [](const json& e, DocumentEdit& edit) { edit.aov = Text(e, "aov", edit.where); }},
      {"undo", DocumentEdit::Kind::kUndo, {}, {}, [](const json&, DocumentEdit&) {}},
      {"redo", DocumentEdit::Kind::kRedo, {}, {}, [](const json&, DocumentEdit&) {}},
      {"frame", DocumentEdit::Kind::kFrame, {"frame"}, {},
       [](const json& e, DocumentEdit& edit) {
         // 12.0 is refused although its value is whole: the JSON library holds a number written
         // with a decimal point as a float.
         const json& frame = e["frame"];
         if (!frame.is_number_integer() || frame.get<Int64>() < INT32_MIN || frame.get<Int64>() > INT32_MAX)
           throw EditError(edit.where + ".frame: expected a whole frame number");
         edit.frame = frame.get<Int32>();
       }},
      {"ports", DocumentEdit::Kind::kPorts, {"material", "node", "ports"}, {},
       [](const json& e, DocumentEdit& edit) {
         edit.material = Text(e, "material", edit.where);
         edit.node = Text(e, "node", edit.where);
         edit.ports = ObjectText(e["ports"], edit.where + ".ports", "an object of port id → value");
       }},
      {"connect", DocumentEdit::Kind::kConnect, {"material", "from", "to"}, {},
       [](const json& e, DocumentEdit& edit) {
         edit.material = Text(e, "material", edit.where);
         edit.from = PortEnd(e["from"], edit.where + ".from");
         edit.to = PortEnd(e["to"], edit.where + ".to");
       }},
      {"userData", DocumentEdit::Kind::kUserData, {"userData"}, {"object", "material", "shader", "renderData", "videoPost"},
       [](const json& e, DocumentEdit& edit) {
         json parameters = e;  // the element is named as a "parameters" edit names it
         // ReadParameters ends by reading "parameters", which a "userData" edit may not have, so
         // an empty object is put into the copy for it.
         parameters["parameters"] = json::object();
         ReadParameters(parameters, edit);
         edit.parameters.clear();
         edit.userData = ObjectText(e["userData"], edit.where + ".userData", "a user data entry as a document's \"userData\" lists it");
       }},
      {"substance", DocumentEdit::Kind::kSubstance, {"substance", "outputs"}, {}, ReadSubstance},
      {"loadSubstance", DocumentEdit::Kind::kSubstance, {"loadSubstance"}, {},
       [](const json& e, DocumentEdit& edit) {
         // Shares kSubstance with the "substance" kind. This one fills `added` and leaves
         // `substance` and `outputs` alone; the other does the reverse, which is how the two can
         // be told apart.
         edit.added = ObjectText(e["loadSubstance"], edit.where + ".loadSubstance",
                                 "an asset as the document's \"substances\" list holds it");
       }},
      {"command", DocumentEdit::Kind::kCommand, {"command"}, {},
       [](const json& e, DocumentEdit& edit) {
         const json& id = e["command"];
         if (!id.is_number_integer() || id.get<Int64>() < 1 || id.get<Int64>() > INT32_MAX)
           throw EditError(edit.where + ".command: expected a command's id");
         edit.command = id.get<Int32>();
       }},
      {"file", DocumentEdit::Kind::kFile, {"file", "source"}, {},
       [](const json& e, DocumentEdit& edit) {
         edit.file = Text(e, "file", edit.where);
         edit.source = Text(e, "source", edit.where);
       }},
      {"storeAsset", DocumentEdit::Kind::kStoreAsset, {"asset"}, {"object", "material"},
       [](const json& e, DocumentEdit& edit) {
         // Equal answers mean that both keys are there or neither is; past this line exactly one
         // of them is present.
         if (e.contains("object") == e.contains("material"))
           throw EditError(edit.where + ": a \"storeAsset\" edit names an \"object\" or a \"material\"");
         (e.contains("object") ? edit.object : edit.material) = Text(e, e.contains("object") ? "object" : "material", edit.where);
         edit.asset = Text(e, "asset", edit.where);
       }},
      {"dropAsset", DocumentEdit::Kind::kDropAsset, {"asset"}, {},
       [](const json& e, DocumentEdit& edit) { edit.asset = Text(e, "asset", edit.where); }},
      // The steps themselves are read as the answers file's when they are played.
      {"window", DocumentEdit::Kind::kWindow, {"steps"}, {},
       [](const json& e, DocumentEdit& edit) {
         if (!e["steps"].is_array() || e["steps"].empty())
           throw EditError(edit.where + ".steps: expected a list of answers-file steps");
         edit.steps = e["steps"].dump();
       }},
  };
  return table;
}

// The order matters: the kind picks the row, the row's keys are checked, and only then does the
// reader run, relying on those checks.
DocumentEdit ReadEdit(const json& e, const std::string& where) {
  if (!e.is_object()) throw EditError(where + ": expected an object");
  if (!e.contains("edit") || !e["edit"].is_string()) throw EditError(where + ".edit: expected the kind of edit");
  const std::string name = e["edit"].get<std::string>();
  const auto& table = KindTable();
  const auto row = std::find_if(table.begin(), table.end(), [&](const KindRow& r) { return name == r.name; });
  if (row == table.end()) throw EditError(where + ".edit: unknown edit kind \"" + name + "\"");
  // "edit" is in no row of the table, yet every entry has it, so it is allowed from the start.
  std::set<std::string> known = {"edit"};
  for (const char* key : row->required) {
    if (!e.contains(key)) throw EditError(where + ": a \"" + name + "\" edit needs \"" + key + "\"");
    known.insert(key);
  }
  for (const char* key : row->optional) known.insert(key);
  for (const auto& [key, value] : e.items())
    if (!known.count(key)) throw EditError(where + "." + key + ": not a key of a \"" + name + "\" edit");
  DocumentEdit edit;
  edit.kind = row->kind;
  // Must be set before the reader runs, since the readers build the places in their messages from
  // edit.where.
  edit.where = where;
  row->read(e, edit);
  return edit;
}

}  // namespace

bool DocumentEditsFile::Parse(const std::string& text, std::string* error) {
  edits_.clear();
  timeoutSeconds_ = kDefaultTimeoutSeconds;
  try {
    // Tested on the raw text, so a document refused for its nesting is never parsed.
    if (const std::string deep = JsonNestingError(text); !deep.empty()) throw EditError(deep);
    const json root = json::parse(text);
    if (!root.is_object()) throw EditError("the edits file must be a JSON object");
    for (const auto& [key, value] : root.items())
      if (key != "edits" && key != "timeout") throw EditError(key + ": not a key of an edits file");
    if (root.contains("timeout")) {
      const json& timeout = root["timeout"];
      // !(x >= 0.0) also holds for NaN, which x < 0.0 would let through. Both ends are allowed: 0,
      // 0.5 and 86400 pass, 86401 does not.
      if (!timeout.is_number() || !(timeout.get<double>() >= 0.0) || timeout.get<double>() > kLongestTimeoutSeconds)
        throw EditError("timeout: expected seconds from 0 to " + std::to_string(kLongestTimeoutSeconds));
      timeoutSeconds_ = timeout.get<double>();
    }
    if (!root.contains("edits") || !root["edits"].is_array()) throw EditError("edits: expected a list of edits");
    const json& list = root["edits"];
    // Places count from 0, so a fault in the third edit is reported under "edits[2]". The first
    // bad edit ends the reading; an empty list is valid.
    for (std::size_t i = 0; i < list.size(); ++i) edits_.push_back(ReadEdit(list[i], "edits[" + std::to_string(i) + "]"));
    return true;
  } catch (const EditError& e) {
    if (error) *error = e.what();
  } catch (const json::exception& e) {
    if (error) *error = std::string("not valid JSON: ") + e.what();
  }
  // Edits read before the faulty one are already in the list: with edits[2] wrong, two of them are
  // removed here.
  edits_.clear();
  return false;
}

// A file that cannot be opened returns before Parse, so the edits and timeout of an earlier load
// stay; a file that opens but does not parse clears the edits.
bool DocumentEditsFile::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open the edits file \"" + path + "\"";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

}  // namespace hostapp
