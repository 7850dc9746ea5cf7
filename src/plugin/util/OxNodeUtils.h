// Operations on renderer universes, nodes and render sessions that several subsystems
// share: blocking renders, scene files, shader-graph walks, texture and OSL jobs for core
// threads, node names and status texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "ox/ox.h"

// Render result codes.
inline constexpr int kRenderSuccess = 0;
inline constexpr int kRenderInterrupted = 6;
inline constexpr int kRenderError = 9;

// Renders the session once and waits for its end. Mode 0 reports an interruption as 6,
// mode 1 as success; a failed render gives 9, a render that cannot begin the core's code.
int RenderAndWait(OtRenderSession* session, int mode);

// Writes the universe to an OSC file (".osc" appended unless the name ends in ".osc" or
// ".osc.gz"); 0 on success or for an empty path, -1 when the core fails.
int WriteSceneFile(const OtUniverse* universe, const char* path, int mask, bool openProcedurals, bool binary);
// Loads an OSC file into the universe; 0 on success or for an empty path, -1 on failure.
int LoadSceneFile(OtUniverse* universe, const char* path, int mask);
// Scene units stored in an OSC file's metadata; value is 1.0 unless one was read.
bool ReadSceneUnitsInMeters(const std::string& path, float& value, bool allowHostKey);
float GetMetersPerUnit(const OtUniverse* universe);
// A camera, a sphere and a point light on a 640 × 480 options node.
void BuildTestScene(OtUniverse* universe, OtArray* outputs);

using OxNodeSet = std::set<OtNode*>;
// Inserts every node linked directly into the node's parameters (whole, components and
// ramp array elements).
void CollectLinkedNodes(const OtNode* node, OxNodeSet& nodes);
// Inserts the node and everything upstream of it.
void CollectUpstreamNodes(OtNode* node, OxNodeSet& nodes);
// Upstream networks of every shader in the shape's "shader" array.
void CollectShapeShaderNodes(const OtNode* shape, OxNodeSet& nodes);
// True for a "polymesh" or a chain of "ginstance" nodes ending at one.
bool ResolvesToPolymesh(const OtNode* node);
double PolymeshSurfaceArea(const OtNode* polymesh);
bool ArrayContainsPointer(const OtArray* array, const void* pointer);
// Sets an array parameter; with reset and an array, the parameter is cleared first.
void SetNodeArray(OtNode* node, OtString param, OtArray* array, bool reset);

// A texture query run on a core thread.
struct TextureQueryJob {
  int32_t mode = 0;  // 0 full query and load, 1 channel count only
  std::string path;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;
  uint32_t bitDepth = 0;
  uint32_t format = 0;
  std::unique_ptr<float[]> pixels;  // mode 0: width × height × channels floats
  int32_t failed = 0;
};
// Entry for OxThreadCreate with a TextureQueryJob; returns the job's failed flag.
unsigned TextureQueryThread(void* job);

// Setting an OSL node's code on a core thread.
struct OslCodeJob {
  OtNode* node = nullptr;
  std::string code;
};
// Entry for OxThreadCreate with an OslCodeJob; always 0.
unsigned OslCodeThreadProc(void* job);

// Writes a node name of letters, digits, '/', '|', '-' and '_' only: '#' dropped, every
// other byte '_'. At most destinationSize - 1 bytes and the terminating zero are written: a
// longer name is cut; a size of 0 or a null destination writes nothing.
void SanitizeNodeName(const char* source, char* destination, std::size_t destinationSize);
std::string SanitizeNodeName(const std::string& source);
// '/scene/mat1|shader' gives 'mat1'; '/a/b' gives 'b'; 'a|b' stays.
std::string GetNodeShortName(const char* path);
// The text after the last '|', else after the last '/', else the whole text.
std::string GetNodeLeafName(const char* path);
// Sample settings for status lines ("[3/2/2/2/2/2]", "[3-6 AA]", ...), at most 63 characters.
std::string FormatSampleSettings(int aa, int aaMax, int diffuse, int specular, int transmission, int subsurface,
                                 int volume, bool gpu);
