/*
 * Exports the voxel channels of an ExplosiaFX simulation as arrays on a volume node. PreExport
 * does the grid work: it picks the channels from the tag's switches, reads them from the library,
 * checks their sizes, converts the bounds and writes one set of user parameters for each usable
 * channel. Export then only runs the geometry base. The document time and the channel flags of the
 * last export are kept, so that a new frame or a changed switch marks the object dirty even if the
 * base sees no change.
 */
#include "plugin/translators/volumes/XPExplosiaFxTranslator.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "c4d_basedocument.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/volumes/XPExplosiaFxTagTranslatorUtil.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/TagDescriptionIds.h"

namespace {


// Gathers the tag ids in one place, so the methods below read settings through Ids() instead of
// naming the parameters themselves.
struct TagIds {
  Int32 enabled = ParamIds::kXpexplosiafxEnabled;
  Int32 autoChannels = ParamIds::kXpexplosiafxAutoChannelExport;
  Int32 smoke = ParamIds::kXpexplosiafxExportSmoke;
  Int32 fire = ParamIds::kXpexplosiafxExportFire;
  Int32 temperature = ParamIds::kXpexplosiafxExportTemperature;
  Int32 velocity = ParamIds::kXpexplosiafxExportVelocity;
  Int32 uv = ParamIds::kXpexplosiafxExportUv;
  Int32 color = ParamIds::kXpexplosiafxExportColor;
  Int32 autoStep = ParamIds::kXpexplosiafxAutoStepSize;
  Int32 motionBlur = ParamIds::kXpexplosiafxEnableMotionBlur;
  Int32 velocityScale = ParamIds::kXpexplosiafxVelocityScale;
};
const TagIds& Ids() {
  static const TagIds ids;
  return ids;
}

// The voxel count of a grid when every size is positive and the count fits the renderer's
// 32-bit array count; 0 otherwise.
uint32_t VoxelCount(const XPGridShape& shape) {
  // The limit is tested after each factor, so the running product stays below 2^64. A grid of 1024
  // x 1024 x 1024 gives 1073741824 and passes; 2048 x 2048 x 2048 would be 8589934592 and gives 0.
  uint64_t count = 1;
  for (Int64 size : shape.size) {
    if (size <= 0 || static_cast<uint64_t>(size) > std::numeric_limits<uint32_t>::max()) return 0;
    count *= static_cast<uint64_t>(size);
    if (count > std::numeric_limits<uint32_t>::max()) return 0;
  }
  return static_cast<uint32_t>(count);
}

// User data is declared once per node; later exports only set it.
void DeclareOnce(OtNode* node, const char* name, const char* declaration) {
  if (!OxNodeLookUpUserParameter(node, name)) OxNodeDeclare(node, name, declaration);
}

}  // namespace

XPExplosiaFxTranslator::XPExplosiaFxTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("XPExplosiaFxTranslator", element, context) {}

// Without settings the object is exported; with settings that lack the switch it is not.
bool XPExplosiaFxTranslator::IsEnabled() {
  if (!AbstractGeometryTranslator::IsEnabled()) return false;
  const BaseContainer* settings = GetHostObjectData();
  return !settings || settings->GetBool(Ids().enabled, false);
}

Int32 XPExplosiaFxTranslator::GetTagNodeEntryId() { return kExplosiaFxTagDescriptionId; }

// Follows the same rule as IsEnabled: absent settings mean yes, an absent value in present
// settings means no.
bool XPExplosiaFxTranslator::IsMotionBlurred() {
  if (!AbstractGeometryTranslator::IsMotionBlurred()) return false;
  const BaseContainer* settings = GetHostObjectData();
  return !settings || settings->GetBool(Ids().motionBlur, false);
}

OtNode* XPExplosiaFxTranslator::AssignDefaultShader() {
  static const OtString kName("default_xp_explosiafx_volume");
  RenderContext* context = GetRenderContext();
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  // The shader is found again by its fixed name, so the objects of one universe share a single
  // node, and an existing one is returned unchanged.
  if (OtNode* shared = OxNodeLookUpByName(universe, kName)) return shared;
  OtNode* shader = OxNode(universe, OtString(EntryNames::kStandardVolume), kName);
  if (!shader) return nullptr;
  // The channel names must match those in the table of ExportGrids.
  OxNodeSetStr(shader, ParamNames::kDensityChannel, OtString("smoke"));
  OxNodeSetStr(shader, ParamNames::kEmissionChannel, OtString("fire"));
  OxNodeSetFlt(shader, ParamNames::kTemperature, 0.5f);
  OxNodeSetFlt(shader, ParamNames::kBlackbodyIntensity, 0.3f);
  return shader;
}

