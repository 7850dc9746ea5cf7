// File names as users write them, resolved without a look-up on disk: the host's render-path
// tokens, environment variables ($NAME, ${NAME}, [NAME]), "./" prefixes, '#' frame patterns,
// "<udim>"/"<tile>" tokens, preset and asset URLs, and the stereo tokens of output paths.
#include <cstdint>
#include <memory>
#include <string>

#include "c4d.h"
#include "plugin/util/files/PathResolver.h"
#include "support/FuzzSupport.h"

namespace {

struct DocumentDeleter {
  void operator()(BaseDocument* document) const { BaseDocument::Free(document); }
};

// A saved document whose folder is the scratch folder, at frame 12.
BaseDocument* TheDocument() {
  static const std::unique_ptr<BaseDocument, DocumentDeleter> document([] {
    BaseDocument* doc = BaseDocument::Alloc();
    doc->SetDocumentPath(Filename(String(fuzz::Scratch().Path().string())));
    doc->SetDocumentName(Filename(String("shot_010.c4d")));
    doc->SetTime(BaseTime(12, doc->GetFps()));
    return doc;
  }());
  return document.get();
}

PathResolveOptions EveryTextStep() {
  PathResolveOptions options = PathResolveOptions::ExportFile();
  options.expandBracketVariables = true;
  options.insertFramePattern = true;
  options.substituteTiles = true;
  options.extension = "exr";
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PathResolveOptions everyTextStep = EveryTextStep();
  const std::string text(reinterpret_cast<const char*>(data), size);
  PathResolver resolver;
  resolver.Init(TheDocument(), false);
  resolver.Resolve(text, PathResolveOptions::ExportFile());
  resolver.Resolve(text, everyTextStep);
  resolver.MakeProjectRelativePath(text);
  ReplaceStereoTokens(text, true);
  ReplaceStereoTokens(text, false);
  fuzz::ClearHostConsole();
  return 0;
}
