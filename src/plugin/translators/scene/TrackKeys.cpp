/*
 * Copies keyframes between Cinema 4D animation curves and flat float arrays held as user
 * parameters on a renderer node. Export reads a curve key by key and packs ten values for each;
 * import reads the same slots back into a newly allocated track. The slot order is the contract
 * between the two directions, so a change in one loop needs the same change in the other. The
 * target functions run either direction over one shared table of tracks.
 */
#include "plugin/translators/scene/TrackKeys.h"

#include <array>
#include <cmath>
#include <numeric>

#include "c4d_animation.h"
#include "plugin/util/logging/Logging.h"

namespace {

// Ties a host parameter, given as a vector ID and a component ID, to the node parameter that
// carries its keys.
struct TargetTrack {
  Int32 vector;
  Int32 component;
  const char* name;
};

// Both directions walk this table, so renaming an entry also means that import no longer finds
// arrays stored under the former name.
constexpr std::array<TargetTrack, 9> kTargetTracks = {{
    {903, 1000, "c4d_target_position_x"},
    {903, 1001, "c4d_target_position_y"},
    {903, 1002, "c4d_target_position_z"},
    {904, 1000, "c4d_target_rotation_x"},
    {904, 1001, "c4d_target_rotation_y"},
    {904, 1002, "c4d_target_rotation_z"},
    {905, 1000, "c4d_target_scale_x"},
    {905, 1001, "c4d_target_scale_y"},
    {905, 1002, "c4d_target_scale_z"},
}};

// A zero denominator gives 0 instead of a division by zero; 5/25 gives 0.2.
float Seconds(const BaseTime& time) {
  return time.GetDenominator() == 0.0 ? 0.0f : static_cast<float>(time.GetNumerator() / time.GetDenominator());
}

// Seconds to the millisecond, as a reduced fraction.
BaseTime Milliseconds(float seconds) {
  // Rounding absorbs float noise: 0.04 s becomes 40/1000, and the divisor 40 reduces that to 1/25.
  long long numerator = std::llround(static_cast<double>(seconds) * 1000.0);
  long long denominator = 1000;
  // Zero gives gcd(0, 1000) = 1000 and so becomes 0/1; a negative time keeps its sign, as the
  // absolute value is used for the divisor alone.
  const long long divisor = std::gcd(numerator < 0 ? -numerator : numerator, denominator);
  if (divisor > 1) numerator /= divisor, denominator /= divisor;
  return BaseTime(static_cast<Float64>(numerator), static_cast<Float64>(denominator));
}

std::string NodeName(const OtNode* node) {
  // A std::string must not be built from a null pointer, so a null name becomes empty text.
  const char* name = OxNodeGetName(node).c_str();
  return name ? name : "";
}

}  // namespace

void ExportTrackKeys(BaseObject* object, const DescID& id, OtNode* node, const char* name) {
  if (!object || !node || !name) return;
  CTrack* track = FindCTrack(object, id);
  CCurve* curve = track ? track->GetCurve(false) : nullptr;
  // Without a curve nothing is declared on the node, whereas a curve with zero keys still gets a
  // declared, empty array.
  if (!curve) return;
  Int32 count = curve->GetKeyCount();
  // The key count is passed on as a uint8_t, which ends at 255; of 300 keys, indices 0 to 254 are
  // kept.
  if (count > kMaxTrackKeys) {
    LogWarning("%s: maximum number of motion keys are exceeded (found: %d, allowed: 255)",
               object->GetName().GetUtf8().c_str(), static_cast<int>(count));
    count = kMaxTrackKeys;
  }
  OxNodeDeclare(node, OtString(name), "constant ARRAY FLOAT");
  // No keys means zero elements with one motion key; import recognises that case by the element
  // count.
  OtArray* array = OxArrayAllocate(count > 0 ? kTrackKeyValues : 0, static_cast<uint8_t>(count > 0 ? count : 1),
                                   OX_TYPE_FLOAT);
  for (Int32 k = 0; k < count; ++k) {
    const CKey* key = curve->GetKey(k);
    const std::array<float, kTrackKeyValues> values = {
        Seconds(key->GetTime()),
        Seconds(key->GetTimeLeft()),
        Seconds(key->GetTimeRight()),
        static_cast<float>(key->GetValue()),
        static_cast<float>(key->GetValueLeft()),
        static_cast<float>(key->GetValueRight()),
        static_cast<float>(key->GetInterpolation()),
        static_cast<float>(key->GetTangentMode()),
        static_cast<float>(key->GetBreakMode()),
        static_cast<float>(key->GetEaseMode()),
    };
    // Keys lie one after another, so value 3 of key 2 lands at index 23.
    for (Int32 j = 0; j < kTrackKeyValues; ++j)
      OxArraySetFlt(array, static_cast<uint32_t>(k * kTrackKeyValues + j), values[static_cast<size_t>(j)]);
  }
  OxNodeSetArray(node, OtString(name), array);
}

