// OSL nodes. Setting the "code" of an "osl" node reads the shader's parameter list and
// gives the node an entry of its own: the "osl" parameters, then one "param_NAME" input per
// shader input and one "param_NAME" output per shader output, with the defaults of the
// source. Nothing is compiled or run: only the declaration
//
//     shader NAME(TYPE NAME = VALUE, ..., output TYPE NAME = VALUE) { ... }
//
// is read (also "surface", "displacement" and "volume" in place of "shader"), with the types
// int, float, color, vector and string and literal defaults (a number, "text", or
// color(r, g, b) / vector(x, y, z) with one or three numbers). Comments and [[ ... ]]
// metadata are skipped. A list this reader cannot take leaves the node with the bare "osl"
// entry and fills its user parameter "compilation_errors" (an array of strings, one line per
// error); a clean read empties it when it exists. Links into inputs that are gone are
// dropped, links from outputs follow them by name.
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include "base/core_internal.h"

namespace ox {
namespace {

struct Token {
  enum Kind { kIdent, kNumber, kString, kPunct } kind = kPunct;
  std::string text;
  int line = 1;
};

// Splits the source into tokens without comments and [[ ... ]] metadata.
std::vector<Token> Tokenize(const std::string& code) {
  std::vector<Token> tokens;
  int line = 1;
  size_t i = 0;
  const size_t n = code.size();
  while (i < n) {
    const char c = code[i];
    if (c == '\n') ++line, ++i;
    else if (std::isspace(static_cast<unsigned char>(c))) ++i;
    else if (c == '/' && i + 1 < n && code[i + 1] == '/') {
      while (i < n && code[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && code[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(code[i] == '*' && code[i + 1] == '/')) line += code[i++] == '\n';
      i = std::min(n, i + 2);
    } else if (c == '[' && i + 1 < n && code[i + 1] == '[') {
      i += 2;
      while (i + 1 < n && !(code[i] == ']' && code[i + 1] == ']')) line += code[i++] == '\n';
      i = std::min(n, i + 2);
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const size_t start = i;
      while (i < n && (std::isalnum(static_cast<unsigned char>(code[i])) || code[i] == '_')) ++i;
      tokens.push_back({Token::kIdent, code.substr(start, i - start), line});
    } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(code[i + 1])))) {
      const size_t start = i;
      while (i < n && (std::isalnum(static_cast<unsigned char>(code[i])) || code[i] == '.' ||
                       ((code[i] == '+' || code[i] == '-') && (code[i - 1] == 'e' || code[i - 1] == 'E'))))
        ++i;
      tokens.push_back({Token::kNumber, code.substr(start, i - start), line});
    } else if (c == '"') {
      std::string text;
      ++i;
      while (i < n && code[i] != '"') {
        if (code[i] == '\\' && i + 1 < n) ++i;
        line += code[i] == '\n';
        text += code[i++];
      }
      ++i;
      tokens.push_back({Token::kString, text, line});
    } else {
      tokens.push_back({Token::kPunct, std::string(1, c), line});
      ++i;
    }
  }
  return tokens;
}

struct OslParam {
  bool output = false;
  uint8_t type = OX_TYPE_NONE;
  std::string name;
  Value value;
};

struct OslSignature {
  std::vector<OslParam> params;
  std::vector<std::string> errors;
};

class SignatureReader {
public:
  explicit SignatureReader(const std::string& code) : tokens_(Tokenize(code)) {}

  OslSignature Read() {
    static const std::set<std::string> kShaderKinds{"shader", "surface", "displacement", "volume"};
    while (pos_ < tokens_.size() && !(tokens_[pos_].kind == Token::kIdent && kShaderKinds.count(tokens_[pos_].text))) ++pos_;
    if (pos_ >= tokens_.size()) return Fail("no shader declaration");
    ++pos_;
    if (!Ident()) return Fail("shader name expected");
    if (!Punct("(")) return Fail("'(' expected after the shader name");
    std::set<std::string> names;
    if (Punct(")")) return std::move(result_);
    for (;;) {
      OslParam param;
      if (Peek() && Peek()->kind == Token::kIdent && Peek()->text == "output") param.output = true, ++pos_;
      const Token* type = Ident();
      if (!type) return Fail("parameter type expected");
      param.type = TypeOf(type->text);
      if (param.type == OX_TYPE_NONE) return Fail("unsupported parameter type '" + type->text + "'", type);
      const Token* name = Ident();
      if (!name) return Fail("parameter name expected");
      param.name = name->text;
      if (!names.insert(param.name).second) return Fail("parameter '" + param.name + "' declared twice", name);
      if (!Punct("=")) return Fail("parameter '" + param.name + "' has no default value", name);
      if (!Default(param)) return Fail("cannot read the default value of '" + param.name + "'", name);
      result_.params.push_back(std::move(param));
      if (Punct(")")) return std::move(result_);
      if (!Punct(",")) return Fail("',' or ')' expected");
    }
  }

private:
  static uint8_t TypeOf(const std::string& word) {
    if (word == "int") return OX_TYPE_INT;
    if (word == "float") return OX_TYPE_FLOAT;
    if (word == "color") return OX_TYPE_RGB;
    if (word == "vector") return OX_TYPE_VECTOR;
    if (word == "string") return OX_TYPE_STRING;
    return OX_TYPE_NONE;
  }

