// Texts the node-material readers and writers share: name prefixes of AOVs, colour-correct
// links, renderer node and tag descriptions and vertex maps, and component and member names.
#pragma once
#include <string>

#include "maxon/string.h"
#include "plugin/util/ids/RendererIds.h"

namespace NodeSpaceStrings {

inline const maxon::String AOV_TOKEN("$AOV");
// The prefix of the colour-correction entry's parameters, "color_correct.".
inline const std::string COLOR_CORRECT_PREFIX = std::string(EntryNames::kColorCorrect) + ".";
inline const maxon::String OXNODE_PREFIX("oxnode_");
inline const maxon::String OXTAG_PREFIX("oxtag_");
inline const maxon::String VMAP_PREFIX("vmap_");
inline const maxon::String A("a");
inline const maxon::String B("b");
inline const maxon::String DISPLAY_COLOR("display_color");
inline const maxon::String INTENSITY("intensity");
inline const maxon::String G("g");
inline const maxon::String MATRIX("matrix");
inline const maxon::String R("r");
inline const maxon::String VISIBILITY("visibility");
inline const maxon::String X("x");
inline const maxon::String Y("y");
inline const maxon::String Z("z");

}  // namespace NodeSpaceStrings
