// OSL nodes. Setting the "code" of an "osl" node compiles the shader (osl/osl_shader.h) and
// gives the node an entry of its own: the "osl" parameters, then one "param_NAME" input per
// shader input and one "param_NAME" output per shader output, with the defaults of the
// source (int, float, color, string; point, vector and normal as vectors). Code that does
// not compile leaves the node with the bare "osl" entry and fills its user parameter
// "compilation_errors" (an array of strings, one line per error); a clean compile empties it
// when it exists. Links into inputs that are gone are dropped, links from outputs follow
// them by name. A render runs the compiled shader (shading/render_shading_osl.cpp).
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "base/core_internal.h"
#include "osl/osl_shader.h"

namespace ox {
namespace {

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

uint8_t TypeOf(osl::Type type) {
  switch (type) {
    case osl::Type::kInt: return OX_TYPE_INT;
    case osl::Type::kFloat: return OX_TYPE_FLOAT;
    case osl::Type::kColor: return OX_TYPE_RGB;
    case osl::Type::kString: return OX_TYPE_STRING;
    default: return OX_TYPE_VECTOR;  // point, vector, normal
  }
}

// The parameter list of the compiled shader, with the defaults of the source.
OslSignature Signature(const std::string& code) {
  OslSignature signature;
  const osl::CompileResult compiled = osl::Compile(code);
  signature.errors = compiled.errors;
  if (!compiled.shader) return signature;
  for (const osl::Param& source : compiled.shader->params()) {
    OslParam param;
    param.output = source.output;
    param.type = TypeOf(source.type);
    param.name = source.name;
    const float* f = source.value.f;
    switch (param.type) {
      case OX_TYPE_INT: param.value.Put<int>(OX_TYPE_INT, source.value.i); break;
      case OX_TYPE_FLOAT: param.value.Put<float>(OX_TYPE_FLOAT, f[0]); break;
      case OX_TYPE_RGB: param.value.Put<OtRGB>(OX_TYPE_RGB, OtRGB{f[0], f[1], f[2]}); break;
      case OX_TYPE_STRING: param.value.PutStr(OtString(source.string_value)); break;
      default: param.value.Put<OtVector>(OX_TYPE_VECTOR, OtVector{f[0], f[1], f[2]}); break;
    }
    signature.params.push_back(std::move(param));
  }
  return signature;
}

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
  if (!code.empty()) signature = Signature(code);
  const bool clean = signature.errors.empty() && !code.empty();
  Rebind(node, clean ? EntryFor(*base, code, signature) : base, base->params.size());
  SetErrors(node, signature.errors);
}

int LastOslCompileThread() { return g_last_compile_thread; }
void ResetOslRecords() { g_last_compile_thread = -1; }

}  // namespace ox
