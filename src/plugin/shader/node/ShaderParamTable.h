// Parameter keys shared by the node-material and graph-view code: each pairs the host
// description id (|djb2("<entry>.<parameter>")| for renderer parameters) with the bare
// renderer parameter name. Names repeat across entries and ids across names: look keys up
// by the pair, never by one half alone.
#pragma once
#include "plugin/shader/OstrelShaderParam.h"

namespace ShaderParamTable {

// The key of a renderer parameter: the id of "<entry>.<name>", the name.
OstrelShaderParam EntryParam(const char* entry, const char* name);

// The id is a literal 0 rather than a hash, and no entry is named. That is why this key stands
// outside the entry namespaces: the same pair serves whichever node's output is meant.
inline const OstrelShaderParam OUTPUT(0, "output");

namespace standard_surface {
// These keys are built at run time, during static initialisation, because EntryParam concatenates
// and hashes. BASE_COLOR hashes "standard_surface.base_color" and keeps "base_color" as its name.
// Being inline, each variable is one object shared by the whole program, and it is ready for
// statics defined after the include of this header. The entry string is typed on each line and
// nothing compares it with the namespace, so a line copied to another namespace compiles with the
// old entry's id.
inline const OstrelShaderParam BASE_COLOR = EntryParam("standard_surface", "base_color");
inline const OstrelShaderParam BASE = EntryParam("standard_surface", "base");
inline const OstrelShaderParam DIFFUSE_ROUGHNESS = EntryParam("standard_surface", "diffuse_roughness");
inline const OstrelShaderParam SPECULAR_COLOR = EntryParam("standard_surface", "specular_color");
inline const OstrelShaderParam SPECULAR = EntryParam("standard_surface", "specular");
inline const OstrelShaderParam SPECULAR_ROUGHNESS = EntryParam("standard_surface", "specular_roughness");
inline const OstrelShaderParam SPECULAR_ANISOTROPY = EntryParam("standard_surface", "specular_anisotropy");
inline const OstrelShaderParam SPECULAR_ROTATION = EntryParam("standard_surface", "specular_rotation");
// The capitals in "specular_IOR" are part of the hashed text. Spelling it in lower case would
// change both the id and the name, and lookups by either half would miss. COAT_IOR follows the
// same rule.
inline const OstrelShaderParam SPECULAR_IOR = EntryParam("standard_surface", "specular_IOR");
inline const OstrelShaderParam COAT_COLOR = EntryParam("standard_surface", "coat_color");
inline const OstrelShaderParam COAT = EntryParam("standard_surface", "coat");
inline const OstrelShaderParam COAT_IOR = EntryParam("standard_surface", "coat_IOR");
inline const OstrelShaderParam COAT_ROUGHNESS = EntryParam("standard_surface", "coat_roughness");
inline const OstrelShaderParam TRANSMISSION_COLOR = EntryParam("standard_surface", "transmission_color");
inline const OstrelShaderParam TRANSMISSION = EntryParam("standard_surface", "transmission");
inline const OstrelShaderParam TRANSMISSION_EXTRA_ROUGHNESS = EntryParam("standard_surface", "transmission_extra_roughness");
inline const OstrelShaderParam TRANSMISSION_DEPTH = EntryParam("standard_surface", "transmission_depth");
inline const OstrelShaderParam EMISSION_COLOR = EntryParam("standard_surface", "emission_color");
inline const OstrelShaderParam EMISSION = EntryParam("standard_surface", "emission");
inline const OstrelShaderParam OPACITY = EntryParam("standard_surface", "opacity");
// bump2d has a key with this same name half. The ids come from "standard_surface.normal" and
// "bump2d.normal", so it is the id that tells the two apart.
inline const OstrelShaderParam NORMAL = EntryParam("standard_surface", "normal");
}  // namespace standard_surface

namespace layer_rgba {
// The trailing digit is the layer number: layer 2 is ENABLE2, MIX2, OPERATION2 and INPUT2
// together. The digit is part of the hashed name, so code that handles layers in a loop needs a
// table of these keys or has to build the name, for example "mix" followed by "2".
inline const OstrelShaderParam ENABLE1 = EntryParam("layer_rgba", "enable1");
inline const OstrelShaderParam ENABLE2 = EntryParam("layer_rgba", "enable2");
inline const OstrelShaderParam ENABLE3 = EntryParam("layer_rgba", "enable3");
inline const OstrelShaderParam MIX1 = EntryParam("layer_rgba", "mix1");
inline const OstrelShaderParam MIX2 = EntryParam("layer_rgba", "mix2");
inline const OstrelShaderParam MIX3 = EntryParam("layer_rgba", "mix3");
inline const OstrelShaderParam OPERATION1 = EntryParam("layer_rgba", "operation1");
inline const OstrelShaderParam OPERATION2 = EntryParam("layer_rgba", "operation2");
inline const OstrelShaderParam OPERATION3 = EntryParam("layer_rgba", "operation3");
// The input of a layer carries the same digit as its enable, mix and operation keys; pairing
// INPUT1 with MIX2 would address two different layers.
inline const OstrelShaderParam INPUT1 = EntryParam("layer_rgba", "input1");
inline const OstrelShaderParam INPUT2 = EntryParam("layer_rgba", "input2");
inline const OstrelShaderParam INPUT3 = EntryParam("layer_rgba", "input3");
}  // namespace layer_rgba

namespace bump2d {
inline const OstrelShaderParam BUMP_HEIGHT = EntryParam("bump2d", "bump_height");
inline const OstrelShaderParam BUMP_MAP = EntryParam("bump2d", "bump_map");
// Shares the name "normal" with standard_surface::NORMAL, but is hashed under "bump2d".
inline const OstrelShaderParam NORMAL = EntryParam("bump2d", "normal");
}  // namespace bump2d

namespace normal_map {
// "input" is also the name half of complement::INPUT, so a search by name alone cannot tell which
// of the two nodes is meant.
inline const OstrelShaderParam INPUT = EntryParam("normal_map", "input");
inline const OstrelShaderParam TANGENT_SPACE = EntryParam("normal_map", "tangent_space");
// One key per axis. The vector displacement keys further down end in the same words, but their
// names carry a prefix, so "invert_x" here and "vector_displacement_invert_x" there differ in both
// halves.
inline const OstrelShaderParam INVERT_X = EntryParam("normal_map", "invert_x");
inline const OstrelShaderParam INVERT_Y = EntryParam("normal_map", "invert_y");
inline const OstrelShaderParam INVERT_Z = EntryParam("normal_map", "invert_z");
inline const OstrelShaderParam ORDER = EntryParam("normal_map", "order");
inline const OstrelShaderParam COLOR_TO_SIGNED = EntryParam("normal_map", "color_to_signed");
inline const OstrelShaderParam STRENGTH = EntryParam("normal_map", "strength");
}  // namespace normal_map

// The displacement node: its mode, and the parameters of the normal and vector displacement
// entries under their prefixed names.
namespace displacement {
// The one key of this namespace whose two halves come from the same call: the id of
// "displacement.mode" and the name "mode".
inline const OstrelShaderParam MODE = EntryParam("displacement", "mode");
// Here the halves come from different texts. The id is the hash of "normal_displacement.input",
// with a dot, and the name is "normal_displacement_input", with an underscore. Only the id of
// EntryParam's result is used; its bare name "input" is dropped. EntryParam("displacement",
// "normal_displacement_input") would give the same name but hash another text, so it cannot
// replace this form.
inline const OstrelShaderParam NORMAL_INPUT(EntryParam("normal_displacement", "input").id, "normal_displacement_input");
inline const OstrelShaderParam NORMAL_SCALE(EntryParam("normal_displacement", "scale").id, "normal_displacement_scale");
inline const OstrelShaderParam NORMAL_ZERO_VALUE(EntryParam("normal_displacement", "zero_value").id,
                                                 "normal_displacement_zero_value");
// Both displacement entries have an "input" and a "scale". The prefix in the name keeps them apart
// on the single displacement node, where the bare names would clash.
inline const OstrelShaderParam VECTOR_INPUT(EntryParam("vector_displacement", "input").id, "vector_displacement_input");
inline const OstrelShaderParam VECTOR_SCALE(EntryParam("vector_displacement", "scale").id, "vector_displacement_scale");
inline const OstrelShaderParam VECTOR_COLOR_TO_SIGNED(EntryParam("vector_displacement", "color_to_signed").id,
                                                      "vector_displacement_color_to_signed");
inline const OstrelShaderParam VECTOR_SPACE(EntryParam("vector_displacement", "space").id, "vector_displacement_space");
inline const OstrelShaderParam VECTOR_TANGENT(EntryParam("vector_displacement", "tangent").id,
                                              "vector_displacement_tangent");
inline const OstrelShaderParam VECTOR_ORDER(EntryParam("vector_displacement", "order").id, "vector_displacement_order");
inline const OstrelShaderParam VECTOR_INVERT_X(EntryParam("vector_displacement", "invert_x").id,
                                               "vector_displacement_invert_x");
inline const OstrelShaderParam VECTOR_INVERT_Y(EntryParam("vector_displacement", "invert_y").id,
                                               "vector_displacement_invert_y");
// A new key of this kind needs its parameter name written twice, once for the hash and once after
// the prefix; the compiler does not notice when the two disagree.
inline const OstrelShaderParam VECTOR_INVERT_Z(EntryParam("vector_displacement", "invert_z").id,
                                               "vector_displacement_invert_z");
}  // namespace displacement

namespace image {
inline const OstrelShaderParam FILENAME = EntryParam("image", "filename");
inline const OstrelShaderParam MIPMAP_BIAS = EntryParam("image", "mipmap_bias");
inline const OstrelShaderParam SINGLE_CHANNEL = EntryParam("image", "single_channel");
inline const OstrelShaderParam START_CHANNEL = EntryParam("image", "start_channel");
}  // namespace image

namespace complement {
// Same name half as normal_map::INPUT; the id is hashed from "complement.input".
inline const OstrelShaderParam INPUT = EntryParam("complement", "input");
}  // namespace complement

// The host's noise shader: its description ids with the renderer "c4d_noise" names.
namespace c4d_noise {
// These ids are written out as numbers because they belong to the host's shader. Building them
// with EntryParam would yield hashes that match nothing in that shader's description.
inline const OstrelShaderParam COLOR1(1009, "color1");
inline const OstrelShaderParam COLOR2(1010, "color2");
inline const OstrelShaderParam SEED(1024, "seed");
// The list does not follow the order of the ids, and the ids have gaps: between 1001 and 1024
// there is no key for 1004, 1006, 1008, 1017, 1018 or 1021. Name the keys one by one rather than
// counting through the range.
inline const OstrelShaderParam NOISE(1001, "noise");
inline const OstrelShaderParam OCTAVES(1007, "octaves");
inline const OstrelShaderParam SPACE(1022, "space");
inline const OstrelShaderParam GLOBAL_SCALE(1002, "global_scale");
inline const OstrelShaderParam RELATIVE_SCALE(1003, "relative_scale");
inline const OstrelShaderParam ANIMATION_SPEED(1005, "animation_speed");
inline const OstrelShaderParam LOOP_PERIOD(1023, "loop_period");
inline const OstrelShaderParam MOVEMENT(1019, "movement");
inline const OstrelShaderParam SPEED(1020, "speed");
inline const OstrelShaderParam ABSOLUTE(1011, "absolute");
inline const OstrelShaderParam CYCLES(1012, "cycles");
inline const OstrelShaderParam LOW_CLIP(1013, "low_clip");
inline const OstrelShaderParam HIGH_CLIP(1014, "high_clip");
inline const OstrelShaderParam BRIGHTNESS(1015, "brightness");
inline const OstrelShaderParam CONTRAST(1016, "contrast");
// Lies far outside the 1001 to 1024 block of the other keys, so a range check on that block would
// leave it out.
inline const OstrelShaderParam COMPATIBILITY(3000, "compatibility");
}  // namespace c4d_noise

}  // namespace ShaderParamTable
