// The assignment entries of a parameter-setting operator: entry i lives at the ids
// 10000 + 100 * i + k of its owner's container (k below), at most 100 entries. The graph
// node and the procedural object's overrides describe, enable and collect them alike.
#pragma once
#include <set>
#include <vector>

#include "c4d.h"

enum AssignmentMode : Int32 {
  kAssignExpression = 0,
  kAssignShader = 1,
  kAssignColor = 2,
  kAssignFloat = 3,
  kAssignInteger = 4,
  kAssignDisplacement = 5,
  kAssignSubdivision = 6,
  kAssignTransform = 7,
};

// Offsets k of an entry's fields.
enum : Int32 {
  ASSIGN_MODE = 2,
  ASSIGN_SHADER = 3,
  ASSIGN_SHADER_INDEX = 4,
  ASSIGN_EXPRESSION = 5,
  ASSIGN_PARAMETER = 6,
  ASSIGN_COLOR = 7,
  ASSIGN_FLOAT = 8,
  ASSIGN_INTEGER = 9,
  ASSIGN_SHADER_USE_INDEX = 10,
  ASSIGN_DISPLACEMENT = 11,
  ASSIGN_DISP_USE_INDEX = 12,
  ASSIGN_DISP_INDEX = 13,
  ASSIGN_DISP_OVERRIDE = 14,
  ASSIGN_DISP_HEIGHT = 15,
  ASSIGN_DISP_PADDING = 16,
  ASSIGN_DISP_ZERO_VALUE = 17,
  ASSIGN_DISP_AUTOBUMP = 18,
  ASSIGN_SUBDIV_TYPE = 19,
  ASSIGN_SUBDIV_ITERATIONS = 20,
  ASSIGN_TRANSFORM = 21,
  ASSIGN_ENABLE = 22,
};

inline constexpr Int32 kAssignmentFirstId = 10000;
inline constexpr Int32 kAssignmentStride = 100;
inline constexpr Int32 kMaxAssignments = 100;
// The first id of entry i.
inline constexpr Int32 AssignmentBase(Int32 i) { return kAssignmentFirstId + kAssignmentStride * i; }

class GvNode;

// The Mode item of entry i and the items of its current Mode, under the group. Writes the
// Height and Iterations defaults into the container when they are missing.
void AddAssignmentDescription(BaseContainer& container, Description* description, Int32 i, const DescID& group);
// Every entry of the graph node (its "set_parameter.num_assignments") as a group with its
// Enable switch (written true when missing) and its items, under group 2002.
void AddAssignmentGroups(GvNode* node, Description* description);
// Whether the item of an entry (id 10000 to 19999) is enabled.
bool IsAssignmentParameterEnabled(const BaseContainer& container, Int32 id);
// Adds the material that entry i links (Shader or Displacement), resolved in the document.
void CollectAssignmentLinks(BaseDocument* document, const BaseContainer& container, Int32 i,
                            std::vector<BaseList2D*>& links);
