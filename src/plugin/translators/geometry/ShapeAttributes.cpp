#include "plugin/translators/geometry/ShapeAttributes.h"

std::string ShapeAttributesText(const ShapeAttributes& attributes) {
  std::string text;
  const auto line = [&](const char* name, int value) { text += std::string(name) + " " + std::to_string(value) + "\n"; };
  if (attributes.flags & ShapeAttributes::kVisibility) line("visibility", attributes.visibility);
  if (attributes.flags & ShapeAttributes::kSelfShadows) line("self_shadows", attributes.selfShadows ? 1 : 0);
  if (attributes.flags & ShapeAttributes::kOpaque) line("opaque", attributes.opaque ? 1 : 0);
  if (attributes.flags & ShapeAttributes::kMatte) line("matte", attributes.matte ? 1 : 0);
  if (attributes.flags & ShapeAttributes::kTraceSets) {
    text += "trace_sets " + std::to_string(attributes.traceSets.size()) + " 1 STRING\n";
    for (const std::string& set : attributes.traceSets) text += " \"" + set + "\"\n";
  }
  return text;
}

bool operator==(const ShapeAttributes& a, const ShapeAttributes& b) {
  return a.flags == b.flags && a.visibility == b.visibility && a.selfShadows == b.selfShadows &&
         a.opaque == b.opaque && a.matte == b.matte && a.traceSets == b.traceSets;
}
