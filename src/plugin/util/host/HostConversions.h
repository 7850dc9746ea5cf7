// Conversions between the host's text types and the plug-in's UTF-8 byte strings, number
// parsing through the host's string parser, and the tests that tell asset and preset
// addresses from file paths.
#pragma once

#include <cstdint>
#include <string>

#include "c4d.h"
#include "maxon/cstring.h"
#include "maxon/url.h"

// ---- Texts ----------------------------------------------------------------------------

// The UTF-8 bytes up to the first zero byte; empty for a null or empty string.
std::string StringToStdString(const String& text);
// Every UTF-8 byte, zero bytes included.
std::string StringToUtf8(const String& text);
// The bytes of the host's 8-bit string, zero bytes included; empty for a null or empty one.
std::string HostCStringToStdString(const maxon::CString& text);
String StdStringToString(const std::string& text);
Filename StdStringToFilename(const std::string& text);
// Drops a leading "./" or ".\" when the rest is absolute or starts with '$' or '['.
std::string StripRelativePrefix(const char* path);

// This machine's network-render identifier as lower-case hexadecimal ("%02x" per byte);
// empty without the network-rendering library, its local service or an identifier.
std::string GetNetClientIdHex();

// ---- Numbers --------------------------------------------------------------------------
// True on success. A null or empty text gives false and 0; a text the host's parser
// refuses gives false and whatever the parser returned.

bool ParseStringInt(const String& text, int32_t& value);
bool ParseStringUInt(const String& text, uint32_t& value);
bool ParseStringInt64(const String& text, int64_t& value);
bool ParseStringUInt64(const String& text, uint64_t& value);
bool ParseStringFloat(const String& text, double& value);
bool ParseStringFloat32(const String& text, float& value);
bool ParseCStringInt(const char* text, int32_t& value);
bool ParseCStringUInt(const char* text, uint32_t& value);
bool ParseCStringInt64(const char* text, int64_t& value);
bool ParseCStringUInt64(const char* text, uint64_t& value);
bool ParseCStringFloat(const char* text, double& value);
bool ParseCStringFloat32(const char* text, float& value);
bool ParseStdStringUInt(const std::string& text, uint32_t& value);

// ---- Addresses ------------------------------------------------------------------------

// Starts with "preset://" (ASCII case ignored).
bool IsPresetUrl(const std::string& text);
// Starts with "asset://", "assetdb://" or "ramdisk://" (ASCII case ignored).
bool IsAssetUrl(const std::string& text);
bool IsPresetFilename(const Filename& file);
bool IsAssetFilename(const Filename& file);
// The URL's scheme is "asset", "assetdb" or "ramdisk".
bool IsAssetSchemeUrl(const maxon::Url& url);
// Asset URLs keep their complete text; others give their local path (empty on an error).
Filename UrlToFilename(const maxon::Url& url);
std::string UrlToStdString(const maxon::Url& url);
