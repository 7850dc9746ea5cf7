#include "plugin/networkeditor/HistogramSource.h"

#include <algorithm>
#include <vector>

#include "c4d_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/viewport/HostShaderSampling.h"
#include "plugin/viewport/OstrelViewportShader.h"

namespace {

constexpr Int32 kColorChannel = 0;

}  // namespace

void HistogramSource::Prepare(GvNode* node) {
  Release();
  GvNodeMaster* master = node ? node->GetNodeMaster() : nullptr;
  BaseList2D* material = master ? master->GetOwner() : nullptr;
  if (!material) return;
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  const auto found = std::find(nodes.begin(), nodes.end(), node);
  if (found == nodes.end()) return;

  _copy = static_cast<BaseList2D*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  GvNode* copiedNode =
      _copy ? OstrelShaderNetwork::GetGvNodeByIndex(OstrelShaderNetwork::GetNodeMaster(_copy),
                                                    static_cast<Int32>(found - nodes.begin()))
            : nullptr;
  _shader = copiedNode ? BaseShader::Alloc(kOstrelViewportShaderId) : nullptr;
  if (!_shader) {
    Release();
    return;
  }
  // The graph shows the node's colours whether or not the user previews the material in the
  // viewport: the copy always previews.
  _copy->GetDataInstance()->SetBool(kMaterialViewportPreviewOption, true);
  BaseContainer* settings = _shader->GetDataInstance();
  settings->SetInt32(VIEWPORT_SHADER_CHANNEL, kColorChannel);
  settings->SetLink(VIEWPORT_SHADER_MATERIAL, _copy);
  settings->SetLink(VIEWPORT_SHADER_NODE, copiedNode);
  // Prepared here, on the main thread, in the document of the sampled network: the threads
  // only evaluate.
  InitHostShaderSampling(material, _shader);
}

void HistogramSource::Release() {
  if (_shader) {
    FreeHostShaderSampling(_shader);
    BaseShader::Free(_shader);
  }
  _shader = nullptr;
  BaseList2D::Free(_copy);
}
