#include "entry_table.h"

// Colour managers and operators.
static const ox::EntryTable kSystem("70_system", R"(
entry color_manager_builtin color_manager NONE

entry color_manager_default color_manager NONE

entry color_manager_ocio color_manager NONE
  param config STRING ""
  pmeta config widget STRING filename
  param color_space_narrow STRING ""
  param color_space_linear STRING ""
  param ignore_environment_variable BOOL false

entry color_manager_c4d color_manager NONE
  param config STRING ""
  param color_space_narrow STRING ""
  param color_space_linear STRING ""

entry set_parameter operator NONE
  include operator_base
  param assignment ARRAY STRING
  param enable_assignment ARRAY BOOL

entry set_transform operator NONE
  include operator_base
  param transform_type ENUM local local,global
  param translate VECTOR 0 0 0
  param rotate VECTOR 0 0 0
  param scale VECTOR 1 1 1
  param matrix ARRAY MATRIX
  param mode INT 0
  param transform_order INT 0
  param rotate_order INT 0

entry disable operator NONE
  include operator_base
  param mode ENUM node node,shapes

entry switch_operator operator NONE
  include operator_base
  param index INT 0

entry merge operator NONE
  include operator_base

entry collection operator NONE
  include operator_base
  param collection STRING ""

entry include_graph operator NONE
  include operator_base
  param filename STRING ""
  param target STRING ""

entry string_replace operator NONE
  include operator_base
  param match STRING ""
  param replace STRING ""
  param parameter STRING ""

entry materialx operator NONE
  include operator_base
  param filename STRING ""
  param look STRING ""
  param assign_type INT 0
  param assign_materials BOOL true
  param assign_properties BOOL true
  param assign_visibilities BOOL true
)");
