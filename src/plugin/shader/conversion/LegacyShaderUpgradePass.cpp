// Which retired shader types a network holds, and the pass that upgrades them all.
#include <vector>

#include "c4d_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Set on "xparticles" nodes of the old layout.
constexpr Int32 kOldXParticlesLayout = 9999;

using UpgradeFunction = void (*)(GvNode*);

struct UpgradeRow {
  Int32 typeId;
  UpgradeFunction upgrade;
};

const UpgradeRow kUpgrades[] = {
    {EntryIds::kVolumeCollector, UpgradeStandardVolumeShader},
    {EntryIds::kStandard, UpgradeStandardSurfaceShader},
    {EntryIds::kHair, UpgradeStandardHairShader},
    {EntryIds::kSkin, UpgradeSkinShader},
    {EntryIds::kVectorDisplacement, UpgradeVectorDisplacementShader},
    {EntryIds::kNormalDisplacement, UpgradeNormalDisplacementShader},
    {EntryIds::kLayer, UpgradeLayerShader},
    {EntryIds::kLayerColor, UpgradeLayerColorShader},
    {EntryIds::kComposite, UpgradeCompositeShader},
    {EntryIds::kThinFilm, UpgradeThinFilmShader},
};

bool IsOldXParticles(GvNode* node, Int32 typeId) {
  return typeId == EntryIds::kXparticles && node->GetOpContainerInstance()->GetBool(kOldXParticlesLayout, false);
}

UpgradeFunction UpgradeOf(GvNode* node) {
  const Int32 typeId = OstrelShaderNetwork::GetGvNodeTypeId(node);
  if (IsOldXParticles(node, typeId)) return UpgradeXParticlesShader;
  for (const UpgradeRow& row : kUpgrades)
    if (row.typeId == typeId) return row.upgrade;
  return nullptr;
}

}  // namespace

bool NeedsLegacyShaderUpgrade(BaseList2D* material) {
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  for (GvNode* node : nodes)
    if (UpgradeOf(node)) return true;
  return false;
}

void UpgradeLegacyShaderNodes(BaseList2D* material) {
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  // A thin film merges into the standard_surface it feeds, which exists only once the standard
  // node has been upgraded: a film listed before its standard would stay behind, its thickness
  // and IOR lost from the converted material. The films go last.
  std::vector<GvNode*> films;
  for (GvNode* node : nodes) {
    const UpgradeFunction upgrade = UpgradeOf(node);
    if (upgrade == UpgradeThinFilmShader) films.push_back(node);
    else if (upgrade) upgrade(node);
  }
  for (GvNode* film : films) UpgradeThinFilmShader(film);
}
