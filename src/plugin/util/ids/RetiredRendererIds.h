// The retired renderer entries and parameters that more than one upgrade reads (the graph-view
// node upgrade of OstrelShaderGvOperator, the shader-network upgrade, the legacy shader
// upgrades); a retired name only one upgrade reads stays in that upgrade's own table. Old
// documents keep them by these ids (the name hashes of HashName.h).
#pragma once
#include <string_view>

#include "c4d_types.h"
#include "plugin/util/ids/HashName.h"

namespace RetiredEntryNames {
inline constexpr char kMix[] = "mix";
inline constexpr char kRaySwitch[] = "ray_switch";
}  // namespace RetiredEntryNames

namespace RetiredIds {
inline constexpr Int32 kMix = NameId(RetiredEntryNames::kMix);
inline constexpr Int32 kMixInput1 = NameId(RetiredEntryNames::kMix, "input1");
inline constexpr Int32 kMixInput2 = NameId(RetiredEntryNames::kMix, "input2");
inline constexpr Int32 kMixMix = NameId(RetiredEntryNames::kMix, "mix");
inline constexpr Int32 kRaySwitch = NameId(RetiredEntryNames::kRaySwitch);

// The old layer shaders' ("layer", "layer_color") switch of layer n, 1 to 8: "layer<n>on".
constexpr Int32 OldLayerEnable(std::string_view entry, int n) {
  const char name[] = {'l', 'a', 'y', 'e', 'r', static_cast<char>('0' + n), 'o', 'n'};
  return NameId(entry, std::string_view(name, sizeof(name)));
}
}  // namespace RetiredIds
