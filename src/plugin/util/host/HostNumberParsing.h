// Numbers read from byte strings through the host's string parser.
#pragma once
#include <string>
#include "c4d_types.h"

// Number parsers: true when the whole text is a number in range; value 0 for an empty text.
bool ParseStdStringInt(const std::string& text, Int32& value);
bool ParseStdStringInt64(const std::string& text, Int64& value);
bool ParseStdStringUInt64(const std::string& text, UInt64& value);
bool ParseStdStringFloat(const std::string& text, Float& value);
bool ParseStdStringFloat32(const std::string& text, Float32& value);
