// Node templates of the renderer's shader nodes ("com.quandrel.ostrel.shader." + entry name)
// built from the core's entry table: one typed input port per parameter with the entry's
// default (arrays left out; file parameters as URL ports), and the entry's named outputs,
// else one port "output". The ramps get their curve port ("spline" with "points", or
// "gradient") whose child ports are the knots.
#pragma once

namespace shader_doubles {

// Registers the template of a core shader entry; false when the core has no such entry.
bool RegisterEntryNodeTemplate(const char* entryName);

}  // namespace shader_doubles
