/*
 * Writes the flagged fields of a shape record as attribute text, always in the same order, so
 * equal records give equal text.
 */
#include "plugin/translators/ShapeAttributes.h"

String ShapeAttributesText(const ShapeAttributes& attributes) {
  std::string text;
  // The bit decides, not the value: matte 0 is still written when its bit is set.
  const auto line = [&](uint32_t bit, const char* name, uint8_t value) {
    if (attributes.setFlags & bit) text += std::string(name) + " " + std::to_string(value) + "\n";
  };
  line(ShapeAttributes::kVisibility, "visibility", attributes.visibility);
  line(ShapeAttributes::kSelfShadows, "self_shadows", attributes.selfShadows);
  line(ShapeAttributes::kOpaque, "opaque", attributes.opaque);
  line(ShapeAttributes::kMatte, "matte", attributes.matte);
  if (attributes.setFlags & ShapeAttributes::kTraceSets) {
    // With the bit set and an empty list, the line "trace_sets 0 1 STRING" still appears.
    text += "trace_sets " + std::to_string(attributes.traceSets.size()) + " 1 STRING\n";
    for (const std::string& set : attributes.traceSets) text += " \"" + set + "\"\n";
  }
  return String(text.c_str());
}