void ImportTrackKeys(BaseObject* object, const DescID& id, OtNode* node, const char* name) {
  if (!object || !node || !name || !OxNodeLookUpUserParameter(node, OtString(name))) return;
  const OtArray* array = OxNodeGetArray(node, OtString(name));
  if (!array || OxArrayGetNumKeys(array) == 0) return;
  const uint32_t elements = OxArrayGetNumElements(array);
  // An exported track without keys: a warning would call the export's own output invalid.
  if (elements == 0) return;
  // Checked before the track is allocated, so an array of another shape leaves the object
  // unchanged.
  if (elements != static_cast<uint32_t>(kTrackKeyValues)) {
    RendererLogWarning("Invalid number of elements in array %s.%s (required: %d, found: %d)", NodeName(node).c_str(),
                       name, kTrackKeyValues, static_cast<int>(elements));
    return;
  }
  CTrack* track = CTrack::Alloc(object, id);
  if (!track) return;
  // Until the insertion succeeds the track belongs to this function, which therefore has to free
  // it on failure.
  if (!InsertTrackSorted(object, track)) {
    CTrack::Free(track);
    return;
  }
  for (uint32_t k = 0; k < OxArrayGetNumKeys(array); ++k) {
    const auto value = [&](uint32_t j) { return OxArrayGetFlt(array, k * kTrackKeyValues + j); };
    CCurve* curve = track->GetCurve(true);
    CKey* key = curve ? curve->AddKey(Milliseconds(value(0))) : nullptr;
    // Stops at the first key that fails; the keys added before it stay on the inserted track.
    if (!key) {
      LogWarning("%s: key %d of %s could not be added", object->GetName().GetUtf8().c_str(), static_cast<int>(k), name);
      break;
    }
    key->SetTimeLeft(curve, Milliseconds(value(1)));
    key->SetTimeRight(curve, Milliseconds(value(2)));
    key->SetValue(curve, value(3));
    key->SetValueLeft(curve, value(4));
    key->SetValueRight(curve, value(5));
    // The modes travelled as floats, so they pass through Int32 before becoming the enum or byte
    // the setter takes.
    key->SetInterpolation(curve, static_cast<CINTERPOLATION>(static_cast<Int32>(value(6))));
    key->SetTangentMode(curve, static_cast<UChar>(static_cast<Int32>(value(7))), true, true);
    key->SetBreakMode(curve, static_cast<UChar>(static_cast<Int32>(value(8))));
    key->SetEaseMode(curve, static_cast<Int32>(value(9)));
  }
}

void ExportTargetTracks(BaseObject* target, OtNode* node) {
  for (const TargetTrack& row : kTargetTracks)
    ExportTrackKeys(target, DescID(DescLevel(row.vector), DescLevel(row.component)), node, row.name);
}

void ImportTargetTracks(BaseObject* target, OtNode* node) {
  for (const TargetTrack& row : kTargetTracks)
    ImportTrackKeys(target, DescID(DescLevel(row.vector), DescLevel(row.component)), node, row.name);
}
