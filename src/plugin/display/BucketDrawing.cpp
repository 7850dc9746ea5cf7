#include "plugin/display/BucketDrawing.h"

#include "maxon/previewimageprovider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <shared_mutex>
#include <vector>

#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_general.h"
#include "c4d_render.h"
#include "plugin/customgui/MatPreviewRegistry.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/ImageArea.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/ids/RenderHintNames.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/StereoEyeNames.h"

namespace {

const OtString& RgbaName() {
  static const OtString name(AovNames::kBeauty);
  return name;
}

bool IsColourType(int type) { return type == OX_TYPE_RGB || type == OX_TYPE_RGBA; }

// The host asked the render to stop: interrupt the core render (blocking).
bool HostBreak(DisplayDriverData* data) {
  BaseThread* thread = data->renderThread.load();
  if (!thread || !thread->TestBreak()) return false;
  if (data->renderSession) OxRenderInterrupt(data->renderSession, OX_BLOCKING);
  return true;
}

// The core's colour transform over a block of rows at once: one look-up of the conversion
// (and of its locks) per bucket instead of per row.
void TransformBlock(const DisplayDriverLocalData* local, float* pixels, Int32 width, Int32 rows, Int32 channels,
                    size_t rowStride) {
  if (width <= 0 || rows <= 0) return;
  OtPixelLayout layout;
  layout.pixel_type = channels == 3 ? OX_TYPE_RGB : OX_TYPE_RGBA;
  layout.pixel_stride = static_cast<uint64_t>(channels) * sizeof(float);
  layout.line_stride = static_cast<uint64_t>(rowStride) * sizeof(float);
  const OtBBox2 region{0, 0, width - 1, rows - 1};
  OxColorManagerTransform(local->colorManager, local->colorSpace, true, false, region, pixels, layout, nullptr,
                          nullptr);
}

// The usual alpha layer's row: RGB floats, every channel the pixel's alpha.
void AlphaOfRgba(const float* rgba, Int32 count, float* out) {
  for (Int32 i = 0; i < count; ++i, rgba += 4, out += 3) out[0] = out[1] = out[2] = rgba[3];
}

void TransformRow(const DisplayDriverLocalData* local, float* row, Int32 width, Int32 channels) {
  TransformBlock(local, row, width, 1, channels, static_cast<size_t>(width) * channels);
}

void RawCopy(OtNode* node, DisplayDriverData* data, OtString name, int type, const void* values, int x, int y,
             int width, int height) {
  const Int32 key = name.empty() ? 0 : static_cast<Int32>(HashName(name.c_str()));
  const auto it = data->rawBuffers.find(key);
  if (it == data->rawBuffers.end() || !it->second.data) return;
  const OtNode* options = OxUniverseGetOptions(OxNodeGetUniverse(node));
  const int64_t xres = options ? OxNodeGetInt(options, ParamNames::kXres) : 0;
  const int64_t size = PixelTypeSize(static_cast<uint32_t>(type));
  if (xres <= 0 || size == 0 || x < 0 || y < 0 || x + width > xres) return;
  const int64_t rowBytes = size * width;
  for (int r = 0; r < height; ++r) {
    const int64_t offset = size * (xres * (y + r) + x);
    if (offset + rowBytes > static_cast<int64_t>(it->second.size)) return;  // does not fit: skipped
    std::memcpy(static_cast<unsigned char*>(it->second.data) + offset,
                static_cast<const unsigned char*>(values) + rowBytes * r, static_cast<size_t>(rowBytes));
  }
}

void PreviewImage(DisplayDriverLocalData* local, DisplayDriverData* data, int type, const void* values, int x, int y,
                  int width, int height) {
  const size_t size = PixelTypeSize(static_cast<uint32_t>(type));
  std::vector<float> row(static_cast<size_t>(width) * 4), converted;
  for (int r = 0; r < height; ++r) {
    const auto* src = static_cast<const unsigned char*>(values) + size * static_cast<size_t>(width) * r;
    for (int i = 0; i < width; ++i) ConvertPixel(src + size * i, type, &row[static_cast<size_t>(i) * 4]);
    if (IsColourType(type) && local->coreTransform) TransformRow(local, row.data(), width, 4);
    if (IsColourType(type) && local->hostTransform && local->hostConverter) {
      converted.resize(row.size());
      local->hostConverter->Convert(row.data(), converted.data(), width, 1, 1);
      for (size_t i = 0; i < row.size(); i += 4) std::copy_n(&converted[i], 3, &row[i]);
    }
    maxon::PreviewPixelBuffer* image = data->previewPixels.get();
    const int imageRow = data->previewHeight - 1 - (y + r);
    if (!image || imageRow < 0 || imageRow >= data->previewHeight) continue;
    for (int i = 0; i < width; ++i) {
      const int column = x + i;
      if (column < 0 || column >= data->previewWidth) continue;
      const size_t index = static_cast<size_t>(imageRow) * data->previewWidth + column;
      if (index >= image->pixels.size()) continue;
      float* out = image->pixels[index].data();
      std::memcpy(out, &row[static_cast<size_t>(i) * 4], 3 * sizeof(float));
      out[3] = data->keepAlpha ? row[static_cast<size_t>(i) * 4 + 3] : 1.0f;
    }
  }
}

void UpdateProgress(DisplayDriverLocalData* local, DisplayDriverData* data) {
  float percent = 0.0f;
  if (data->renderSession && OxRenderGetHintFlt(data->renderSession, RenderHintNames::kTotalProgress, percent))
    data->progress.store(0.01f * percent);
  const float progress = data->progress.load();
  if (local->renderKind == RenderContext::kCommandLine) {
    const Int32 p = static_cast<Int32>(progress * 100.0f + 0.5f);
    Int32 last = data->lastPrintedPercent.load();
    // Only one bucket thread wins each step; the others see the new value.
    while (p > last + 4)
      if (data->lastPrintedPercent.compare_exchange_weak(last, p)) {
        GePrint(String("Progress: ") + String::IntToString(p) + String("%"));
        break;
      }
  } else if (data->targetBitmap) {
    std::lock_guard lock(data->bitmapDataMutex);
    data->targetBitmap->SetData(BASEBITMAP_DATA_PROGRESS, GeData(static_cast<Float>(progress)));
  }
  if (progress >= 1.0f) data->bucketMarks.store(false);
}

// Draws one bucket into its layer (and the beauty's alpha into the alpha layer): the rows of
// the bucket that land inside the layer, clipped to its columns.
//
// The pixels reach each layer row with one write. A bucket that owns its values (a queued
// copy) in the layer's own layout (RGBA into four channels, no region mask) is transformed in
// place and its rows go to the layer as they are; any other bucket is converted into a
// scratch block of the layer's layout first. Colour transforms run once over the whole block.
// The scratch buffers are leased from the driver's pool, so consecutive buckets reuse them.
void DrawIntoLayer(DriverBucket& bucket, DisplayDriverLocalData* local, DisplayDriverData* data,
                   MultipassBitmap* layer, bool beauty) {
  const bool colour = IsColourType(bucket.pixelType);
  const bool transformNow = data->colorTransformMode == DisplayDriverData::kTransformPerBucket ||
                            (data->colorTransformMode == DisplayDriverData::kTransformBeautyPerBucket && beauty);
  const bool coreTransform = transformNow && local->coreTransform && colour;
  const DisplayColorTransform* displayTransform =
      transformNow && data->displayTransformOn && colour ? data->displayTransform.get() : nullptr;
  MultipassBitmap* alphaLayer = beauty ? data->GetPostEffectLayer(data->alphaLayerId) : nullptr;
  const Int32 channels = layer->GetInfo(MultipassBitmap::INFO_CHANNELS);
  const Int32 layerWidth = layer->GetInfo(MultipassBitmap::INFO_WIDTH);
  const Int32 layerHeight = layer->GetInfo(MultipassBitmap::INFO_HEIGHT);
  const Int32 alphaChannels = alphaLayer ? alphaLayer->GetInfo(MultipassBitmap::INFO_CHANNELS) : 0;
  if (alphaChannels <= 0) alphaLayer = nullptr;
  // Columns and rows of the bucket that land inside the layer; what does not fit is skipped.
  const Int32 left = bucket.x + data->viewportOffsetX;
  const Int32 top = bucket.y + data->viewportOffsetY;
  const Int32 first = std::max(0, -left);
  const Int32 last = std::min(bucket.width, layerWidth - left);
  const Int32 firstRow = std::max(0, -top);
  const Int32 lastRow = std::min(bucket.height, layerHeight - top);
  if (channels < 3 || last <= first || lastRow <= firstRow) return;
  const Int32 count = last - first;
  const Int32 rows = lastRow - firstRow;
  const Int32 column = left + first;
  const size_t size = PixelTypeSize(static_cast<uint32_t>(bucket.pixelType));
  const auto* values = static_cast<const unsigned char*>(bucket.values);
  auto source = [&](Int32 r) { return values + size * (static_cast<size_t>(bucket.width) * r + first); };
  auto mask = [&](Int32 r) {
    return data->regionMask ? data->regionMask + static_cast<size_t>(layerWidth) * (top + r) + column : nullptr;
  };

  BucketBufferPool::Lease scratch = local->buffers.TakeScratch();
  const bool sameLayout = !data->regionMask && bucket.pixelType == OX_TYPE_RGBA && channels == 4;

  if (sameLayout && !coreTransform && !displayTransform && (!alphaLayer || alphaChannels == 3)) {
    // Nothing to convert or transform: each row goes to the layer as it came and its alpha to
    // the alpha layer beside it, in one pass over the bucket while the row is in the cache.
    float* alphaRow = alphaLayer ? BucketScratch::Reserve(scratch->alpha, static_cast<size_t>(count) * 3) : nullptr;
    for (Int32 r = firstRow; r < lastRow; ++r) {
      const auto* rgba = reinterpret_cast<const float*>(source(r));
      layer->SetLine(column, top + r, count, rgba);
      if (!alphaLayer) continue;
      AlphaOfRgba(rgba, count, alphaRow);
      alphaLayer->SetLine(column, top + r, count, alphaRow);
    }
    return;
  }

  // The alpha rows are taken from the values as they came, before a transform of the bucket's
  // own copy; each is written after its beauty row.
  const size_t alphaStride = static_cast<size_t>(count) * alphaChannels;
  float* alphaRows = alphaLayer ? BucketScratch::Reserve(scratch->alpha, alphaStride * rows) : nullptr;
  if (alphaLayer) {
    for (Int32 r = firstRow; r < lastRow; ++r) {
      float* alphaRow = alphaRows + alphaStride * (r - firstRow);
      const unsigned char* rowMask = mask(r);
      if (rowMask) alphaLayer->GetLine(column, top + r, count, alphaRow);
      const unsigned char* pixel = source(r);
      if (!rowMask && bucket.pixelType == OX_TYPE_RGBA && alphaChannels == 3) {
        AlphaOfRgba(reinterpret_cast<const float*>(pixel), count, alphaRow);
      } else {
        for (Int32 i = 0; i < count; ++i, pixel += size) {
          if (rowMask && !rowMask[i]) continue;
          float alpha = 1.0f;
          if (bucket.pixelType == OX_TYPE_RGBA) std::memcpy(&alpha, pixel + 3 * sizeof(float), sizeof alpha);
          std::fill_n(alphaRow + static_cast<size_t>(alphaChannels) * i, alphaChannels, alpha);
        }
      }
    }
  }

  float* block = nullptr;
  size_t rowStride = 0;  // floats from one row of the block to the next
  const bool ownValues = !bucket.copy.empty() && bucket.values == bucket.copy.data();
  if (sameLayout && (ownValues || (!coreTransform && !displayTransform))) {
    // The layer's own layout: its rows are the bucket's rows. Only a bucket's own copy is
    // transformed in place; the core's values are never written.
    block = reinterpret_cast<float*>(const_cast<unsigned char*>(source(firstRow)));
    rowStride = static_cast<size_t>(bucket.width) * 4;
  } else {
    rowStride = static_cast<size_t>(count) * channels;
    block = BucketScratch::Reserve(scratch->pixels, rowStride * rows);
    for (Int32 r = firstRow; r < lastRow; ++r) {
      float* row = block + rowStride * (r - firstRow);
      const unsigned char* rowMask = mask(r);
      // Masked-out pixels keep what the layer holds.
      if (rowMask) layer->GetLine(column, top + r, count, row);
      const unsigned char* pixel = source(r);
      for (Int32 i = 0; i < count; ++i, pixel += size) {
        if (rowMask && !rowMask[i]) continue;
        float rgba[4];
        ConvertPixel(pixel, bucket.pixelType, rgba);
        float* out = row + static_cast<size_t>(channels) * i;
        std::memcpy(out, rgba, 3 * sizeof(float));
        if (channels > 3) out[3] = rgba[3];
      }
    }
  }

  if (coreTransform) TransformBlock(local, block, count, rows, channels, rowStride);
  if (displayTransform) {
    float* packed = BucketScratch::Reserve(scratch->packed, static_cast<size_t>(count) * rows * 3);
    if (rowStride == static_cast<size_t>(count) * channels)
      ApplyHostTransformToRow(displayTransform, block, channels, count * rows, packed, PIXELFORMAT_RGB_F32);
    else
      for (Int32 r = 0; r < rows; ++r)
        ApplyHostTransformToRow(displayTransform, block + rowStride * r, channels, count, packed, PIXELFORMAT_RGB_F32);
  }
  for (Int32 r = 0; r < rows; ++r) {
    layer->SetLine(column, top + firstRow + r, count, block + rowStride * r);
    if (alphaLayer) alphaLayer->SetLine(column, top + firstRow + r, count, alphaRows + alphaStride * r);
  }
}

}  // namespace

