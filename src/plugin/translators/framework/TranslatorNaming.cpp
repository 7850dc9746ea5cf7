// Node creation and naming: "/" and the element path (or the explicit name), made safe
// and unique in the job; the debug name; the shared fall-back shaders.
#include <cstdio>

#include "c4d_basedocument.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/ids/RendererIds.h"

// Climbs from the element to the root and puts each name in front: C under B under A gives
// "A/B/C". A null element gives an empty string.
String ElementPath(const BaseList2D* element) {
  if (!element) return String();
  std::string path = element->GetName().GetUtf8();
  for (const GeListNode* up = element->GetUp(); up; up = up->GetUp())
    path = static_cast<const BaseList2D*>(up)->GetName().GetUtf8() + "/" + path;
  return String(path);
}

String AbstractTranslator::GetElementPath() { return ElementPath(_element); }

// An explicit name replaces the whole path, not just its last part.
String AbstractTranslator::GetSourceName() { return _explicitName.empty() ? GetElementPath() : String(_explicitName); }

// Uniqueness is settled last, because different names may become equal once sanitised. Without a
// context the name is not checked against others.
std::string AbstractTranslator::DefaultNodeName() {
  // Growable: a path of any length is sanitised whole.
  const std::string name = SanitizeNodeName("/" + GetSourceName().GetUtf8());
  return _context ? _context->MakeUniqueName(name.c_str()) : name;
}

void AbstractTranslator::AssignNodeName() {
  static const OtString kName(ParamNames::kName);
  if (_node) OxNodeSetStr(_node, kName, OtString(DefaultNodeName().c_str()));
}

// Overwrites the node pointer without destroying an earlier node, so DisconnectNode has to run
// first, as in RecreateNode. Returns null, with no node made, if the entry name is null or empty.
OtNode* AbstractTranslator::CreateNode() {
  const char* entry = GetNodeEntryName();
  if (!entry || !*entry) return nullptr;
  _node = OxNode(_context ? _context->GetUniverse() : nullptr, OtString(entry));
  if (!_node) return nullptr;
  if (_hasPresetNodeName) {
    static const OtString kName(ParamNames::kName);
    // Written without passing through MakeUniqueName: RecreateNode hands over the old node's name,
    // which has to stay the same.
    OxNodeSetStr(_node, kName, OtString(_presetNodeName.c_str()));
  } else {
    AssignNodeName();
  }
  return _node;
}

// Gives "<null>" instead of the name of an element that is gone, so it can be used in log lines at
// any stage.
String AbstractTranslator::GetElementName() {
  if (_cacheIdentity) {
    BaseList2D* resolved = ResolveCachedElement();
    return resolved ? resolved->GetName() : String("<null>");
  }
  BaseList2D* target = ResolveElementLink();
  if (target && _element && !IsElementLost()) return target->GetName();
  return String("<null>");
}

String AbstractTranslator::TranslatorDebugName() {
  // The element name is cut to 255 bytes to keep the line short.
  std::string elementName = GetElementName().GetUtf8();
  if (elementName.size() > 255) elementName.resize(255);
  char text[512];
  std::snprintf(text, sizeof(text), "%s of %s (%p | %p)", _mostDerivedClassName.c_str(), elementName.c_str(),
                static_cast<const void*>(this), static_cast<const void*>(_element));
  return String(text);
}

// Only returns the shader; connecting it is up to the caller. The lookup by a fixed name makes
// translators in one universe share a single shader of each kind, created on first need.
OtNode* AbstractTranslator::AssignDefaultShader() {
  static const OtString kVolumeShaderName("default_volume_shader");
  static const OtString kVolumeShaderEntry(EntryNames::kStandardVolume);
  static const OtString kShaderName("default_shader");
  static const OtString kShaderEntry(EntryNames::kLambert);
  OtUniverse* universe = _context ? _context->GetUniverse() : nullptr;
  const bool volume = IsVolume();
  const OtString& name = volume ? kVolumeShaderName : kShaderName;
  OtNode* node = OxNodeLookUpByName(universe, name);
  if (!node) node = OxNode(universe, volume ? kVolumeShaderEntry : kShaderEntry, name);
  return node;
}
