#include "entry_table.h"

// Host shaders that node materials offer as nodes beside "c4d_noise": their parameters carry
// the host's own ids (c4d_custom_param_names), so a node's ports and a translator's reads
// name the same thing. Neither is rendered as such: the plug-in exports a vertex map as a
// user-data lookup and a Substance channel as an image it bakes.
static const ox::EntryTable kHostShaders("59_host_shaders", R"(
entry c4d_vertex_map shader RGB
  meta c4d_custom_param_names STRING "1001:object,1002:invert"
  param object NODE
  param invert BOOL false

entry c4d_substance_shader shader RGBA
  meta c4d_custom_param_names STRING "1000:asset,1001:channel"
  param asset NODE
  param channel INT 0
)");