void ConvertPixel(const void* value, int pixelType, float rgba[4]) {
  rgba[3] = 1.0f;
  switch (pixelType) {
    case OX_TYPE_INT: {
      int32_t v;
      std::memcpy(&v, value, sizeof v);
      rgba[0] = rgba[1] = rgba[2] = static_cast<float>(v);
      return;
    }
    case OX_TYPE_UINT: {
      uint32_t v;
      std::memcpy(&v, value, sizeof v);
      rgba[0] = rgba[1] = rgba[2] = static_cast<float>(v);
      return;
    }
    case OX_TYPE_FLOAT: {
      float v;
      std::memcpy(&v, value, sizeof v);
      rgba[0] = rgba[1] = rgba[2] = v;
      return;
    }
    case OX_TYPE_RGB:
    case OX_TYPE_VECTOR: std::memcpy(rgba, value, 3 * sizeof(float)); return;
    case OX_TYPE_RGBA: std::memcpy(rgba, value, 4 * sizeof(float)); return;
    case OX_TYPE_VECTOR2:
      std::memcpy(rgba, value, 2 * sizeof(float));
      rgba[2] = 0.0f;
      return;
    default: rgba[0] = rgba[1] = rgba[2] = 0.0f; return;
  }
}

void QueueBucketMarks(DisplayDriverLocalData* local, int x, int y, int width, int height) {
  if (width <= 9 || height <= 9) return;  // no marks on so small a bucket: its older copy stays
  DisplayDriverData* data = GetDisplayDriverData(local);
  data->drawThread.Queue(DriverBucket{RgbaName(), kBucketMarksOnly, x, y, width, height, nullptr, {}});
}

