#pragma once
// The layer entries ("layer_rgba", "layer_float", "layer_shader") number their layers' parameters
// from 1 to this count: "enable1", "input1", "mix1", ... "enable8".
namespace ox {
inline constexpr int kLayerEntryLayers = 8;
}  // namespace ox
