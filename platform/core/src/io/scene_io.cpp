// Scene files: .osc text, .osc.gz the same through zlib.
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <unordered_map>

#include "base/core_internal.h"
#include "base/core_state.h"
#include "scene/metadata_store.h"
#include "scene_text.h"
#include "scene_units.h"
#include "base/text_format.h"
#include "usda.h"

namespace ox {
namespace {

// Turns a universe's nodes into scene text and scene text back into nodes. OxSceneWrite chooses
// the format from the path's ending and has the text built by SceneWriter or WriteUsda;
// OxSceneLoad first converts USD text to .osc text, so SceneReader applies both formats. Writer
// and reader share a numbering: a node without a unique name is referred to as "@N", N being the
// position of its block in the file. The reader passes over "metadata" lines, which
// SceneFileMetersPerUnit and OxMetadataStoreLoadFromOSC pick out by themselves. The small
// iterators at the end list the formats and their file endings.
constexpr const char* kHeader = "### osc 1";

// The comparison is case-sensitive: "a.OSC" does not end with ".osc". The size test comes first
// because the unsigned subtraction would wrap around for a string shorter than the suffix.
bool EndsWith(const std::string& s, const char* suffix) {
  const std::string x(suffix);
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

bool WriteFile(const std::string& path, const std::string& text) {
  // The "T" makes zlib write the bytes as they are, so plain and compressed files go through the
  // same calls.
  gzFile f = gzopen(path.c_str(), EndsWith(path, ".gz") ? "wb" : "wbT");
  if (!f) return false;
  const bool ok = text.empty() || gzwrite(f, text.data(), unsigned(text.size())) == int(text.size());
  // gzclose stands first so that the file is closed after a failed write too. Its result counts
  // because buffered data may reach the disk only here.
  return gzclose(f) == Z_OK && ok;
}

// Appends to text, so callers pass an empty string. After a failure text may still hold the part
// read before it.
bool ReadFile(const std::string& path, std::string& text) {
  gzFile f = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (!f) return false;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  // gzread gives 0 at the end of the data and a negative number on an error, and both end the
  // loop.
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

class SceneWriter {
 public:
  // Collects under the universe's lock what Write needs later: the nodes the mask selects, their
  // block numbers and which names identify a single node.
  SceneWriter(const OtUniverse* u, int mask) {
    std::lock_guard lock(u->mutex);
    target_ = u->target_operator;
    // Names are counted over the whole universe, not just the selected nodes. If a written and an
    // unwritten node are both called "lamp", the name is not unique and cannot serve as a
    // reference.
    std::unordered_map<std::string, int> name_count;
    for (auto& n : u->nodes) ++name_count[n->name.str()];
    for (auto& n : u->nodes) {
      if (!(n->entry->type & mask)) continue;
      // The number is the count of nodes selected so far. With nodes A, B and C and A masked out,
      // B gets 0 and C gets 1, matching the blocks in the file.
      index_[n.get()] = int(nodes_.size());
      nodes_.push_back(n.get());
    }
    for (auto& n : u->nodes)
      unique_name_[n.get()] = !n->name.empty() && name_count[n->name.str()] == 1;
  }

  std::string Write(const OtMetadataStore* store) {
    out_ << kHeader << "\n";
    if (store)
      for (auto& [key, value] : MetadataStoreItems(store))
        out_ << "metadata " << key << ' ' << MetaTypeName(value.type) << ' ' << FormatScalar(value, nullptr) << "\n";
    // Blocks must come out in the order of nodes_, since "@N" counts them. The metadata lines
    // above open no block and do not shift the count.
    for (const OtNode* n : nodes_) Block(n);
    return out_.str();
  }

 private:
  // Tries the unique name first, then the block number. Two nodes called "lamp" in blocks 0 and 3
  // are referred to as @0 and @3. A unique name is used even for a node that is not written; the
  // reader then looks for it in the universe it loads into.
  std::string Ref(const void* node) {
    auto* n = static_cast<const OtNode*>(node);
    if (!n) return "null";
    auto it = unique_name_.find(n);
    if (it != unique_name_.end() && it->second) return Quote(n->name.c_str());
    auto idx = index_.find(n);
    if (idx != index_.end()) return "@" + std::to_string(idx->second);
    // Also reached for a named node that shares its name with another, because the name would not
    // tell which one is meant.
    OxMsgWarning("OxSceneWrite: a reference to an unnamed node that is not written is dropped");
    return "null";
  }

  std::string Value_(const Value& v, const OtParamEntry* enum_param) {
    if (v.type == OX_TYPE_NODE) return Ref(v.As<void*>());
    if (v.type != OX_TYPE_ARRAY) return FormatScalar(v, enum_param);
    return Array_(v.array.get());
  }

  // Node elements of an array go through Ref as well, so they follow the same naming rules as
  // single node values.
  std::string Array_(const OtArray* a) {
    return ArrayText(a, [this](const void* node) { return Ref(node); });
  }

  static bool Writable(const Value& v) { return SceneWritable(v); }

  void Block(const OtNode* n) {
    out_ << n->entry->name.c_str() << "\n{\n";
    if (!n->name.empty()) out_ << " name " << Quote(n->name.c_str()) << "\n";
    // Starts at 1, so slot 0 gets no parameter line; the name has its own line above. Parameters
    // that were not set are left out, and a node created from the block keeps its own values for
    // them.
    for (size_t i = 1; i < n->params.size(); ++i) {
      const ParamSlot& slot = n->params[i];
      if (!slot.set || !Writable(slot.value)) continue;
      const OtParamEntry* p = n->entry->params[i].get();
      out_ << ' ' << p->name.c_str() << ' ' << Value_(slot.value, p) << "\n";
    }
    for (auto& up : n->user_params) {
      // The declaration has to precede the value: the reader applies lines in order and rejects a
      // value for a parameter the node does not have yet. A companion gets no declaration line,
      // but its value is still written.
      if (!up->companion) out_ << " declare " << up->decl.name.c_str() << ' ' << Quote(DeclarationText(up->decl)) << "\n";
      if (up->slot.set && Writable(up->slot.value))
        out_ << ' ' << up->decl.name.c_str() << ' ' << Value_(up->slot.value, nullptr) << "\n";
    }
    // The universe's target operator goes with the options, when the operator is written too.
    if (n->entry->type == OX_NODE_OPTIONS && target_ && index_.count(target_))
      out_ << " target_operator " << Ref(target_) << "\n";
    // The order input, source, output is the one ApplyLine expects in its tokens 1 to 3.
    for (auto& [input, link] : n->links)
      out_ << " link " << Quote(input) << ' ' << Ref(link.source) << ' ' << Quote(LinkOutputText(link)) << "\n";
    if (n->disabled) out_ << " disabled true\n";
    out_ << "}\n";
  }

  const OtNode* target_ = nullptr;

  std::vector<const OtNode*> nodes_;
  std::unordered_map<const OtNode*, int> index_;
  // Covers nodes outside the mask too, unlike index_, so that Ref can name a node that has no
  // block.
  std::unordered_map<const OtNode*, bool> unique_name_;
  std::ostringstream out_;
};

// One line of a block with its number for messages. Parse drops lines without tokens, which is why
// the code below reads tokens[0] without a check.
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

  // Clones the values instead of sharing them, so that lines applied to the live node afterwards
  // cannot change the kept state.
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
  // Moves the kept values out, so a state can be restored once only.
  void RestoreInto(OtNode& node) {
    node.entry = entry;
    node.params = std::move(params);
    node.user_params = std::move(user_params);
    node.links = std::move(links);
    node.disabled = disabled;
  }
};

// One block of the file. A masked or failed block stays in the list with a null node, because
// removing it would shift the "@N" numbers of the blocks after it.
struct Block {
  std::string entry;
  int first_line = 0;
  std::vector<Line> lines;
  OtNode* node = nullptr;
  std::string name;
  bool masked = false;  // a node of a type the load's mask leaves out: not created
};

// Works in three passes over one text: Parse splits it into blocks, Create makes the nodes, Apply
// sets their values and links. All nodes exist before the first line is applied, so a block can
// refer to one further down the file.
class SceneReader {
 public:
  SceneReader(OtUniverse* u, std::string path, int mask) : u_(u), path_(std::move(path)), mask_(mask) {}

  // A text that does not parse creates nothing. After that, success is decided per block: with a
  // bad line in the second of three blocks, the first and third stay in the universe and the
  // result is still false. Expand relies on no more than that and also places the nodes of a
  // failed load.
  bool Read(const std::string& text) {
    if (text.compare(0, std::strlen(kHeader), kHeader) != 0) return Fail(1, "not a scene file");
    if (!Parse(text)) return false;
    bool ok = true;
    // The &= has no short circuit, so an unknown entry in one block does not keep the later ones
    // from being created.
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
      // The options node belongs to the universe and not to this load, so it is put back rather
      // than destroyed.
      if (b->node == u_->options) options_before.RestoreInto(*u_->options);
      else OxNodeDestroy(b->node);
      b->node = nullptr;
    }
    return ok && bad.empty();
  }

 private:
  bool Fail(int line, const std::string& error) {
    OxMsgError("OxSceneLoad: %s, line %d: %s", path_.c_str(), line, error.c_str());
    return false;
  }

  // Expects an entry name alone on a line, then "{" alone, the block's lines, then "}" alone.
  // pending_entry holds the name between the first two, and open is set while inside a block.
  // Blocks do not nest: inside one, a "{" is kept as an ordinary line.
  bool Parse(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    Block* open = nullptr;
    std::string pending_entry;
    int pending_line = 0;
    while (std::getline(in, raw)) {
      ++number;
      Line line{number, {}};
      std::string error;
      if (!Tokenize(raw, line.tokens, error)) return Fail(number, error);
      if (line.tokens.empty()) continue;
      // w refers into line, so it must not be used once the line has been moved into the block.
      const std::string& w = line.tokens[0].text;
      if (open) {
        if (w == "}" && line.tokens.size() == 1) open = nullptr;
        else open->lines.push_back(std::move(line));
      } else if (w == "{" && line.tokens.size() == 1) {
        if (pending_entry.empty()) return Fail(number, "a block without an entry name");
        blocks_.push_back({pending_entry, pending_line, {}, nullptr, {}, false});
        // Growing blocks_ can move its elements, but the next push_back happens only after a "}"
        // has reset open, so the pointer never outlives its element.
        open = &blocks_.back();
        pending_entry.clear();
      } else if (w == "metadata") {
        continue;
      } else if (line.tokens.size() == 1 && pending_entry.empty()) {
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
    // Done before the mask test, since Resolve needs the name of a masked block to recognise
    // references to it. If there are several name lines, the last one counts.
    for (const Line& l : b.lines)
      if (l.tokens[0].text == "name" && l.tokens.size() == 2) b.name = l.tokens[1].text;
    if (!(entry->type & mask_)) {
      b.masked = true;
      return true;
    }
    // An options block never makes a second node; its lines are applied to the one the universe
    // already has.
    if (entry->type == OX_NODE_OPTIONS) b.node = u_->options;
    else b.node = OxNode(u_, OtString(b.entry), OtString(b.name));
    return b.node != nullptr;
  }

  // A reference to a node of the file: its block's node, else a node of the universe by
  // name. A node the mask left out resolves to the dropped marker: the reference is
  // dropped with a warning (ApplyLine) rather than failing its block.
  static OtNode* Resolve(const std::string& ref, void* self) {
    // A static function with a context pointer, because ReadParamValue is given it as a callback
    // together with the reader.
    auto* r = static_cast<SceneReader*>(self);
    long long i;
    if (!ref.empty() && ref[0] == '@' && ParseInt(ref.substr(1), i)) {
      // "@3" means the fourth block. The range is tested on the wide integer, before the
      // conversion to an index.
      if (i < 0 || i >= (long long)r->blocks_.size()) return nullptr;
      const Block& b = r->blocks_[size_t(i)];
      return b.masked ? r->Dropped(ref) : b.node;
    }
    // The file's own blocks are searched before the universe, so a name that an older node also
    // carries refers to the node from this file. Among blocks with equal names the first wins.
    for (const Block& b : r->blocks_)
      if (b.node && b.node->name.str() == ref) return b.node;
    if (OtNode* node = OxNodeLookUpByName(r->u_, OtString(ref))) return node;
    // Masked blocks come last: if the universe already has a node of that name, the reference goes
    // to it and is not dropped.
    for (const Block& b : r->blocks_)
      if (b.masked && !b.name.empty() && b.name == ref) return r->Dropped(ref);
    return nullptr;
  }

  // Returns a marker that differs from null, which means an unknown node. Callers must compare
  // against the marker before they use the result as a node. The text is noted for the warning in
  // Apply.
  OtNode* Dropped(const std::string& ref) {
    dropped_.push_back(ref);
    return DroppedNodeReference();
  }

  bool Apply(Block& b) {
    bool ok = true;
    // Goes on after a bad line, so one load reports all the bad lines of a block.
    for (const Line& l : b.lines) {
      std::string error;
      dropped_.clear();
      if (!ApplyLine(b.node, l, error)) ok = Fail(l.number, error);
      for (const std::string& ref : dropped_)
        OxMsgWarning("OxSceneLoad: %s, line %d: %s refers to %s, which this load's node mask leaves out; the reference is dropped",
                     path_.c_str(), l.number, l.tokens[0].text.c_str(), ref.c_str());
    }
    return ok;
  }

  // Applies one line and sets error when it returns false; the comma expressions do both in one
  // statement. The fixed words are tested before the parameter lookup, so a parameter with such a
  // name is not reached. Only "target_operator" falls through to the lookup, on nodes other than
  // the options.
  bool ApplyLine(OtNode* node, const Line& l, std::string& error) {
    const std::vector<Token>& t = l.tokens;
    const std::string& w = t[0].text;
    // Create has already used the name.
    if (w == "name") return true;
    if (w == "declare") {
      if (t.size() != 3) return error = "declare NAME \"DECLARATION\"", false;
      if (OxNodeLookUpUserParameter(node, OtString(t[1].text))) return true;  // an indexed parameter's companion
      return OxNodeDeclare(node, OtString(t[1].text), t[2].text.c_str()) || (error = "bad declaration", false);
    }
    if (w == "link") {
      if (t.size() != 4) return error = "link \"INPUT\" SOURCE \"OUTPUT\"", false;
      OtNode* source = Resolve(t[2].text, this);
      // The link is left out but the line counts as applied, so the block survives; Apply prints
      // the warning.
      if (source == DroppedNodeReference()) return true;
      if (!source) return error = "unknown node " + t[2].text, false;
      return OxNodeLinkOutput(source, OtString(t[3].text), node, OtString(t[1].text)) || (error = "bad link", false);
    }
    if (w == "target_operator" && node == u_->options) {
      if (t.size() != 2) return error = "target_operator NODE", false;
      OtNode* target = Resolve(t[1].text, this);
      if (target == DroppedNodeReference()) return true;
      // The word "null" is accepted as no target and clears the operator. Anything else that
      // resolves to nothing is an error.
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
    ParamRef ref = FindParamRef(node, OtString(w));
    if (!ref.slot) return error = "node entry " + node->entry->name.str() + " has no parameter " + w, false;
    TokenReader in(t, 1);
    // Read into a local first: a line that fails to parse or has values left over leaves the
    // parameter untouched.
    Value value;
    if (!ReadParamValue(in, ref, &SceneReader::Resolve, this, value, error)) return false;
    if (!in.AtEnd()) return error = "extra values for " + w, false;
    if (value.type == OX_TYPE_ARRAY) OxNodeSetArray(node, OtString(w), value.array.release());
    else {
      ref.slot->value = std::move(value);
      ref.slot->set = true;
      // Compiled before the next line is applied, because the node may get another entry and the
      // following lines are looked up against that one.
      if (IsOslCode(node, ref.entry_param)) CompileOslCode(node);
    }
    return true;
  }

  OtUniverse* u_;
  std::string path_;
  int mask_;
  std::vector<Block> blocks_;
  std::vector<std::string> dropped_;  // references of the line being applied that were dropped
};


// ".usdc" matches neither this test nor SupportedPath, so OxSceneLoad turns it down before opening
// the file.
bool IsUsdPath(const std::string& path) { return EndsWith(path, ".usd") || EndsWith(path, ".usda"); }

bool SupportedPath(const std::string& path) { return EndsWith(path, ".osc") || EndsWith(path, ".osc.gz"); }

}  // namespace
}  // namespace ox

// Each return goes through finish, so refused and failed writes leave a record too. A null
// filename becomes an empty path, which no format matches.
bool OxSceneWrite(const OtUniverse* universe, const char* filename, const OtParamValueMap* params,
                  const OtMetadataStore* metadata) {
  const std::string path = filename ? filename : "";
  // Write options: "mask" selects the node types; "binary", "open_procs", "frame" and
  // "append" are taken and recorded (the text format has no binary form, procedurals are
  // written as nodes, and an OSC file holds one frame, so appending rewrites it).
  ox::RecordedSceneWrite record;
  record.path = path;
  record.mask = OX_NODE_ALL;
  OxParamValueMapGetInt(params, "mask", &record.mask);
  OxParamValueMapGetBool(params, "binary", &record.binary);
  OxParamValueMapGetBool(params, "open_procs", &record.open_procs);
  OxParamValueMapGetFlt(params, "frame", &record.frame);
  OxParamValueMapGetBool(params, "append", &record.append);
  // Makes the next fail_scene_writes calls fail: a value of 2 fails two calls and ends at 0. A
  // call counts even if its path is refused below. The lock ends with the lambda, before finish
  // takes the same mutex.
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
    // Only a readable file that begins with the USD header is extended; otherwise the text is
    // written anew, with metadata. The frame is cut to a whole number, 12.5 to 12.
    if (record.append && ox::ReadFile(path, existing) && existing.compare(0, 9, ox::kUsdaHeader) == 0)
      text = existing + ox::WriteUsda(ox::Resolve(universe), record.mask, nullptr, int(record.frame));
    else
      text = ox::WriteUsda(ox::Resolve(universe), record.mask, metadata, -1);
  } else if (ox::SupportedPath(path)) {
    text = ox::SceneWriter(ox::Resolve(universe), record.mask).Write(metadata);
  } else {
    OxMsgError("OxSceneWrite: no scene format for '%s'", path.c_str());
    return finish(false);
  }
  // fail is tested first, so a forced failure leaves the file on disk as it was.
  if (fail || !ox::WriteFile(path, text)) {
    OxMsgError("OxSceneWrite: cannot write '%s'", path.c_str());
    return finish(false);
  }
  return finish(true);
}

bool OxSceneLoad(OtUniverse* universe, const char* filename, const OtParamValueMap* params) {
  const std::string path = filename ? filename : "";
  std::string text;
  const bool usd = ox::IsUsdPath(path);
  if ((!usd && !ox::SupportedPath(path)) || !ox::ReadFile(path, text)) {
    OxMsgError("OxSceneLoad: cannot read scene file '%s'", path.c_str());
    return false;
  }
  // Stays at all types when the parameters carry no mask.
  int mask = OX_NODE_ALL;
  OxParamValueMapGetInt(params, "mask", &mask);
  if (usd) {
    std::string osc, error;
    int line = 0;
    std::set<std::string> skipped;
    if (!ox::UsdaToSceneText(text, osc, line, error, &skipped)) {
      OxMsgError("OxSceneLoad: %s, line %d: %s", path.c_str(), line, error.c_str());
      return false;
    }
    for (const std::string& schema : skipped)
      OxMsgWarning("OxSceneLoad: %s: %s prims are not read", path.c_str(), schema.c_str());
    // From here on, line numbers in messages count lines of the converted text, not of the USD
    // file.
    text = std::move(osc);
  }
  return ox::SceneReader(ox::Resolve(universe), path, mask).Read(text);
}

namespace ox {
namespace {

// The "metadata" lines of scene-file text.
std::map<std::string, Value> MetadataOfText(const std::string& text) {
  std::map<std::string, Value> items;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    std::vector<Token> tokens;
    std::string error;
    // A line that cannot be split or parsed is passed over, so one bad item does not hide the
    // others. Blocks are not tracked; only the first word decides.
    if (!Tokenize(raw, tokens, error) || tokens.empty() || tokens[0].text != "metadata") continue;
    OtString key;
    Value value;
    // A key that appears twice keeps its last value.
    if (ParseMetadataItem(tokens, 1, key, value, error)) items[key.str()] = std::move(value);
  }
  return items;
}

}  // namespace

// Gives the length of the file's unit in metres, or false with meters untouched if the file states
// none that can be used. A value of 0.01 makes Expand scale the file by 0.01 in a universe whose
// unit is one metre.
bool SceneFileMetersPerUnit(const std::string& path, double& meters) {
  std::string text;
  if (!ReadFile(path, text)) return false;
  if (IsUsdPath(path)) {
    std::string osc, error;
    int line = 0;
    // No set for skipped schemas is passed here; OxSceneLoad is the one that warns about them.
    if (!UsdaToSceneText(text, osc, line, error)) return false;
    text = std::move(osc);
  } else if (text.compare(0, std::strlen(kHeader), kHeader) != 0) {
    return false;
  }
  const std::map<std::string, Value> items = MetadataOfText(text);
  // The first key takes precedence, but if its value is unusable the second still gets its chance.
  for (const char* key : {"meters_per_unit", "scene_units_in_meters"}) {
    const auto found = items.find(key);
    if (found == items.end()) continue;
    const Value& value = found->second;
    double number = 0.0;
    if (value.type == OX_TYPE_STRING) {
      char* end = nullptr;
      number = std::strtod(value.str.c_str(), &end);
      // strtod leaves end at the start when it finds no number. Text after a number is ignored, so
      // "0.01 m" gives 0.01.
      if (end == value.str.c_str()) continue;
    } else if (value.type == OX_TYPE_FLOAT) {
      number = value.As<float>();
    } else if (value.type == OX_TYPE_INT) {
      number = value.As<int>();
    } else {
      continue;
    }
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // numbers.
    if (!(number > 0.0) || !std::isfinite(number)) continue;
    meters = number;
    return true;
  }
  return false;
}

}  // namespace ox

// Goes by the header and not by the path's ending. A scene file without metadata lines still
// returns true and puts nothing into the store.
bool OxMetadataStoreLoadFromOSC(OtMetadataStore* store, const char* path) {
  std::string text;
  if (!store || !path || !ox::ReadFile(path, text)) return false;
  if (text.compare(0, std::strlen(ox::kHeader), ox::kHeader) != 0) return false;
  for (auto& [key, value] : ox::MetadataOfText(text)) ox::MetadataStorePut(store, key, std::move(value));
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
// The closing null is what OtStringIterator stops at, so each extension list needs one.
constexpr const char* kOscExtensions[] = {".osc", ".osc.gz", nullptr};
constexpr const char* kUsdExtensions[] = {".usd", ".usda", ".usdc", nullptr};
constexpr OtSceneFormatData kFormats[] = {{"OSC", "Ostrel scene (text, optionally gzip-compressed)", kOscExtensions},
                                          {"USD", "Universal scene description (text; binary files are refused)",
                                           kUsdExtensions}};
}  // namespace

// The caller owns the iterator and frees it with OxSceneFormatIteratorDestroy; the formats it
// hands out are static and are not freed.
OtSceneFormatIterator* OxSceneFormatIterator() { return new OtSceneFormatIterator; }
const OtSceneFormatData* OxSceneFormatIteratorGetNext(OtSceneFormatIterator* it) {
  return it && it->next < std::size(kFormats) ? &kFormats[it->next++] : nullptr;
}
// A null iterator counts as finished, so a loop over it ends at once.
bool OxSceneFormatIteratorFinished(const OtSceneFormatIterator* it) { return !it || it->next >= std::size(kFormats); }
void OxSceneFormatIteratorDestroy(OtSceneFormatIterator* it) { delete it; }
const char* OxSceneFormatGetName(const OtSceneFormatData* f) { return f ? f->name : nullptr; }
const char* OxSceneFormatGetDescription(const OtSceneFormatData* f) { return f ? f->description : nullptr; }
struct OtStringIterator {
  const char* const* next = nullptr;  // into a null-terminated list, or null when empty
};
OtStringIterator* OxSceneFormatGetExtensionIterator(const OtSceneFormatData* f) {
  // A null format gives an empty iterator, not a null one, and it has to be destroyed like any
  // other.
  return new OtStringIterator{f ? f->extensions : nullptr};
}
const char* OxStringIteratorGetNext(OtStringIterator* it) {
  // Returns the current string and then steps on. At the closing null it stays put, so further
  // calls keep returning null.
  return it && it->next && *it->next ? *it->next++ : nullptr;
}
bool OxStringIteratorFinished(const OtStringIterator* it) { return !it || !it->next || !*it->next; }
void OxStringIteratorDestroy(OtStringIterator* it) { delete it; }
bool OxSceneFormatSupportsReading(const OtSceneFormatData* f) { return f != nullptr; }
bool OxSceneFormatSupportsWriting(const OtSceneFormatData* f) { return f != nullptr; }
