// Declared AOVs: the beauty and its helpers, geometric and volume outputs, and the
// light-path expression AOVs of the lobes, albedo and background.
#include "aov_table.h"

#include "ox/types.h"

namespace ox {
namespace {

// Rows without a light path leave the expression empty; the others match whole paths from the
// camera C. For example, "C<RD>L" takes one diffuse reflection that ends at a light, while
// "C<RD>[DSVOB].*" needs a further event there, so no path counts in both, and "C<RD>.*" covers
// the two together. The specular rows exclude the labels 'coat' and 'sheen', which have rows of
// their own; a new labelled specular lobe must be added to all four exclusions, or its light also
// lands in specular.
constexpr AovRow kAovs[] = {
    {"RGBA", OX_TYPE_RGBA, ""},
    {"A", OX_TYPE_FLOAT, ""},
    {"AA_offset", OX_TYPE_VECTOR2, ""},
    {"RGBA_denoise", OX_TYPE_RGBA, ""},
    {"Z", OX_TYPE_FLOAT, ""},
    {"ZBack", OX_TYPE_FLOAT, ""},
    {"N", OX_TYPE_VECTOR, ""},
    {"P", OX_TYPE_VECTOR, ""},
    {"Pref", OX_TYPE_VECTOR, ""},
    {"motionvector", OX_TYPE_RGB, ""},
    {"ID", OX_TYPE_UINT, ""},
    {"shader", OX_TYPE_POINTER, ""},
    {"object", OX_TYPE_NODE, ""},
    {"opacity", OX_TYPE_RGB, ""},
    {"cputime", OX_TYPE_FLOAT, ""},
    {"volume", OX_TYPE_RGB, "C<VD.>.*"},
    {"volume_opacity", OX_TYPE_RGB, ""},
    {"volume_Z", OX_TYPE_FLOAT, ""},
    {"volume_albedo", OX_TYPE_RGB, ""},
    {"volume_direct", OX_TYPE_RGB, "C<VD.>L"},
    {"volume_indirect", OX_TYPE_RGB, "C<VD.>[DSVOB].*"},
    {"shadow_matte", OX_TYPE_RGBA, ""},
    {"direct", OX_TYPE_RGB, "C[DSV]L"},
    {"indirect", OX_TYPE_RGB, "C[DSV][DSVOB].*"},
    {"diffuse", OX_TYPE_RGB, "C<RD>.*"},
    {"specular", OX_TYPE_RGB, "C<RS[^'coat''sheen']>.*"},
    {"emission", OX_TYPE_RGB, "C[LO]"},
    {"diffuse_direct", OX_TYPE_RGB, "C<RD>L"},
    {"diffuse_indirect", OX_TYPE_RGB, "C<RD>[DSVOB].*"},
    {"diffuse_albedo", OX_TYPE_RGB, "C<RD>A"},
    {"specular_direct", OX_TYPE_RGB, "C<RS[^'coat''sheen']>L"},
    {"specular_indirect", OX_TYPE_RGB, "C<RS[^'coat''sheen']>[DSVOB].*"},
    {"specular_albedo", OX_TYPE_RGB, "C<RS[^'coat''sheen']>A"},
    {"coat", OX_TYPE_RGB, "C<RS'coat'>.*"},
    {"sheen", OX_TYPE_RGB, "C<RS'sheen'>.*"},
    {"sss", OX_TYPE_RGB, "C<TD>.*"},
    {"transmission", OX_TYPE_RGB, "C<TS>.*"},
    {"albedo", OX_TYPE_RGB, "C[DSV]A"},
    {"background", OX_TYPE_RGB, "CB"},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and its
// length follows the rows.
std::span<const AovRow> AovTable() { return kAovs; }

}  // namespace ox