Float64 XPExplosiaFxTranslator::DocumentTime() const {
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  if (!doc) return 0.0;
  const BaseTime time = doc->GetTime();
  // A zero denominator gives time 0 instead of a division by zero.
  return time.GetDenominator() != 0.0 ? time.GetNumerator() / time.GetDenominator() : 0.0;
}

void XPExplosiaFxTranslator::StoreDirtySnapshot() {
  AbstractGeometryTranslator::StoreDirtySnapshot();
  // Stored after the base's snapshot and compared for exact equality in ComputeDirtyFlags; both
  // sides come from DocumentTime, so an unchanged time compares equal.
  _timeSnapshot = DocumentTime();
}

TagTranslatorUtil* XPExplosiaFxTranslator::GetTagTranslatorUtil() { return GetXPExplosiaFxTagTranslatorUtil(); }

void XPExplosiaFxTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  // The simulation can change with time while the object itself does not, so a new time or new
  // channel flags raise the matrix flag. The base's own flags are kept.
  if (DocumentTime() != _timeSnapshot || GetChannelFlags() != _channelFlagsSnapshot)
    SetDirtyFlags(GetDirtyFlags() | kDirtyMatrix);
}

// Absent settings or the automatic switch select all channels at once. Otherwise each switch adds
// its bit: with only smoke ticked and motion blur active, the result is the smoke and velocity
// bits.
Int32 XPExplosiaFxTranslator::GetChannelFlags() {
  const BaseContainer* settings = GetHostObjectData();
  const TagIds& ids = Ids();
  if (!settings || settings->GetBool(ids.autoChannels, false)) return kExplosiaAllChannels;
  Int32 flags = 0;
  const std::pair<Int32, Int32> switches[] = {{ids.smoke, kExplosiaSmoke},       {ids.temperature, kExplosiaTemperature},
                                              {ids.fire, kExplosiaFire},         {ids.velocity, kExplosiaVelocity},
                                              {ids.uv, kExplosiaUv},             {ids.color, kExplosiaColor}};
  for (const auto& [id, bit] : switches)
    if (settings->GetBool(id, false)) flags |= bit;
  // Motion blur needs the velocities whatever the switch says.
  RenderContext* context = GetRenderContext();
  if (context && context->HasMotionSteps() && IsMotionBlurred()) flags |= kExplosiaVelocity;
  return flags;
}

void XPExplosiaFxTranslator::PrepareMotionKeys(Int32 keyCount) {
  // The base is called only when both the node and the element exist.
  if (GetNode() && GetElement()) AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
}

// Reads the components of one channel in order and stops at the first missing one, so a velocity
// that lacks its z component counts as no channel at all. The same shape is handed to each read,
// which means the components are expected to have equal sizes.
bool XPExplosiaFxTranslator::ReadChannel(ChannelGrid& grid, const Int32 (&channels)[3], Int32 count) {
  BaseObject* object = GetGeometryObject();
  for (Int32 i = 0; i < count; ++i) {
    grid.data[static_cast<size_t>(i)] = XPLibrary::GetGridChannel(object, channels[i], grid.shape);
    if (!grid.data[static_cast<size_t>(i)]) return false;
  }
  return true;
}

void XPExplosiaFxTranslator::PreExport() {
  const uint64_t started = OxProfileCounter();
  // This must come before the base exports the tag's parameters; the tag util holds back the
  // values written here, so they are not replaced later.
  ExportGrids();
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void XPExplosiaFxTranslator::PreExport()", GetNode());
}

