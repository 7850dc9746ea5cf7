// maxon::String (shared, nullable), maxon::Id and maxon::Url.
#include <atomic>

#include "host_testing_app.h"
#include "maxon/id.h"
#include "maxon/string.h"
#include "maxon/url.h"

namespace maxon {

namespace {
// Lets GetUtf8 return a reference even for a string without a representation.
const std::string kEmpty;
}

String::String(const char* utf8) : String(std::string_view(utf8 ? utf8 : "")) {}

String::String(std::string_view utf8) : _rep(new Rep) { _rep->text.assign(utf8.data(), utf8.size()); }

String::String(const String& other) : _rep(other._rep) {
  if (_rep) ++_rep->refs;
}

String& String::operator=(const String& other) {
  if (this != &other) {
    // The copy takes its reference before the old text is let go; after the swap the copy's
    // destructor releases the old one.
    String copy(other);
    std::swap(_rep, copy._rep);
  }
  return *this;
}

String& String::operator=(String&& other) noexcept {
  // The old text passes to the other string and is released when that one is destroyed or assigned
  // again.
  std::swap(_rep, other._rep);
  return *this;
}

String::~String() {
  if (_rep && --_rep->refs == 0) delete _rep;
}

Int String::GetLength() const {
  Int n = 0;
  // Counts code points by skipping UTF-8 continuation bytes (binary 10xxxxxx): "é" is the two
  // bytes C3 A9 and counts as one.
  for (unsigned char c : GetUtf8())
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

const std::string& String::GetUtf8() const { return _rep ? _rep->text : kEmpty; }

String& String::operator+=(const String& other) {
  // Copy on write: the appended text must not show through other handles.
  String joined(GetUtf8() + other.GetUtf8());
  std::swap(_rep, joined._rep);
  return *this;
}

// Each byte is xored in before the multiplication, so the order of the bytes matters; the unsigned
// product wraps round by design. Empty text gets the hash 0 instead of the start value.
Id::Id(const String& text) : _text(text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text.GetUtf8()) h = (h ^ c) * 1099511628211ull;
  _hash = text.IsEmpty() ? 0 : h;
}

namespace {
std::atomic<bool> idTextAllocationFails{false};
}  // namespace

// The simulated failure returns before the assignment, so the id keeps its old value; empty text
// succeeds even while failures are switched on.
Result<void> Id::Init(const String& text) {
  if (idTextAllocationFails.load() && !text.IsEmpty()) return Error(String("out of memory"));
  *this = Id(text);
  return OK;
}

Url::Url(const String& text) {
  const std::string& t = text.GetUtf8();
  const size_t sep = t.find("://");
  if (sep != std::string::npos && sep > 0) {
    _scheme = Id(String(t.substr(0, sep)));
    _path = String(t.substr(sep + 3));
  } else {
    _path = text;
  }
}

String Url::GetUrl() const { return _scheme.ToString() + String("://") + _path; }

Result<String> Url::GetSystemPath() const {
  if (!(_scheme == URLSCHEME_FILESYSTEM)) return Error(String("url has no local path: ") + GetUrl());
  return _path;
}

String Url::GetName() const {
  const std::string& p = _path.GetUtf8();
  const size_t sep = p.find_last_of('/');
  return sep == std::string::npos ? _path : String(p.substr(sep + 1));
}

// Keeps the scheme and the root slash: the path "/a" gives "/", and a path without a slash gives
// an empty one.
Url Url::GetDirectory() const {
  const std::string& p = _path.GetUtf8();
  const size_t sep = p.find_last_of('/');
  return Url(_scheme, sep == std::string::npos ? String("") : String(p.substr(0, sep == 0 ? 1 : sep)));
}

// An empty path gets no slash in front of the name, so a relative name does not become absolute.
Url Url::Append(const String& name) const {
  std::string p = _path.GetUtf8();
  if (!p.empty() && p.back() != '/') p += '/';
  return Url(_scheme, String(p + name.GetUtf8()));
}

}  // namespace maxon

namespace hosttest {

void FailIdTextAllocations(bool fail) { maxon::idTextAllocationFails.store(fail); }

}  // namespace hosttest
