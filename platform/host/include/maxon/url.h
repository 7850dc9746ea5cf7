// maxon::Url: a scheme plus a path ("file:///tmp/a.png", "asset:///file_1a2b", "ramdisk://x/y").
// A plain path without "scheme://" is a file URL.
#pragma once
#pragma GCC visibility push(default)
#include "maxon/id.h"
#include "maxon/result.h"
#include "maxon/string.h"

namespace maxon {

// Scheme identifiers.
inline const Id URLSCHEME_FILESYSTEM("file");
inline const Id URLSCHEME_ASSET("asset");
inline const Id URLSCHEME_ASSETDB("assetdb");
inline const Id URLSCHEME_RAMDISK("ramdisk");

// How Url::Normalize normalises: SCHEME_BASED hands the URL to the handler of its scheme,
// which gives the URL that the resource is found under.
enum class NORMALIZEFLAGS : int { NONE = 0, SCHEME_BASED = 256 };

class Url {
public:
  Url() = default;
  explicit Url(const String& text);
  Url(const Id& scheme, const String& path) : _scheme(scheme), _path(path) {}

  bool IsEmpty() const { return _path.IsEmpty(); }
  bool IsPopulated() const { return !IsEmpty(); }
  const Id& GetScheme() const { return _scheme; }
  const String& GetPath() const { return _path; }
  // The complete text, "scheme://path".
  String GetUrl() const;
  // The local file-system path; an error for any scheme but "file".
  Result<String> GetSystemPath() const;
  // The last path component.
  String GetName() const;
  // The URL of the containing folder.
  Url GetDirectory() const;
  // This URL with one more path component.
  Url Append(const String& name) const;
  // The URL normalised. Without SCHEME_BASED: "." and ".." components and doubled slashes
  // are taken out of the path. With it, the handler of the scheme answers: "file" as above,
  // "ramdisk" unchanged, "asset" (an asset) the file URL of its document, "assetdb" (a file
  // of an asset: "assetdb:///<asset id>/<file>") the file URL of that file beside the
  // asset in its database, whether or not the file exists. An error for an empty URL, an
  // asset no active database holds and a scheme without a handler.
  Result<Url> Normalize(NORMALIZEFLAGS flags) const;

  friend bool operator==(const Url& a, const Url& b) { return a._scheme == b._scheme && a._path == b._path; }

private:
  Id _scheme = URLSCHEME_FILESYSTEM;
  String _path;
};

}  // namespace maxon
#pragma GCC visibility pop
