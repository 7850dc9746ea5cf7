// Byte-string helpers without host or renderer types: case and names, prefix and suffix
// tests, joining, splitting and replacing, trimming, environment expansion, numbers,
// frame lists, durations and dates.
//
// Texts are UTF-8 byte strings. Letter-case rules touch only the ASCII letters, except
// ToUpperStdString / ToLowerStdString which use the current locale's toupper/tolower.
// A null or empty input gives the empty, false or zero result; nothing here logs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// ---- Case and names -------------------------------------------------------------------

// Every '_' becomes a space; with allWords, each lower-case letter at the start or after
// a space becomes upper case, otherwise only a lower-case first character. In place.
void CapitalizeWordsCString(char* text, bool allWords);
// The first lower-case letter of each word (starting at the beginning and after '_' or
// ' ') becomes upper case; '_' stays ("_2d" gives "_2D"). In place.
void CapitalizeWords(std::string& text);
// The source without '_' and ' ', each word's first letter in upper case
// ("my_2nd name" gives "My2NdName").
std::string ToCamelCase(const char* source);
// Drops '[', ']', '(', ')' and newlines, keeps ASCII letters, digits and '_', and turns
// every other byte into '_'. In place; the text can only shrink.
void SanitizeIdentifierCString(char* text);
void ToUpperCString(char* text);
void ToLowerCString(char* text);
void ToUpperStdString(std::string& text);
void ToLowerStdString(std::string& text);

// ---- Tests and comparisons ------------------------------------------------------------

bool IsNonEmptyCString(const char* text);
// A null or empty text equals only a null or empty text.
bool CStringEquals(const char* a, const char* b);
// Without caseSensitive both texts are folded to lower case before comparing.
bool StartsWith(const char* text, const char* prefix, bool caseSensitive = false);
// Without caseSensitive only the tested text is folded, so pass lower-case suffixes.
bool EndsWith(const char* text, const char* suffix, bool caseSensitive = false);
bool IsDigitChar(char c);
bool IsUpperAlpha(char c);
// Both coordinates of the second point lie within the inclusive tolerance of the first.
bool IsWithinTolerance2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tolerance);

// ---- Building, replacing and splitting ------------------------------------------------

// A separator goes before a string only when the text built so far is not empty.
std::string JoinStrings(const std::vector<std::string>& strings, char separator);
std::string JoinStringsWith(const std::vector<std::string>& strings, const std::string& separator);
// Replaces every occurrence left to right; inserted text is not scanned again.
std::string ReplaceAll(const char* text, const char* search, const char* replacement);
std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
// Every "$<token>" replaced by the value ('$' is put before a token that lacks it); the text
// unchanged when it or the token is empty.
std::string ReplaceToken(const std::string& text, const std::string& token, const std::string& value);
// Copies source into destination (at most destinationSize - 1 bytes plus the terminator),
// writing oldChar as newChar. A null source gives an empty destination.
void ReplaceCharCopy(const char* source, char* destination, std::size_t destinationSize, char oldChar,
                     char newChar);
// Appends the pieces between separators; a trailing empty piece is left out.
void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);
// Every delimiter byte ends a piece (empty pieces included); a trailing empty piece is left out.
void SplitByDelimiters(const char* text, const char* delimiters, std::vector<std::string>& pieces);
void SplitByChar(const char* text, char delimiter, std::vector<std::string>& pieces);
// Space-separated words; double quotes group words and a quoted "" is one empty word.
void SplitQuoted(const char* text, std::vector<std::string>& words);
// The delimited list with item appended unless already present.
std::string AppendUniqueToList(const char* list, char delimiter, const char* item);

// The text cut to at most maxBytes bytes without splitting a UTF-8 character.
std::string TruncateUtf8(const std::string& text, size_t maxBytes);

// ---- Trimming, escapes and expansion --------------------------------------------------

// White space is exactly " \n\r\t". All three work in place.
void TrimLeft(std::string& text);
void TrimRight(std::string& text);
void Trim(std::string& text);
// Each backslash followed by a character becomes that character; a final backslash stays.
std::string UnescapeBackslashes(const std::string& text);
// Expands $NAME and ${NAME} from the environment; "$$" gives "$"; unset variables are
// written back as "$NAME" (an unclosed "${NAME" runs to the end of the text).
std::string ExpandDollarVariablesToString(const char* source);
// The same into a caller's buffer, cut to destinationSize - 1 bytes.
void ExpandDollarVariablesCString(const char* source, char* destination, std::size_t destinationSize);

// ---- Numbers, times and dates ---------------------------------------------------------

// An optional leading '-' then digits only. False for null, empty, any other character
// or a value outside the 32-bit range; "-" alone gives true and 0.
bool ParseIntStrict(const char* text, int32_t& value);
// Inserts the frames of a ';'-separated list of numbers and ascending "a-b" ranges.
void ParseFrameList(const char* text, std::set<int32_t>& frames);
// Ranges longer than this are refused by ParseFrameList.
inline constexpr int64_t kMaxFrameRangeLength = 1000000;
// ParseFrameList adds no frame that would make the set larger than this.
inline constexpr int64_t kMaxFrameListSize = 1000000;
// "MM:SS" or "HH:MM:SS", optionally with ",mmm".
std::string FormatDuration(bool hours, bool milliseconds, double durationMs);
// Day number of the first date minus that of the second.
int32_t DaysBetween(int32_t year1, int32_t month1, int32_t day1, int32_t year2, int32_t month2, int32_t day2);
// part = length / 2.618, rest = length - part.
void GoldenSplit(int32_t length, int32_t& part, int32_t& rest);
void GoldenSplitFloat(float length, float& part, float& rest);
void SwapInt32(int32_t& a, int32_t& b);
void SwapUInt32(uint32_t& a, uint32_t& b);
void SwapDouble(double& a, double& b);