void DrawBucket(DriverBucket& bucket, DisplayDriverLocalData* local) {
  if (bucket.pixelType == kBucketMarksOnly) {
    DrawBucketMarks(GetDisplayDriverData(local)->GetImageLayer(), bucket.width, bucket.height, bucket.x, bucket.y,
                    nullptr);
    return;
  }
  if (!bucket.values || bucket.width <= 0 || bucket.height <= 0) return;
  DisplayDriverData* data = GetDisplayDriverData(local);
  const bool beauty = bucket.name == RgbaName();
  MultipassBitmap* layer = nullptr;
  if (beauty) {
    layer = data->GetImageLayer();
  } else {
    const auto it = data->aovLayers.find(static_cast<Int32>(HashName(bucket.name.c_str())));
    if (it != data->aovLayers.end()) layer = data->GetPostEffectLayer(it->second);
  }
  if (layer) DrawIntoLayer(bucket, local, data, layer, beauty);
  if (beauty) UpdateProgress(local, data);
}

void WriteRowsRgb(DisplayDriverLocalData* local, BaseBitmap* bitmap, Int32 width, Int32 height, Int32 x, Int32 y,
                  const void* values, int pixelType, bool clamp) {
  if (!bitmap || !values) return;
  const Int32 first = std::max(0, -x);
  const Int32 last = std::min(width, bitmap->GetBw() - x);
  if (last <= first) return;
  const size_t size = PixelTypeSize(static_cast<uint32_t>(pixelType));
  const Int32 count = last - first;
  std::vector<float> row(static_cast<size_t>(count) * 3), converted;
  const auto* src = static_cast<const unsigned char*>(values);
  for (Int32 r = 0; r < height; ++r) {
    if (y + r < 0 || y + r >= bitmap->GetBh()) continue;
    for (Int32 i = 0; i < count; ++i) {
      float rgba[4];
      ConvertPixel(src + size * (static_cast<size_t>(width) * r + first + i), pixelType, rgba);
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(i) * 3 + c] = clamp ? std::clamp(rgba[c], 0.0f, 1.0f) : rgba[c];
    }
    if (IsColourType(pixelType) && local->coreTransform) TransformRow(local, row.data(), count, 3);
    if (IsColourType(pixelType) && local->hostTransform && local->hostConverter) {
      converted.resize(row.size());
      local->hostConverter->Convert(row.data(), converted.data(), count);
      row.swap(converted);
    }
    bitmap->SetPixelCnt(x + first, y + r, count, row.data(), COLORMODE_RGBf);
  }
}

