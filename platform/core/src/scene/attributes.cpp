// Parameter assignments written as text ("name value name value ...").
#include "base/core_internal.h"
#include "base/text_format.h"

namespace {
OtNode* ByName(const std::string& name, void* universe) {
  return OxNodeLookUpByName(static_cast<OtUniverse*>(universe), OtString(name));
}
}  // namespace

// Assigns pair by pair and stops at the first error, so pairs before it stay applied even when the
// result is false.
bool OxNodeSetAttributes(OtNode* node, const char* attributes) {
  if (!node || !attributes) return false;
  std::vector<ox::Token> tokens;
  std::string error;
  // The whole text is split first; a syntax error therefore changes nothing on the node.
  if (!ox::Tokenize(attributes, tokens, error)) {
    OxMsgError("OxNodeSetAttributes: node '%s': %s", node->name.c_str(), error.c_str());
    return false;
  }
  ox::TokenReader in(tokens);
  bool ok = true;
  while (const ox::Token* name = in.Next()) {
    ox::ParamRef ref = ox::FindParamRef(node, OtString(name->text));
    if (!ref.slot) {
      OxMsgError("OxNodeSetAttributes: node '%s' has no parameter '%s'", node->name.c_str(), name->text.c_str());
      return false;  // the rest cannot be told apart from values
    }
    ox::Value value;
    // ByName resolves node names within the node's own universe.
    if (!ox::ReadParamValue(in, ref, &ByName, node->universe, value, error)) {
      OxMsgError("OxNodeSetAttributes: node '%s', parameter '%s': %s", node->name.c_str(), name->text.c_str(),
                 error.c_str());
      return false;
    }
    // Arrays and strings go through their setters, and release() gives up this function's
    // ownership of the array. Other types are written straight into the slot, which must then be
    // marked as set by hand.
    if (value.type == OX_TYPE_ARRAY) OxNodeSetArray(node, name->text, value.array.release());
    else if (value.type == OX_TYPE_STRING) OxNodeSetStr(node, name->text, value.str);
    else {
      ox::ParamRef target = ox::FindParamRef(node, OtString(name->text));
      target.slot->value = std::move(value);
      target.slot->set = true;
    }
  }
  return ok;
}
