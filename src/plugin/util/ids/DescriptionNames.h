// The names of the plug-in's shared descriptions (res/description/<name>.res) that code beside
// their registration loads by name or by the name's hash.
#pragma once

namespace DescriptionNames {
inline constexpr char kHairObjectTag[] = "oxtag_hairobject";
inline constexpr char kOptions[] = "oxnode_options";
}  // namespace DescriptionNames
