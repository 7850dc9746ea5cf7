// Renderer node names: safe characters and the short and leaf parts of node paths.
#pragma once
#include <cstddef>
#include <string>

// Writes a node name of letters, digits, '/', '|', '-' and '_' only: '#' dropped, every
// other byte '_'. At most destinationSize - 1 bytes and the terminating zero are written: a
// longer name is cut; a size of 0 or a null destination writes nothing.
void SanitizeNodeName(const char* source, char* destination, std::size_t destinationSize);
std::string SanitizeNodeName(const std::string& source);
// '/scene/mat1|shader' gives 'mat1'; '/a/b' gives 'b'; 'a|b' stays.
std::string GetNodeShortName(const char* path);
// The text after the last '|', else after the last '/', else the whole text.
std::string GetNodeLeafName(const char* path);
// The user-data channel of a vertex map: "vmap_" and the map's name (cut to 127 bytes, made
// node-safe), at most 255 bytes, in lower case. The geometry writes the channel under this
// name and vertex-map shaders read it: "Weight.Map 1" is vmap_weight_map_1 on both sides.
std::string VertexMapChannelName(const std::string& mapName);
