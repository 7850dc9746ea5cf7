// Ids of the operator graph node's operator container and of the operator kinds it treats
// specially. A kind is the name hash of the renderer operator entry; a kind's parameters are
// stored under the hash of "<entry>.<parameter>".
#pragma once
#include "c4d.h"
#include "plugin/util/ids/RendererIds.h"

// Operator-container ids of the operator graph node.
enum : Int32 {
  OPERATOR_NODE_ASSIGNMENTS_GROUP = 101,  // shown only for set_parameter
  OPERATOR_NODE_KIND = 200,
  OPERATOR_NODE_KIND_SHOWN = 201,
  OPERATOR_NODE_SELECTION_NAME = 203,
  OPERATOR_NODE_SELECTION_TYPE = 204,   // 0 expression, 1 node type, 2 node list, 3 procedural
  OPERATOR_NODE_SELECTION_EXPR = 205,
  OPERATOR_NODE_SELECTION_NODE_TYPE = 206,
  OPERATOR_NODE_SELECTION_NODE_LIST = 207,
  OPERATOR_NODE_SELECTION_PROCEDURAL = 208,
  OPERATOR_NODE_SELECTION_PROCEDURAL_EXPR = 209,
  OPERATOR_NODE_TRANSFORM_REFERENCE = 210,
  OPERATOR_NODE_LINKED_NODES = 300,
  OPERATOR_NODE_DEFAULTS_APPLIED = 999,
  OPERATOR_NODE_ENTRY_DEFAULTS_WRITTEN = 99887767,
  OPERATOR_NODE_ENTRIES_GROUP = 2002,
  OPERATOR_NODE_NUM_ASSIGNMENTS = 1705629754,          // set_parameter.num_assignments
  OPERATOR_NODE_LEGACY_ASSIGNMENTS = ParamIds::kSetParameterAssignment,       // set_parameter.assignment (older string array)
  OPERATOR_NODE_TARGET_OBJECT = 1731757431,            // set_transform.target_object
  OPERATOR_NODE_TARGET_INITIALIZED = 735701228,        // set_transform.target_object_initialized
  OPERATOR_NODE_LEGACY_TARGET_MODE = 733835217,
  OPERATOR_NODE_TRANSFORM_MODE = ParamIds::kSetTransformMode,
  OPERATOR_NODE_TRANSFORM_TRANSLATE = ParamIds::kSetTransformTranslate,
  OPERATOR_NODE_TRANSFORM_ROTATE = ParamIds::kSetTransformRotate,
  OPERATOR_NODE_TRANSFORM_SCALE = ParamIds::kSetTransformScale,
  OPERATOR_NODE_TRANSFORM_ORDER = ParamIds::kSetTransformTransformOrder,
  OPERATOR_NODE_ROTATE_ORDER = ParamIds::kSetTransformRotateOrder,
  OPERATOR_NODE_LOOK_LIST = 48998186,                  // materialx.look_list
  OPERATOR_NODE_LOOK = ParamIds::kMaterialxLook,
  OPERATOR_NODE_MATERIALX_FILE = ParamIds::kMaterialxFilename,
  OPERATOR_NODE_LEGACY_MATERIALX_FILE = 750360481,     // materialx.mtlx
  OPERATOR_NODE_ASSIGN_TYPE = ParamIds::kMaterialxAssignType,
  OPERATOR_NODE_ASSIGN_MATERIALS = ParamIds::kMaterialxAssignMaterials,
  OPERATOR_NODE_ASSIGN_PROPERTIES = ParamIds::kMaterialxAssignProperties,
  OPERATOR_NODE_ASSIGN_VISIBILITIES = ParamIds::kMaterialxAssignVisibilities,
  OPERATOR_NODE_TARGET_LIST = 1397250358,              // include_graph.target_list
  OPERATOR_NODE_TARGET = ParamIds::kIncludeGraphTarget,
  OPERATOR_NODE_INCLUDE_FILE = ParamIds::kIncludeGraphFilename,
};

// The include-graph target choice that stands for the file's own target.
inline constexpr Int32 kIncludeTargetDefault = 100;

// Input ports 10000 to 10099 ("Input 1" ...), one output port 0.
inline constexpr Int32 kOperatorFirstInput = 10000;
inline constexpr Int32 kOperatorMaxInputs = 100;
inline constexpr Int32 kOperatorOutput = 0;
