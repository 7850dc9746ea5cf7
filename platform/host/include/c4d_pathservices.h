// Host services around file paths: the host's texture search and texture paths, its
// render-path tokens, the resolution of asset URLs, and the network-render service of a
// render client with its job folder.
#pragma once
#pragma GCC visibility push(default)
#include <vector>

#include "c4d_string.h"
#include "c4d_types.h"
#include "maxon/result.h"
#include "maxon/url.h"

class BaseContainer;
class BaseDocument;
class BaseTake;
class RenderData;

// ---------------------------------------------------------------------------------------
// Render-path tokens
// ---------------------------------------------------------------------------------------

// What the host expands its render-path tokens with. Callers fill the document part; the
// pass members belong to the host's own multi-pass naming and stay at their defaults.
struct RenderPathContext {
  BaseDocument* document = nullptr;
  RenderData* renderData = nullptr;
  const BaseContainer* renderSettings = nullptr;
  BaseTake* take = nullptr;
  Int32 frame = -1;
  String passName;
  String passTypeName;
  Int32 passType = -1;
  Int32 lightNumber = -1;
};

// The file name with the host's tokens replaced: "$prj" (document name without its
// suffix), "$rs" (render data name), "$take" (take name), "$frame" (frame, four digits
// at least) and "$pass".
// A token whose value is missing from the context stays as written, as do all unknown
// '$' texts.
Filename ConvertRenderPathTokens(const Filename& name, const RenderPathContext& context);

// ---------------------------------------------------------------------------------------
// Network rendering
// ---------------------------------------------------------------------------------------

// The render service of a network-render client: it receives the job's files.
class NetRenderService;
// The client's current render service, or null when this process has none.
NetRenderService* GetNetRenderService();
// Folder of the service's current render job on this machine (empty without a job).
Filename GetNetRenderJobFolder(const NetRenderService* service);

// ---------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------

// One of the host's texture paths (preferences).
struct TexturePathEntry {
  Filename path;
  Bool enabled = true;
};
std::vector<TexturePathEntry> GetGlobalTexturePaths();
void SetGlobalTexturePaths(const std::vector<TexturePathEntry>& paths);

// Looks for a texture the way the host does and puts the file found into result (left
// empty when there is none). The places, in order: the name itself when it is absolute;
// the document folder; its "tex" folder; the suggested folder; each enabled texture path;
// with a service, the job folder. In each place a relative name is tried as written, then
// its file part alone; an absolute name only by its file part.
Bool GenerateTexturePath(const Filename& documentFolder, const Filename& name, const Filename& suggestedFolder,
                         Filename* result, NetRenderService* service = nullptr);

// ---------------------------------------------------------------------------------------
// Asset URLs
// ---------------------------------------------------------------------------------------

// Flag of ResolveUrl: resolve to a location on the local file system.
constexpr Int32 URLRESOLVE_LOCAL = 256;
// Resolve mode of ResolveUrl: resolve to the local file the URL stands for.
constexpr Int32 URLRESOLVE_LOCALFILE = 17;
// The local file-system path an asset URL ("asset:", "assetdb:", "ramdisk:") stands for,
// when flags hold URLRESOLVE_LOCAL or are the mode URLRESOLVE_LOCALFILE; a file URL is its
// own path. An error for a URL the host does not know and for other flags.
maxon::Result<maxon::String> ResolveUrl(const maxon::Url& url, Int32 flags);
#pragma GCC visibility pop
