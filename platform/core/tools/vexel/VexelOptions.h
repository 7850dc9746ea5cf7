// Command line of the stand-in denoiser tool "vexel":
//
//   vexel [-f N] [-pr N] [-sr N] [-v X] [-t N] [-ef N] [-l LAYER]... [-fe LAYER]... -i IN -o OUT
//
// -f 1 filters the input (0: copies it unfiltered); -pr patch radius (0 to 10, default 3);
// -sr search radius (1 to 30, default 9); -v filter strength relative to the noise
// (0 < X <= 100, default 0.5); -t threads (-1 all, else 1 to 256); -ef extra neighbour frames
// (0 to 16; read but not used: the tool filters the one frame); -l a layer of the input
// filtered like the beauty (its channels "LAYER.*"); -fe a feature layer that guides the
// filter (albedo, normals); -i the input EXR; -o the output EXR. Values are plain decimal
// numbers in the C locale.
#pragma once
#include <string>
#include <vector>

struct VexelOptions {
  int filter = 1;
  int patchRadius = 3;
  int searchRadius = 9;
  double strength = 0.5;
  int threads = -1;
  int extraFrames = 0;
  std::vector<std::string> layers;
  std::vector<std::string> features;
  std::string input;
  std::string output;
};

// Reads the arguments after the program name. False, with the reason in error, for an
// unknown option, a missing or malformed value, a value out of range, an empty layer name
// or a missing -i / -o.
bool ParseVexelOptions(const std::vector<std::string>& args, VexelOptions& options, std::string& error);
