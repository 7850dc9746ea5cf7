// Icons of the interactive-render window, registered under these ids at start and shown by its
// toolbar and sidebar.
#pragma once
#include "c4d_types.h"

// Toolbar icons: on and off of each switch.
inline constexpr Int32 kIprIconStartOn = 1032351;
// Each id is tied to its image file by a row of kIcons or kTabIcons in IprWindowRegistration.cpp;
// a new id needs a row there to be registered.
inline constexpr Int32 kIprIconStartOff = 1032352;
inline constexpr Int32 kIprIconPauseOn = 1032353;
inline constexpr Int32 kIprIconPauseOff = 1032354;
inline constexpr Int32 kIprIconRegionOn = 1034779;
inline constexpr Int32 kIprIconRegionOff = 1034780;
inline constexpr Int32 kIprIconMotionBlurOn = 1035900;
inline constexpr Int32 kIprIconMotionBlurOff = 1035901;
inline constexpr Int32 kIprIconDebugOn = 1037093;
inline constexpr Int32 kIprIconDebugOff = 1037094;
inline constexpr Int32 kIprIconSnapshot = 1037099;
inline constexpr Int32 kIprIconSnapshotRegion = 1052992;
// Three icons for one button. The locked id is the highest although it stands in the middle, so
// choose by name and not by offset.
inline constexpr Int32 kIprIconIsolateOn = 1052955;
inline constexpr Int32 kIprIconIsolateLocked = 1052957;
inline constexpr Int32 kIprIconIsolateOff = 1052956;
inline constexpr Int32 kIprIconFilterOn = 1040483;
inline constexpr Int32 kIprIconFilterOff = 1040484;
inline constexpr Int32 kIprIconReloadTextures = 1040664;
inline constexpr Int32 kIprIconAutoTxOn = 1054693;
inline constexpr Int32 kIprIconAutoTxOff = 1054694;
// Off comes before on here, the reverse of the other toolbar pairs, where the off id is the on id
// plus 1.
inline constexpr Int32 kIprIconImagersOff = 1059498;
inline constexpr Int32 kIprIconImagersOn = 1059499;
inline constexpr Int32 kIprIconCopy = 1061336;
inline constexpr Int32 kIprIconTestRenderOn = 1061349;
inline constexpr Int32 kIprIconTestRenderOff = 1061350;

// Sidebar tab icons and their quarter-turned copies.
inline constexpr Int32 kIprIconPostTab = 1061429;
inline constexpr Int32 kIprIconPostTabOn = 1061430;
inline constexpr Int32 kIprIconDisplayTab = 1061431;
inline constexpr Int32 kIprIconDisplayTabOn = 1061432;
inline constexpr Int32 kIprIconPixelInfoTab = 1061433;
inline constexpr Int32 kIprIconPixelInfoTabOn = 1061434;
// The turned ids have no image files of their own: RegisterTabIconPair rotates the upright image.
inline constexpr Int32 kIprIconPostTabTurned = 1055674;
inline constexpr Int32 kIprIconPostTabOnTurned = 1055675;
// The on id lies 2 above the plain one here (1053043 and 1053045), with a pixel info id between
// them; the post tab's two are neighbours.
inline constexpr Int32 kIprIconDisplayTabTurned = 1053043;
inline constexpr Int32 kIprIconDisplayTabOnTurned = 1053045;
inline constexpr Int32 kIprIconPixelInfoTabTurned = 1053044;
inline constexpr Int32 kIprIconPixelInfoTabOnTurned = 1053046;
