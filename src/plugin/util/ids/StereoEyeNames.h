// The postfixes of a stereo camera's two eyes: the render core clones each driver per eye
// under them, the display driver tells the eyes' buckets apart by them and file names of the
// eyes' pictures carry them.
#pragma once

inline constexpr char kLeftEyePostfix[] = "left";
inline constexpr char kRightEyePostfix[] = "right";