namespace {

void TransformLayer(DisplayDriverLocalData* local, MultipassBitmap* layer, bool core, const DisplayColorTransform* host) {
  if (!layer) return;
  const Int32 width = layer->GetInfo(MultipassBitmap::INFO_WIDTH);
  const Int32 height = layer->GetInfo(MultipassBitmap::INFO_HEIGHT);
  const Int32 channels = layer->GetInfo(MultipassBitmap::INFO_CHANNELS);
  if (width <= 0 || channels < 3) return;
  // Bands of rows, each transformed with one call.
  constexpr Int32 kBandRows = 64;
  const size_t rowFloats = static_cast<size_t>(width) * channels;
  std::vector<float> band(rowFloats * std::min(kBandRows, std::max(height, 1)));
  std::vector<float> packed(host ? static_cast<size_t>(width) * 3 * std::min(kBandRows, std::max(height, 1)) : 0);
  for (Int32 y = 0; y < height; y += kBandRows) {
    const Int32 rows = std::min(kBandRows, height - y);
    // A row the layer does not give is left out of the band's writes.
    bool read[kBandRows];
    for (Int32 r = 0; r < rows; ++r) read[r] = layer->GetLine(0, y + r, width, band.data() + rowFloats * r);
    if (core) TransformBlock(local, band.data(), width, rows, channels, rowFloats);
    if (host) ApplyHostTransformToRow(host, band.data(), channels, width * rows, packed.data(), PIXELFORMAT_RGB_F32);
    for (Int32 r = 0; r < rows; ++r)
      if (read[r]) layer->SetLine(0, y + r, width, band.data() + rowFloats * r);
  }
}

}  // namespace

