// Renderer shader type ids (the hash of the node entry name) of the types that the
// conversions and upgrades recognise or make, retired ones included: old documents are
// read by these ids.
#pragma once
#include "c4d.h"

inline constexpr Int32 kStandardSurfaceTypeId = 314733630;
inline constexpr Int32 kOpenPbrSurfaceTypeId = 933729725;
inline constexpr Int32 kStandardHairTypeId = 992970695;
inline constexpr Int32 kStandardVolumeTypeId = 1551284909;
inline constexpr Int32 kLayerShaderTypeId = 1065711928;
inline constexpr Int32 kLayerRgbaTypeId = 671414013;
inline constexpr Int32 kDisplacementTypeId = 1227821282;
inline constexpr Int32 kRampRgbTypeId = 499635473;
inline constexpr Int32 kFlatTypeId = 2090260108;
inline constexpr Int32 kStateVectorTypeId = 171033160;
inline constexpr Int32 kMultiplyTypeId = 1182035717;
inline constexpr Int32 kAddTypeId = 193486030;
inline constexpr Int32 kRgbToVectorTypeId = 385279692;
inline constexpr Int32 kRgbToFloatTypeId = 420837449;
inline constexpr Int32 kImageTypeId = 262700200;
inline constexpr Int32 kReferenceTypeId = 1491778796;

// Retired types.
inline constexpr Int32 kStandardTypeId = 1760354454;
inline constexpr Int32 kHairTypeId = 2090320265;
inline constexpr Int32 kSkinTypeId = 2090726458;
inline constexpr Int32 kVolumeCollectorTypeId = 1584335459;
inline constexpr Int32 kLayerTypeId = 265852802;
inline constexpr Int32 kLayerColorTypeId = 664336096;
inline constexpr Int32 kCompositeTypeId = 1118743992;
inline constexpr Int32 kThinFilmTypeId = 1332309599;
inline constexpr Int32 kXParticlesTypeId = 206657884;
inline constexpr Int32 kNormalDisplacementTypeId = 1270483482;
inline constexpr Int32 kVectorDisplacementTypeId = 95094768;