  const Token* Peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
  const Token* Ident() {
    const Token* t = Peek();
    if (!t || t->kind != Token::kIdent) return nullptr;
    ++pos_;
    return t;
  }
  bool Punct(const char* text) {
    const Token* t = Peek();
    if (!t || t->kind != Token::kPunct || t->text != text) return false;
    ++pos_;
    return true;
  }
  // A number with an optional sign; integers only when asked.
  bool Number(double& out, bool integer) {
    const bool negative = Punct("-");
    const Token* t = Peek();
    if (!t || t->kind != Token::kNumber) return false;
    if (integer && t->text.find_first_not_of("0123456789") != std::string::npos) return false;
    std::string text = t->text;
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F') && text.find_first_of("eE.") != std::string::npos) text.pop_back();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (!end || *end) return false;
    ++pos_;
    out = negative ? -value : value;
    return true;
  }
  // One number, or TYPE(a) / TYPE(a, b, c).
  bool Triple(const char* constructor, float out[3]) {
    double v = 0;
    if (Number(v, false)) {
      out[0] = out[1] = out[2] = float(v);
      return true;
    }
    const Token* t = Ident();
    if (!t || t->text != constructor || !Punct("(")) return false;
    double c[3];
    if (!Number(c[0], false)) return false;
    if (Punct(")")) {
      out[0] = out[1] = out[2] = float(c[0]);
      return true;
    }
    if (!Punct(",") || !Number(c[1], false) || !Punct(",") || !Number(c[2], false) || !Punct(")")) return false;
    for (int i = 0; i < 3; ++i) out[i] = float(c[i]);
    return true;
  }
  bool Default(OslParam& param) {
    double number = 0;
    float triple[3];
    switch (param.type) {
      case OX_TYPE_INT:
        if (!Number(number, true)) return false;
        param.value.Put<int>(OX_TYPE_INT, int(number));
        return true;
      case OX_TYPE_FLOAT:
        if (!Number(number, false)) return false;
        param.value.Put<float>(OX_TYPE_FLOAT, float(number));
        return true;
      case OX_TYPE_RGB:
        if (!Triple("color", triple)) return false;
        param.value.Put<OtRGB>(OX_TYPE_RGB, OtRGB{triple[0], triple[1], triple[2]});
        return true;
      case OX_TYPE_VECTOR:
        if (!Triple("vector", triple)) return false;
        param.value.Put<OtVector>(OX_TYPE_VECTOR, OtVector{triple[0], triple[1], triple[2]});
        return true;
      default: {
        const Token* t = Peek();
        if (!t || t->kind != Token::kString) return false;
        ++pos_;
        param.value.PutStr(OtString(t->text));
        return true;
      }
    }
  }
  OslSignature Fail(const std::string& message, const Token* at = nullptr) {
    if (!at) at = Peek();
    const int line = at ? at->line : (tokens_.empty() ? 1 : tokens_.back().line);
    result_.params.clear();
    result_.errors.push_back("<source>:" + std::to_string(line) + ": error: " + message);
    return std::move(result_);
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  OslSignature result_;
};

std::unique_ptr<OtParamEntry> CopyParam(const OtParamEntry& from) {
  auto p = std::make_unique<OtParamEntry>();
  p->name = from.name;
  p->type = from.type;
  p->array_type = from.array_type;
  p->default_value = from.default_value.Clone();
  p->enum_values = from.enum_values;
  p->index = from.index;
  return p;
}

// The entry of a parameter list: the base entry's parameters, then the shader's.
std::unique_ptr<OtNodeEntry> MakeEntry(const OtNodeEntry& base, const OslSignature& signature) {
  auto e = std::make_unique<OtNodeEntry>();
  e->name = base.name;
  e->type = base.type;
  e->derived_type = base.derived_type;
  e->output_type = base.output_type;
  for (const auto& p : base.params) e->params.push_back(CopyParam(*p));
  bool first_output = true;
  for (const OslParam& param : signature.params) {
    auto p = std::make_unique<OtParamEntry>();
    p->name = OtString("param_" + param.name);
    p->type = param.type;
    p->default_value = param.value.Clone();
    if (param.output) {
      p->index = int(e->outputs.size());
      e->outputs.push_back(std::move(p));
      if (first_output) e->output_type = param.type, first_output = false;
    } else {
      p->index = int(e->params.size());
      e->params.push_back(std::move(p));
    }
  }
  return e;
}

// Compiled entries by source text; they live for the process, as every entry does.
const OtNodeEntry* EntryFor(const OtNodeEntry& base, const std::string& code, const OslSignature& signature) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<OtNodeEntry>> entries;
  std::lock_guard lock(mutex);
  auto& slot = entries[code];
  if (!slot) slot = MakeEntry(base, signature);
  return slot.get();
}

// The input an entry of links is keyed by: "p", "p.r" and "p[2]" all name "p".
std::string LinkInputName(const std::string& key) { return key.substr(0, key.find_first_of(".[")); }

void Rebind(OtNode* node, const OtNodeEntry* next, size_t base_count) {
  const OtNodeEntry* previous = node->entry;
  if (previous == next) return;
  std::lock_guard lock(node->universe->mutex);
  std::vector<ParamSlot> params(next->params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    if (i < base_count) params[i] = std::move(node->params[i]);
    else params[i].value = next->params[i]->default_value.Clone();
  }
  node->params = std::move(params);
  node->entry = next;
  for (auto it = node->links.begin(); it != node->links.end();)
    it = next->FindParam(OtString(LinkInputName(it->first))) ? std::next(it) : node->links.erase(it);
  // Links from a named output follow the output's name into the new entry.
  for (auto& other : node->universe->nodes) {
    for (auto it = other->links.begin(); it != other->links.end();) {
      Link& link = it->second;
      if (link.source != node || link.output_index < 0) {
        ++it;
        continue;
      }
      const OtString name = previous->outputs[size_t(link.output_index)]->name;
      int index = -1;
      for (const auto& output : next->outputs)
        if (output->name == name && output->type == previous->outputs[size_t(link.output_index)]->type) index = output->index;
      if (index < 0) it = other->links.erase(it);
      else link.output_index = index, ++it;
    }
  }
}

void SetErrors(OtNode* node, const std::vector<std::string>& errors) {
  static const OtString kErrors("compilation_errors");
  if (errors.empty() && !OxNodeLookUpUserParameter(node, kErrors)) return;
  if (!OxNodeLookUpUserParameter(node, kErrors) && !OxNodeDeclare(node, kErrors, "constant ARRAY STRING")) return;
  OtArray* array = OxArrayAllocate(uint32_t(errors.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < errors.size(); ++i) OxArraySetStr(array, uint32_t(i), OtString(errors[i]));
  OxNodeSetArray(node, kErrors, array);
}

std::atomic<int> g_last_compile_thread{-1};

}  // namespace

bool IsOslCode(const OtNode* node, const OtParamEntry* param) {
  static const OtString kOsl("osl"), kCode("code");
  return node && param && node->entry->name == kOsl && param->name == kCode;
}

void CompileOslCode(OtNode* node) {
  static const OtString kOsl("osl"), kCode("code");
  const OtNodeEntry* base = FindEntry(kOsl);
  if (!base) return;
  g_last_compile_thread = OnCoreThread() ? 1 : 0;
  const std::string code = OxNodeGetStr(node, kCode).str();
  OslSignature signature;
  if (!code.empty()) signature = SignatureReader(code).Read();
  const bool clean = signature.errors.empty() && !code.empty();
  Rebind(node, clean ? EntryFor(*base, code, signature) : base, base->params.size());
  SetErrors(node, signature.errors);
}

int LastOslCompileThread() { return g_last_compile_thread; }
void ResetOslRecords() { g_last_compile_thread = -1; }

}  // namespace ox
