// The render session's hints that the plug-in sets or reads, by the names the core keeps them
// under, and the values of "RENDER_CONTEXT", which tell the core what a render is for.
#pragma once

namespace RenderHintNames {
// Passes of rising quality (bool), from kProgressiveMinAaSamples (int) up to the options' samples.
inline constexpr char kProgressive[] = "progressive";
inline constexpr char kProgressiveMinAaSamples[] = "progressive_min_AA_samples";
inline constexpr char kProgressiveShowAllOutputs[] = "progressive_show_all_outputs";
inline constexpr char kInteractiveTargetFps[] = "interactive_target_fps";
inline constexpr char kInteractiveTargetFpsMin[] = "interactive_target_fps_min";
// A restart that only the imagers need (bool).
inline constexpr char kImagerOnlyUpdates[] = "imager_only_updates";
// The percent done (float), kept by the core.
inline constexpr char kTotalProgress[] = "total_progress";
// What the render is for (string, one of RenderContextNames).
inline constexpr char kRenderContext[] = "RENDER_CONTEXT";
}  // namespace RenderHintNames

namespace RenderContextNames {
inline constexpr char kBatch[] = "batch";
inline constexpr char kViewport[] = "viewport";
inline constexpr char kMaterialSwatch[] = "material_swatch";
inline constexpr char kInteractive[] = "interactive";
inline constexpr char kHeadless[] = "headless";
inline constexpr char kDistributed[] = "distributed";
inline constexpr char kOther[] = "other";
inline constexpr char kBakeGeometry[] = "bake_geometry";
inline constexpr char kBakeTexture[] = "bake_texture";
inline constexpr char kSelectedObjectsMask[] = "selected_objects_mask";
}  // namespace RenderContextNames
