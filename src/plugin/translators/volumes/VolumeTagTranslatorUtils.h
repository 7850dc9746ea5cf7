// Which renderer "volume" parameters the object tag shows and exports for the host's volume
// loader, volume object and volume set (and Pyro, which shares the set's). One process-wide
// instance of each, made on first request behind a thread-safe static and only read after.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

// Object-tag parameters of volumes whose names are not the renderer's.
enum : Int32 {
  kVolumeTagVelocityMotionId = 2095434990,  // Bool: motion blur from the velocity grids
  kVolumeTagDefaultOnId = 1014104947,       // Bool: set on by the object util's defaults
  kVolumeTagVelocityGridsId = 1330129439,   // String: velocity grid names, separated by blanks
};

// The volume loader's: the shape flags and padding always; the rest by the base rules.
class VolumeLoaderTagTranslatorUtil : public TagTranslatorUtil {
public:
  bool IsParameterExported(const C4DOxParam* param) const override;
};

// The volume object's: also the step scale; never the velocity settings (a grid in memory
// carries no velocity).
class VolumeObjectTagTranslatorUtil : public TagTranslatorUtil {
public:
  bool IsParameterExported(const C4DOxParam* param) const override;
  // Velocity motion and the other default switch on.
  void SetTagDefaults(BaseContainer* container) override;
};

// The volume set's and Pyro's: the object's, with the velocity settings exported.
class VolumeSetTagTranslatorUtil : public VolumeObjectTagTranslatorUtil {
public:
  bool IsParameterExported(const C4DOxParam* param) const override;
};

VolumeLoaderTagTranslatorUtil* GetVolumeLoaderTagTranslatorUtil();
VolumeObjectTagTranslatorUtil* GetVolumeObjectTagTranslatorUtil();
VolumeSetTagTranslatorUtil* GetVolumeSetTagTranslatorUtil();
