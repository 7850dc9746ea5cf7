#pragma once
// Nodes: instances of a node entry inside a universe.
#pragma GCC visibility push(default)
#include "ox/types.h"

// A new node of entry `entry_name` named `name` (may be empty) in `universe` (null: the
// default universe). Null, with an error message, when no such entry exists.
OtNode* OxNode(OtUniverse* universe, OtString entry_name, OtString name = OtString(),
               const OtNode* parent = nullptr);
// Destroys a node; links and node parameters of other nodes that point at it are cleared.
void OxNodeDestroy(OtNode* node);
// Resets every parameter to its default and drops user parameters and links.
void OxNodeReset(OtNode* node);
// A copy of `node` (parameters, user parameters, input links, disabled flag) under `new_name`.
OtNode* OxNodeClone(const OtNode* node, OtString new_name, const OtNode* parent = nullptr);
// First node of that name, or null.
OtNode* OxNodeLookUpByName(const OtUniverse* universe, OtString name, const OtNode* parent = nullptr);

OtString OxNodeGetName(const OtNode* node);
const OtNodeEntry* OxNodeGetNodeEntry(const OtNode* node);
OtUniverse* OxNodeGetUniverse(const OtNode* node);
OtNode* OxNodeGetParent(const OtNode* node);
// True when the node is of entry `entry_name`.
bool OxNodeIs(const OtNode* node, OtString entry_name);
void OxNodeSetDisabled(OtNode* node, bool disabled);
bool OxNodeIsDisabled(const OtNode* node);

// Private data of custom node types (see ox/node_methods.h).
void OxNodeSetLocalData(OtNode* node, void* data);
void* OxNodeGetLocalData(const OtNode* node);

// Applies "name value ..." assignments written as in a scene-file node block, e.g.
// `visibility 255 opaque false trace_sets "a" "b"`. False when any assignment failed.
bool OxNodeSetAttributes(OtNode* node, const char* attributes);

// User parameters. `declaration` is "<category> <type>" with category constant, uniform,
// varying or indexed and a type name ("INT", "FLOAT", "BOOL", "ARRAY FLOAT", ...). An indexed
// parameter also gets the UINT array "<name>idxs". False when the name is taken or the
// declaration malformed.
bool OxNodeDeclare(OtNode* node, OtString name, const char* declaration);
const OtUserParamEntry* OxNodeLookUpUserParameter(const OtNode* node, OtString name);
OtString OxUserParamGetName(const OtUserParamEntry* param);
uint8_t OxUserParamGetType(const OtUserParamEntry* param);
uint8_t OxUserParamGetArrayType(const OtUserParamEntry* param);
// 0 constant, 1 uniform, 2 varying, 3 indexed.
uint8_t OxUserParamGetCategory(const OtUserParamEntry* param);
constexpr uint8_t OX_USERDEF_CONSTANT = 0;
constexpr uint8_t OX_USERDEF_UNIFORM = 1;
constexpr uint8_t OX_USERDEF_VARYING = 2;
constexpr uint8_t OX_USERDEF_INDEXED = 3;
OtUserParamIterator* OxNodeGetUserParamIterator(const OtNode* node);
const OtUserParamEntry* OxUserParamIteratorGetNext(OtUserParamIterator* iter);
bool OxUserParamIteratorFinished(const OtUserParamIterator* iter);
void OxUserParamIteratorDestroy(OtUserParamIterator* iter);

// Links. An input names a parameter ("base_color"), one of its components ("base_color.r",
// "position.x"), an element of an array parameter ("color[2]") or a component of one
// ("color[2].g"). An output is empty (the source's whole output), a component letter
// ("r", "g", "b", "a", "x", "y", "z"), the name of one of the source entry's outputs, or
// such a name with a component ("out.r"). Each call answers success; a bad name is an
// error message and no change.
bool OxNodeLink(OtNode* source, OtString input, OtNode* target);
bool OxNodeLinkOutput(OtNode* source, OtString output, OtNode* target, OtString input);
bool OxNodeUnlink(OtNode* node, OtString input);
// True when exactly that input (as written) is linked.
bool OxNodeIsLinked(const OtNode* node, OtString input);
// The source linked into the input, or null; `component` (optional) receives the linked
// output component (-1 whole output, 0 r/x, 1 g/y, 2 b/z, 3 a).
OtNode* OxNodeGetLink(const OtNode* node, OtString input, int* component = nullptr);
// As OxNodeGetLink, also giving the index of the source entry's output (-1 the main one).
OtNode* OxNodeGetLinkOutput(const OtNode* node, OtString input, int& output_index, int& component);
#pragma GCC visibility pop
