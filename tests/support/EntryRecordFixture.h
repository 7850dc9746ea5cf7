// Renderer node entries with every parameter kind the translator utilities handle, and the
// metadata file that gives them widgets, units, ranges, menus and visibility. Both are added
// to the core once per test process; their names start with "tutil_" so that nothing else
// uses them.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ox/ox.h"
#include "ox_testing.h"
#include "support/TempFolderTree.h"

namespace tutil_fixture {

// The entry table as text: a header line gives an entry's name, node kind and output type, and the
// indented lines below it its parameters with type and default. An array names its element type
// before its values, and an enum its default before its choices, so "ENUM b a,b,c" starts at b.
// p_motion is an array without values. tutil_shader also declares three outputs of its own, while
// the other entries have just the type in their header. kMetadata refers to these entries and
// parameters by name, so a rename here has to be made there too.
inline constexpr const char* kEntries = R"(
entry tutil_shader shader RGBA
  param p_byte BYTE 3
  param p_int INT 5
  param p_uint UINT 7
  param p_bool BOOL true
  param p_float FLOAT 1.5
  param p_rgb RGB 0.5 0.25 1
  param p_rgba RGBA 0.1 0.2 0.3 0.4
  param p_vector VECTOR 2 4 -6
  param p_vector2 VECTOR2 1 2
  param p_string STRING "hello"
  param p_node NODE
  param p_matrix MATRIX identity
  param p_enum ENUM b a,b,c
  param p_floats ARRAY FLOAT 1 2 3
  param p_motion ARRAY FLOAT
  param p_ints ARRAY INT 4 5
  param distance FLOAT 1.5
  param angle FLOAT 90
  param offset VECTOR 2 4 -6
  param mode STRING "linear"
  param count INT 3
  param base_color RGB 0.5 0.5 0.5
  param raw_color RGB 0.25 0.5 0.75
  param sample_count INT 4
  param tex STRING ""
  param file STRING ""
  param vis BYTE 255
  param vis_sss BYTE 7
  param vcolor RGB 0.2 0.4 0.6
  param fpc RGBA 0.5 0.5 0.5 0.5
  param menu_enum ENUM a a,b,c
  param plain_enum ENUM a a,b,c
  param options INT 0
  param fraction FLOAT 0.5
  param clamped INT 0
  param hidden_float FLOAT 2
  output out_color RGBA
  output out_vector VECTOR
  output out_value FLOAT

entry tutil_meta shader FLOAT
  param vis_under INT 0
  param vis_dotted INT 0
  param vis_widget_null INT 0
  param vis_widget_null_shown INT 0
  param int_checkbox INT 0
  param float_popup FLOAT 0
  param string_mapper STRING ""
  param string_filename STRING ""
  param save_path STRING ""
  param gui_type_over INT 0
  param gui_type_units FLOAT 0
  param widget_over_c4d INT 0
  param export_off FLOAT 0
  param tag_hidden FLOAT 0
  param label_order FLOAT 0
  param linkable_off FLOAT 0

entry tutil_camera camera NONE
  param id UINT 0
  param matrix MATRIX identity
  param position VECTOR 0 0 0
  param up VECTOR 0 1 0
  param look_at VECTOR 0 0 -1
  param fov FLOAT 54

entry tutil_operator operator NONE
  param enable BOOL true
  param selection STRING ""
  param inputs ARRAY NODE
  param amount FLOAT 1

entry tutil_light light NONE
  param intensity FLOAT 1
  param color RGB 1 1 1
  param flag BOOL false
  param exposure FLOAT 0
)";

// Metadata for the entries above: indented lines hold key, type and value and belong to the
// nearest `param` line, or to the `node` line when no parameter has come yet. Some values mix good
// items with bad ones: in c4d_custom_param_names, "oops" has no number, 99999999999 does not fit
// 32 bits and x is not a number. Others give one parameter competing keys, such as c4d_visible
// false beside c4d.gui_visible true on vis_under, or two widgets on widget_over_c4d. The soft
// limit of `clamped` is -5, below its hard minimum of 0. Tidying such lines would remove the cases
// they set up.
inline constexpr const char* kMetadata = R"(
node tutil_shader
  c4d_custom_param_names STRING "12:base, 13:specular,oops,99999999999:big,x:bad"
  c4d.custom_param_names STRING "14:ignored"
param distance
  units STRING meter
  min FLOAT 0.5
param angle
  units STRING degree
  max FLOAT 180
param offset
  units STRING meter
param mode
  widget STRING combobox
  options STRING "Low:1|High:2|Auto|Bad:x|Minus:-1"
  default STRING linear
param count
  widget STRING checkBox
param raw_color
  c4d_no_color_transform BOOL true
param sample_count
  gpu_support BOOL false
param tex
  c4d_widget STRING texture
param file
  c4d_widget STRING filename
param vis
  c4d_widget STRING visibility
param vis_sss
  c4d_widget STRING visibility_sss
param vcolor
  c4d_widget STRING vcolor
param fpc
  c4d_widget STRING float_per_channel
param menu_enum
  c4d_enum_menu STRING "a=First;-;c"
  c4d_hide_enum STRING b
param plain_enum
  c4d.enum_menu STRING a
param options
  c4d_widget STRING combobox
  options STRING "Low:1|High:2|Auto"
param fraction
  c4d.gui_type INT 6
  min FLOAT -5
  max FLOAT 5
  softmin FLOAT -1
param clamped
  softmin INT -5
  min INT 0
param hidden_float
  c4d_visible BOOL false
param p_motion
  c4d_array_type STRING motion_blur
param p_ints
  c4d_array_type STRING standard_with_checkbox
  default_array STRING "7;8;9"
node tutil_meta
param vis_under
  c4d_visible BOOL false
  c4d.gui_visible BOOL true
param vis_dotted
  c4d.gui_visible BOOL false
param vis_widget_null
  widget STRING null
param vis_widget_null_shown
  c4d.gui_visible BOOL true
  widget STRING null
param int_checkbox
  widget STRING checkBox
param float_popup
  widget STRING popup
param string_mapper
  widget STRING mapper
param string_filename
  widget STRING filename
  c4d_file_extension STRING "cube"
param save_path
  c4d_widget STRING savepath
  c4d.file_extension STRING "exr"
param gui_type_over
  c4d_widget STRING texture
  c4d.gui_type INT 5
  widget STRING checkbox
param gui_type_units
  c4d.gui_type INT 5
  units STRING degree
param widget_over_c4d
  c4d_widget STRING texture
  widget STRING combobox
param export_off
  c4d_exportable BOOL false
param tag_hidden
  c4d_visible_in_tag BOOL false
param label_order
  c4d.label STRING Dotted
  label STRING Plain
param linkable_off
  linkable BOOL false
node tutil_light
param color
  linkable BOOL true
param flag
  linkable BOOL true
)";

// Adds the entries and loads the metadata (once per process).
inline void InstallTestEntries() {
  // The initializer of a function's static runs on the first call only, so later calls from other
  // tests add nothing. A failed step is reported in the test that made that first call and is not
  // tried again, since the lambda answers true either way.
  static const bool installed = [] {
    EXPECT_EQ(OxTestingAddEntryTable("tutil", kEntries), 0);
    TempFolderTree folder;
    // The metadata is loaded from a path, so the text becomes a file first; `folder` stays in
    // scope until the load has returned.
    const std::string path = folder.AddFile("tutil.mtd", kMetadata);
    EXPECT_TRUE(OxMetaDataLoadFile(path.c_str()));
    return true;
  }();
  (void)installed;
}

}  // namespace tutil_fixture