// Works in three passes: read and check each channel, work out the bounds and the node-wide
// values, then write the arrays. A channel that fails the first pass is switched off and skipped
// by the other two.
void XPExplosiaFxTranslator::ExportGrids() {
  OtNode* node = GetNode();
  BaseObject* object = GetGeometryObject();
  if (!node || !object) return;
  const BaseContainer* settings = GetHostObjectData();
  const Int32 flags = GetChannelFlags();
  // One row of the channel table. Only the first count entries of channels are read, the rest are
  // zero filler; scaled tells WriteChannel to apply the unit scale, and bit is the flag that must
  // be set for the channel to be read.
  struct Record {
    const char* name;
    uint8_t type;
    Int32 channels[3];
    Int32 count;
    bool scaled;
    Int32 bit;
  };
  static const Record kRecords[] = {
      {"smoke", OX_TYPE_FLOAT, {1}, 1, true, kExplosiaSmoke},
      {"fire", OX_TYPE_FLOAT, {3}, 1, true, kExplosiaFire},
      {"temperature", OX_TYPE_FLOAT, {2}, 1, false, kExplosiaTemperature},
      {"velocity", OX_TYPE_VECTOR, {4, 5, 6}, 3, true, kExplosiaVelocity},
      {"uv", OX_TYPE_VECTOR2, {7, 8}, 2, false, kExplosiaUv},
      {"color", OX_TYPE_RGB, {10, 11, 12}, 3, false, kExplosiaColor},
  };
  // The index is shared by the table, the grids and both bounds arrays, so a new row needs the
  // size 6 raised everywhere in this method.
  ChannelGrid grids[6];
  for (size_t i = 0; i < 6; ++i) {
    const Record& record = kRecords[i];
    ChannelGrid& grid = grids[i];
    grid.name = record.name;
    grid.type = record.type;
    grid.scaled = record.scaled;
    // The flag is tested first, so a channel that is switched off is never requested from the
    // library.
    grid.enabled = (flags & record.bit) != 0 && ReadChannel(grid, record.channels, record.count);
    // Sizes from the library that are negative or beyond the renderer's 32-bit array count are
    // refused whole rather than cut.
    if (grid.enabled && VoxelCount(grid.shape) == 0) {
      RendererLogError("ExplosiaFX channel %s of %s has an unusable grid size (%lld x %lld x %lld)", record.name,
                       StringToStdString(object->GetName()).c_str(), static_cast<long long>(grid.shape.size[0]),
                       static_cast<long long>(grid.shape.size[1]), static_cast<long long>(grid.shape.size[2]));
      grid.enabled = false;
    }
  }
  // Records the flags this export really used, even if no channel turned out usable;
  // ComputeDirtyFlags compares against them.
  _channelFlagsSnapshot = flags;

  RenderContext* context = GetRenderContext();
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  OtVector boundsMin[6], boundsMax[6];
  bool any = false;
  for (size_t i = 0; i < 6; ++i) {
    const ChannelGrid& grid = grids[i];
    if (!grid.enabled) continue;
    any = true;
    const XPGridShape& shape = grid.shape;
    const Float s = shape.voxelSize;
    // The bounds run from the first voxel's lower edge to the last one's upper edge. Origin -10,
    // size 20 and voxel size 2 give -20 to 20, before the unit scale.
    const Vector low(static_cast<Float>(shape.origin[0]) * s, static_cast<Float>(shape.origin[1]) * s,
                     static_cast<Float>(shape.origin[2]) * s);
    const Vector high(static_cast<Float>(shape.origin[0] + shape.size[0]) * s,
                      static_cast<Float>(shape.origin[1] + shape.size[1]) * s,
                      static_cast<Float>(shape.origin[2] + shape.size[2]) * s);
    // For z from 0 to 40 at unit scale 1, the mirror gives 0 and -40; the swap below restores the
    // order as -40 and 0.
    ConvertVectorToOx(low, boundsMin[i], true, unitScale);
    ConvertVectorToOx(high, boundsMax[i], true, unitScale);
    // The z mirror turns the order of the z bounds around.
    if (boundsMin[i].z > boundsMax[i].z) std::swap(boundsMin[i].z, boundsMax[i].z);
    // The node has one set of these values, so each usable channel overwrites the previous one and
    // the last in table order remains. The values for each channel are kept by WriteChannel.
    OxNodeSetVec(node, ParamNames::kNumVoxels, static_cast<float>(shape.size[0]), static_cast<float>(shape.size[1]),
                 static_cast<float>(shape.size[2]));
    // Absent settings force the automatic step, so the settings pointer is not used when null on
    // the next line. A fixed step of 10 at unit scale 0.1 is written as 1.
    const bool autoStep = !settings || settings->GetBool(Ids().autoStep, false);
    const Float step = autoStep ? s : settings->GetFloat(kExplosiaFixedStepSizeId);
    OxNodeSetFlt(node, ParamNames::kStepSize, static_cast<float>(step * unitScale));
    OxNodeSetVec(node, ParamNames::kBboxMin, boundsMin[i].x, boundsMin[i].y, boundsMin[i].z);
    OxNodeSetVec(node, ParamNames::kBboxMax, boundsMax[i].x, boundsMax[i].y, boundsMax[i].z);
  }
  // Without a usable channel nothing has been written, and the node keeps the values and arrays it
  // had.
  if (!any) return;
  // The same condition adds the velocity channel in GetChannelFlags, so the velocities are
  // requested whenever this is true.
  OxNodeSetBool(node, ParamNames::kMotionBlur, context && context->HasMotionSteps() && IsMotionBlurred());
  OxNodeSetFlt(node, ParamNames::kVelocityScale, static_cast<float>(settings ? settings->GetFloat(Ids().velocityScale) : 1.0));
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  OxNodeSetFlt(node, ParamNames::kFps, static_cast<float>(doc ? doc->GetFps() : 0));
  for (size_t i = 0; i < 6; ++i)
    if (grids[i].enabled) WriteChannel(node, grids[i], boundsMin[i], boundsMax[i]);
}

