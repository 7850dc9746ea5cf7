// Layer selection texts of imagers, typed by users or loaded with presets: the input's
// first NUL-separated piece is the selection text, the others are AOV names; every term of
// the text is matched against every name through the host's parser.
#include <cstdint>
#include <string>
#include <vector>

#include "c4d_regexparser.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/text/StringUtils.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> pieces = fuzz::SplitAtNul(data, size);
  if (pieces.empty()) return 0;
  std::vector<std::string> terms;
  SplitByChar(pieces[0].c_str(), ' ', terms);
  RegularExprParser* parser = RegularExprParser::Alloc();
  for (std::size_t i = 1; i < pieces.size() && i < 16; ++i)
    for (const std::string& term : terms) (void)MatchSelectionTerm(parser, term, pieces[i]);
  Int32 pos = 0, length = 0;
  // Searching anywhere tries every start: keep it to short texts.
  if (pieces[0].size() <= 256 && pieces.back().size() <= 256 && parser->Init(String(pieces[0])))
    (void)parser->FindFirst(String(pieces.back()), 0, false, pos, length);
  RegularExprParser::Free(parser);
  return 0;
}