void TransformLayersAtClose(DisplayDriverLocalData* local, bool withImageLayer) {
  DisplayDriverData* data = GetDisplayDriverData(local);
  const bool core = local->coreTransform;
  const DisplayColorTransform* host = data->displayTransformOn ? data->displayTransform.get() : nullptr;
  if (!core && !data->displayTransformOn) return;
  if (withImageLayer) TransformLayer(local, data->GetImageLayer(), core, host);
  for (const auto& [key, layerId] : data->aovLayers) {
    uint8_t type = 0;
    C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
    if (aovs && aovs->TryGetAovType(key, type) && IsColourType(type))
      TransformLayer(local, data->GetPostEffectLayer(layerId), core, host);
  }
}

void ProcessBucketHost(OtNode* node, DisplayDriverLocalData* local, OtOutputIterator* outputs, int x, int y,
                       int width, int height) {
  DisplayDriverData* data = GetDisplayDriverData(local);
  const uint32_t kind = local->renderKind;
  switch (kind) {
    case RenderContext::kPictureViewer:
    case RenderContext::kCommandLine:
    case RenderContext::kTeamRender:
    case RenderContext::kObjectMask:
      if (!data->renderThread.load() || HostBreak(data)) {
        if (data->renderSession) OxRenderInterrupt(data->renderSession, OX_BLOCKING);
        return;
      }
      break;
    case RenderContext::kViewport:
    case RenderContext::kMaterialPreview:
      if (HostBreak(data)) return;
      break;
    case RenderContext::kNodeMaterialPreview:
      if (data->previewJob.IsCancelled()) {
        if (data->renderSession) OxRenderInterrupt(data->renderSession, OX_BLOCKING);
        return;
      }
      break;
    default: return;
  }
  OtString name;
  int type = 0;
  const void* values = nullptr;
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
    if (!values) continue;
    switch (kind) {
      case RenderContext::kObjectMask: RawCopy(node, data, name, type, values, x, y, width, height); break;
      case RenderContext::kNodeMaterialPreview: PreviewImage(local, data, type, values, x, y, width, height); break;
      case RenderContext::kViewport: {
        MultipassBitmap* image = data->GetImageLayer();
        if (!image) return;
        WriteRowsRgb(local, image, width, height, x + data->viewportOffsetX, y + data->viewportOffsetY, values, type,
                     false);
        break;
      }
      case RenderContext::kMaterialPreview:
        if (!data->targetBitmap) return;
        {
          // The swatch reaches the material's preview gadgets bucket by bucket; the refresh
          // reads the whole bitmap, so no other bucket may write into it meanwhile.
          const std::lock_guard lock(data->previewBitmapMutex);
          WriteRowsRgb(local, data->targetBitmap, width, height, x, y, values, type, true);
          if (data->previewMaterial) GetMatPreviewRegistry().Refresh(data->previewMaterial, data->targetBitmap);
          // The window's area draws its own copy (the main thread draws while buckets come
          // in): each bucket goes into that copy before the redraw, so the picture fills in.
          if (data->previewUserArea)
            data->previewUserArea->SetImageRegion(data->targetBitmap, x, y, width, height);
        }
        if (data->previewUserArea) data->previewUserArea->Redraw(true);
        break;
      default: {
        if (!data->renderCall) return;
        DriverBucket bucket{name, type, x, y, width, height, values, {}};
        if (data->queueMode == DisplayDriverData::kQueueAll ||
            (data->queueMode == DisplayDriverData::kQueueBeauty && name == RgbaName())) {
          const auto* bytes = static_cast<const unsigned char*>(values);
          bucket.copy = local->buffers.TakeCopy();
          bucket.copy.assign(bytes, bytes + PixelTypeSize(static_cast<uint32_t>(type)) * static_cast<size_t>(width) * height);
          bucket.values = nullptr;
          data->drawThread.Queue(std::move(bucket));
        } else {
          const std::lock_guard lock(local->directDrawMutex);
          DrawBucket(bucket, local);
        }
        break;
      }
    }
  }
}

