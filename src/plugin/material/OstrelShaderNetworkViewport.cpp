// The viewport texture of the shader-network material (InitGLImage): the part of the
// network that feeds the root's viewport port, sampled on the CPU through the plug-in's
// viewport shader by eight workers, one band of rows each. The texture is cached with the
// material's dirty count and its size; it is flat grey while viewport textures are off or
// nothing feeds the viewport port.
#include <memory>
#include <vector>

#include "c4d_graphview.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/material/ViewportShaderSampleThread.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/viewport/HostShaderSampling.h"
#include "plugin/viewport/OstrelViewportShader.h"

namespace {

constexpr Int32 kSampleThreads = 8;
constexpr Int32 kGrey = 204;
constexpr Int32 kColourChannel = 0;

struct ShaderFree {
  void operator()(BaseShader* shader) const { BaseShader::Free(shader); }
};
using ShaderRef = std::unique_ptr<BaseShader, ShaderFree>;

// The shader prepared for sampling, released when the request ends however it ends.
class SamplingScope {
public:
  SamplingScope(BaseList2D* element, BaseShader* shader) : _shader(shader) { InitHostShaderSampling(element, shader); }
  ~SamplingScope() { FreeHostShaderSampling(_shader); }
  SamplingScope(const SamplingScope&) = delete;
  SamplingScope& operator=(const SamplingScope&) = delete;

private:
  BaseShader* _shader;
};

// Fills the bitmap from the prepared shader: eight equal bands of rows; the last band ends
// at the last row, so every row is written once also when some bands are empty.
void SampleIntoBitmap(BaseShader* shader, BaseBitmap* bitmap, Int32 width, Int32 height) {
  const Float band = static_cast<Float>(height) * 0.125;
  std::vector<std::unique_ptr<ViewportShaderSampleThread>> threads;
  threads.reserve(kSampleThreads);
  for (Int32 i = 0; i < kSampleThreads; ++i) {
    const auto first = static_cast<Int32>(static_cast<Float>(i) * band);
    const Int32 end = i == kSampleThreads - 1 ? height : static_cast<Int32>(static_cast<Float>(i + 1) * band);
    threads.push_back(std::make_unique<ViewportShaderSampleThread>(shader, bitmap, first, end, width, height));
    // A worker the host cannot start fills its band here.
    if (!threads.back()->Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL)) threads.back()->Main();
  }
  for (const auto& thread : threads) thread->Wait();
}

}  // namespace

Bool OstrelShaderNetworkMaterial::InitGLImage(BaseMaterial* mat, BaseDocument*, BaseThread* th, BaseBitmap* bmp,
                                              Int32, Bool) {
  if (!bmp) return false;
  const Int32 width = bmp->GetBw(), height = bmp->GetBh();
  if (width <= 0 || height <= 0 || !_master || !mat) return false;
  if (!IsViewportShaderPreviewEnabled() || !mat->GetDataInstance()->GetBool(SHADER_NETWORK_VIEWPORT_TEXTURE) ||
      !OstrelShaderNetwork::GetGvRootInputNode(_master, OSTREL_ROOT_PORT_VIEWPORT)) {
    bmp->Clear(kGrey, kGrey, kGrey);
    bmp->SetDirty();
    return true;
  }

  const auto dirty = static_cast<Int32>(mat->GetDirty(DIRTYFLAGS_ALL));
  {
    std::lock_guard<std::mutex> lock(_viewportMutex);
    if (_viewportBitmap && dirty == _viewportDirtyCount && _viewportBitmap->GetBw() == width &&
        _viewportBitmap->GetBh() == height) {
      if (!_viewportBitmap->CopyTo(bmp)) return false;
      bmp->SetDirty();
      return true;
    }
  }

  ShaderRef shader(BaseShader::Alloc(kOstrelViewportShaderId));
  if (!shader) {
    LogError("The viewport texture of material %s needs the viewport shader, which is not available",
             mat->GetName().GetUtf8().c_str());
    return false;
  }
  shader->GetDataInstance()->SetInt32(VIEWPORT_SHADER_CHANNEL, kColourChannel);
  shader->GetDataInstance()->SetLink(VIEWPORT_SHADER_MATERIAL, mat);
  {
    SamplingScope sampling(_master, shader.get());
    // A stopped request leaves the texture and the cache as they were.
    if (th && th->TestBreak()) return false;
    if (bmp->Init(width, height, 24) != IMAGERESULT_OK) return false;
    SampleIntoBitmap(shader.get(), bmp, width, height);
  }
  shader.reset();

  std::lock_guard<std::mutex> lock(_viewportMutex);
  if (!_viewportBitmap) _viewportBitmap = BaseBitmap::Alloc();
  if (_viewportBitmap && bmp->CopyTo(_viewportBitmap)) _viewportDirtyCount = dirty;
  bmp->SetDirty();
  return true;
}
