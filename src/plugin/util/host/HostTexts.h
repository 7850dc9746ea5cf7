// Host texts and file names: token replacement, file names from byte strings and asset
// URLs, and folder containment.
#pragma once
#include <map>
#include <string>

class Filename;
class String;

// Replaces every token (in key order) by its value.
String ReplaceTokensInString(const String& text, const std::map<std::string, std::string>& tokens);
Filename FilenameFromCString(const char* text);
// The local file of an asset URL (empty when the host cannot resolve it); any other text
// as a file name unchanged.
Filename AssetPathToFilename(const String& path);
bool IsSameOrInsideFolder(const Filename& folder, const Filename& path);
