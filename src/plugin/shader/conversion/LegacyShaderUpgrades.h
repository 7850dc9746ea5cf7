// Upgrades of retired renderer shader types in legacy graph-view networks: each replaces an
// old node by a node of the current type (named as the old one with "_converted", in its
// place, feeding what it fed) and carries its values and input connections over, converting
// values whose meaning changed. Every upgrade takes the old node (null does nothing) and
// changes its network in place; the caller holds the undo step.
#pragma once
#include "c4d.h"

class GvNode;

// Shared steps of the upgrades, on graph-view nodes and host parameter ids.
// The replacement of the old node by a node of the new type; null (the old node untouched)
// when none can be made.
GvNode* CreateUpgradedGvNode(GvNode* old, Int32 newTypeId);
void TransferGvParameter(GvNode* from, Int32 fromId, GvNode* to, Int32 toId);
void MoveGvInputConnection(GvNode* from, Int32 fromId, GvNode* to, Int32 toId);
// Removes the old node and shows the new one in an open editor.
void FinishGvUpgrade(GvNode* old, GvNode* made);

// "standard" -> "standard_surface"
void UpgradeStandardSurfaceShader(GvNode* node);
// "hair" -> "standard_hair"
void UpgradeStandardHairShader(GvNode* node);
// "skin" -> "standard_surface"
void UpgradeSkinShader(GvNode* node);
// "volume_collector" -> "standard_volume"
void UpgradeStandardVolumeShader(GvNode* node);

// "layer" -> "layer_shader"
void UpgradeLayerShader(GvNode* node);
// "layer_color" -> "layer_rgba"
void UpgradeLayerColorShader(GvNode* node);
// "composite" -> "layer_rgba"
void UpgradeCompositeShader(GvNode* node);
// "thin_film" merges into the "standard_surface" it feeds; without one it stays.
void UpgradeThinFilmShader(GvNode* node);
// An "xparticles" node of the old layout, made anew.
void UpgradeXParticlesShader(GvNode* node);
// "normal_displacement" and "vector_displacement" -> "displacement"
void UpgradeNormalDisplacementShader(GvNode* node);
void UpgradeVectorDisplacementShader(GvNode* node);

// Whether the material's network holds a node that UpgradeLegacyShaderNodes rewrites.
bool NeedsLegacyShaderUpgrade(BaseList2D* material);
// Runs the upgrade of every such node of the network, in the network's order, the nodes
// made on the way not visited; "thin_film" nodes last, so that their values reach the
// upgraded surfaces whatever the order of the nodes.
void UpgradeLegacyShaderNodes(BaseList2D* material);