// Writes one channel under names built from its own: for smoke these are smoke_num_voxels,
// smoke_bbox_min, smoke_bbox_max and the array ch_smoke. The caller has already dropped grids
// whose voxel count is 0.
void XPExplosiaFxTranslator::WriteChannel(OtNode* node, const ChannelGrid& grid, const OtVector& boundsMin,
                                          const OtVector& boundsMax) {
  const XPGridShape& shape = grid.shape;
  const std::string prefix = grid.name;
  for (const char* suffix : {"_num_voxels", "_bbox_min", "_bbox_max"})
    DeclareOnce(node, (prefix + suffix).c_str(), "constant VECTOR");
  OxNodeSetVec(node, (prefix + "_num_voxels").c_str(), static_cast<float>(shape.size[0]),
               static_cast<float>(shape.size[1]), static_cast<float>(shape.size[2]));
  OxNodeSetVec(node, (prefix + "_bbox_min").c_str(), boundsMin.x, boundsMin.y, boundsMin.z);
  OxNodeSetVec(node, (prefix + "_bbox_max").c_str(), boundsMax.x, boundsMax.y, boundsMax.z);

  RenderContext* context = GetRenderContext();
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  // The count is known to fit 32 bits, so the source and target indices below fit as well.
  const uint32_t count = VoxelCount(shape);
  const Int64 nx = shape.size[0], ny = shape.size[1], nz = shape.size[2];
  OtArray* array = CreateZeroedOxArray(count, 1, grid.type);
  const bool isUv = grid.name == "uv";
  // Source values are read in sequence with x running fastest, then y, then z. In a grid of 2 x 3
  // x 4, the voxel x 1, y 2, z 0 is read at 5 and written at ((4 - 1 - 0) * 3 + 2) * 2 + 1 = 23.
  uint32_t source = 0;
  for (Int64 z = 0; z < nz; ++z)
    for (Int64 y = 0; y < ny; ++y)
      for (Int64 x = 0; x < nx; ++x, ++source) {
        // The grid is mirrored in z, as the renderer's z axis is.
        const auto target = static_cast<uint32_t>(((nz - 1 - z) * ny + y) * nx + x);
        switch (grid.type) {
          case OX_TYPE_FLOAT: {
            Float value = grid.data[0][source];
            // Lengths are multiplied by the unit scale, so dividing here keeps value times
            // distance the same: 3 at unit scale 0.5 becomes 6. Temperature is not marked as
            // scaled and passes through unchanged.
            if (grid.scaled && unitScale != 1.0) value /= unitScale;
            OxArraySetFlt(array, target, static_cast<float>(value));
            break;
          }
          case OX_TYPE_RGB: {
            Vector color(grid.data[0][source], grid.data[1][source], grid.data[2][source]);
            // Without a context there is no color manager, and the color is written as read.
            if (context) color = context->GetColorManager().ConvertVector(color, GetProfileConversionMode(), true);
            OxArraySetRGB(array, target, {static_cast<float>(color.x), static_cast<float>(color.y),
                                          static_cast<float>(color.z)});
            break;
          }
          case OX_TYPE_VECTOR: {
            OtVector v;
            // Velocities take the same conversion and unit scale as the bounds, so motion and box
            // stay in one space.
            ConvertVectorToOx(Vector(grid.data[0][source], grid.data[1][source], grid.data[2][source]), v,
                              grid.scaled, grid.scaled ? unitScale : 1.0);
            OxArraySetVec(array, target, v);
            break;
          }
          case OX_TYPE_VECTOR2: {
            const float u = grid.data[0][source];
            const float v = grid.data[1][source];
            // The second coordinate is flipped for uv, so 0.25 becomes 0.75.
            OxArraySetVec2(array, target, {u, isUv ? 1.0f - v : v});
            break;
          }
          default: break;
        }
      }
  // The declared type has to agree with the element type the array was created with; float is the
  // fallback.
  const char* declaration = grid.type == OX_TYPE_VECTOR    ? "constant ARRAY VECTOR"
                            : grid.type == OX_TYPE_VECTOR2 ? "constant ARRAY VECTOR2"
                            : grid.type == OX_TYPE_RGB     ? "constant ARRAY RGB"
                                                           : "constant ARRAY FLOAT";
  const std::string name = "ch_" + grid.name;
  // The parameter must exist before the array can be set on it, and a later export finds it
  // already declared.
  DeclareOnce(node, name.c_str(), declaration);
  OxNodeSetArray(node, name.c_str(), array);
}

void XPExplosiaFxTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  const uint64_t started = OxProfileCounter();
  // The grids are not touched here, so repeated motion steps do not copy the voxels again.
  if (node && GetGeometryObject()) AbstractGeometryTranslator::Export(step);
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void XPExplosiaFxTranslator::Export(int)", node);
}
