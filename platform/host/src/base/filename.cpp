// Filename: a path whose parts '/' or a backslash separate; its last part may carry a suffix.
#include <algorithm>
#include <string>
#include "c4d_string.h"

namespace {
size_t LastSeparator(const std::string& p) {
  // npos is the largest size_t, so the larger of the two positions is right only when both
  // separators occur; a missing one has to be sorted out first.
  const size_t slash = p.find_last_of('/');
  const size_t back = p.find_last_of('\\');
  if (slash == std::string::npos) return back;
  if (back == std::string::npos) return slash;
  return std::max(slash, back);
}
// Position of the suffix dot in the last component, or npos.
size_t SuffixDot(const std::string& p) {
  // The dot counts only inside the last part and not as its first character. In "a.b/c" the dot at
  // 1 lies before the part's start at 4, and in "dir/.rc" it is the start itself, so neither path
  // has a suffix.
  const size_t sep = LastSeparator(p);
  const size_t start = sep == std::string::npos ? 0 : sep + 1;
  const size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || dot < start || dot == start) return std::string::npos;
  return dot;
}
}  // namespace

Filename Filename::GetDirectory() const {
  const std::string& p = _path.GetUtf8();
  const size_t sep = LastSeparator(p);
  if (sep == std::string::npos) return Filename();
  // A separator at position 0 is the root and stays: "/a" gives "/", where cutting before the
  // separator would give an empty name.
  if (sep == 0) return Filename(String(p.substr(0, 1)));
  return Filename(String(p.substr(0, sep)));
}

Filename Filename::GetFile() const {
  const std::string& p = _path.GetUtf8();
  const size_t sep = LastSeparator(p);
  return Filename(String(sep == std::string::npos ? p : p.substr(sep + 1)));
}

String Filename::GetSuffix() const {
  const std::string& p = _path.GetUtf8();
  const size_t dot = SuffixDot(p);
  return dot == std::string::npos ? String() : String(p.substr(dot + 1));
}

Bool Filename::CheckSuffix(const String& suffix) const { return GetSuffix().LexCompare(suffix) == 0; }

// Replaces the suffix or adds one, so "a/b.txt" with "png" becomes "a/b.png"; an empty suffix only
// takes the old one off, dot included. An empty path stays empty instead of turning into a bare
// ".png".
void Filename::SetSuffix(const String& suffix) {
  std::string p = _path.GetUtf8();
  if (p.empty()) return;
  const size_t dot = SuffixDot(p);
  if (dot != std::string::npos) p.erase(dot);
  if (suffix.IsPopulated()) p += "." + suffix.GetUtf8();
  _path = String(p);
}

Filename Filename::operator+(const Filename& name) const {
  if (IsEmpty()) return name;
  if (name.IsEmpty()) return *this;
  // Exactly one separator ends up at the joint: leading ones of the second name go, and '/' is
  // added only when the first name does not end in one. "dir/" and "/x" give "dir/x".
  std::string a = _path.GetUtf8();
  std::string b = name._path.GetUtf8();
  while (!b.empty() && (b.front() == '/' || b.front() == '\\')) b.erase(b.begin());
  if (a.back() != '/' && a.back() != '\\') a += '/';
  return Filename(String(a + b));
}