void ProcessBucketIpr(OtNode*, DisplayDriverLocalData* local, OtOutputIterator* outputs, int x, int y, int width,
                      int height) {
  if (!local->displayData) {
    GetDisplayDriverData(local);
    return;
  }
  DisplayDriverData* data = local->displayData;
  IPRDisplaySync* sync = nullptr;
  bool composeEyes = false;
  {
    // Render threads copy their buckets side by side under the read side (buckets never
    // overlap); whatever replaces or resizes the buffers, or reads or writes pixels across
    // buckets (a dirty rectangle's conversion, a flush into the view bitmap), holds the
    // write side.
    const std::shared_lock read(data->displayStateLock);
    IPRImageArea* area = data->imageArea;
    if (!area || data->suspended.load()) return;
    sync = data->displaySync;
    const OtString left(kLeftEyePostfix);
    const OtString right(kRightEyePostfix);
    const OtString postfix = local->aovPostfix;
    OtString name;
    int type = 0;
    const void* values = nullptr;
    while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
      if (!values) continue;
      IPRBuffer* buffer = area->FindBuffer(name.c_str());
      if (!buffer) continue;
      IPRBuffer* eye = buffer;
      if (!postfix.empty()) {
        if (postfix == left) eye = buffer->left.get();
        else if (postfix == right) eye = buffer->right.get();
      }
      if (!eye || !eye->pixels.data) continue;
      // A bucket must fit the buffer and be of its pixel type: a buffer of another size or
      // type (changed while rendering) is not written.
      const std::size_t size = PixelTypeSize(static_cast<uint32_t>(type));
      if (size == 0 || size != eye->PixelSize() || x < 0 || y < 0 || width <= 0 || height <= 0 ||
          x + width > eye->width || y + height > eye->height)
        continue;
      eye->hasData = true;
      IPRBitmap* view = nullptr;
      if (sync && buffer == area->GetCurrentBuffer() && !sync->IsFirstFlushPending()) {
        if (postfix.empty()) view = area->GetView();
        else if (postfix == left) view = area->GetLeftView();
        else if (postfix == right) view = area->GetRightView();
      }
      auto* target = static_cast<unsigned char*>(eye->pixels.data);
      const auto* source = static_cast<const unsigned char*>(values);
      const std::size_t rowBytes = size * static_cast<std::size_t>(width);
      for (int r = 0; r < height; ++r)
        std::memcpy(target + eye->PixelOffset(x, y + r), source + rowBytes * static_cast<std::size_t>(r), rowBytes);
      if (view) {
        area->UpdateRegion(eye, view, x, y, x + width, y + height);
        composeEyes = composeEyes || !postfix.empty();
      } else {
        // On the buffer's own pixels, whose rectangle the view's update takes (both eyes then).
        IPRImageArea::AddDirtyRect(&buffer->pixels, PixelRect{x, y, x + width, y + height});
      }
      float percent = 0.0f;
      if (data->renderSession && OxRenderGetHintFlt(data->renderSession, RenderHintNames::kTotalProgress, percent))
        data->progress.store(0.01f * percent);
    }
    if (data->bucketMarks.load()) area->EraseBucket(x, y);
  }
  if (composeEyes) {
    // The eyes' dirty rectangles span buckets other threads may be copying.
    const std::unique_lock write(data->displayStateLock);
    if (IPRImageArea* area = data->imageArea) area->FlushDirtyRects();
  }
  if (sync) sync->Redraw(false);
}
