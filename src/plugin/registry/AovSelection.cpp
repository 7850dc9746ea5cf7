// Layer selections of imagers: the selection text, its terms, and the AOV layers that the
// denoisers and the light mixer write.
//
// Both matchers cut a text the same way: at single spaces, and a piece "or" between terms
// is an ordinary term. So "beauty_* diffuse" selects the same AOVs for the interactive
// window (one name at a time) as for the final render's layer list.
#include <memory>
#include <string_view>

#include "c4d_basedocument.h"
#include "c4d_regexparser.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

struct ParserDeleter {
  void operator()(RegularExprParser* parser) const { RegularExprParser::Free(parser); }
};
using ParserPtr = std::unique_ptr<RegularExprParser, ParserDeleter>;

// The selection of every layer.
constexpr char kEveryLayer[] = "*";

// Imagers that write AOVs of their own when a switch is on.
struct SuffixDenoiser {
  Int32 entry;
  Int32 useSuffix;
  Int32 suffix;
};
constexpr SuffixDenoiser kDenoisers[] = {
    {EntryIds::kImagerDenoiserOptix, ParamIds::kImagerDenoiserOptixUseSuffix, ParamIds::kImagerDenoiserOptixOutputSuffix},
    {EntryIds::kImagerDenoiserOidn, ParamIds::kImagerDenoiserOidnUseSuffix, ParamIds::kImagerDenoiserOidnOutputSuffix},
    {EntryIds::kImagerDenoiserVexel, ParamIds::kImagerDenoiserVexelUseSuffix, ParamIds::kImagerDenoiserVexelOutputSuffix},
};

// The suffix a denoiser with its switch on appends; false for any other imager.
bool DenoiserSuffix(const BaseContainer* settings, std::string& suffix) {
  const Int32 type = settings->GetInt32(IMAGER_TYPE);
  for (const SuffixDenoiser& row : kDenoisers) {
    if (type != row.entry) continue;
    if (!settings->GetBool(row.useSuffix, false)) return false;
    suffix = StringToStdString(settings->GetString(row.suffix));
    return true;
  }
  return false;
}

// The light mixer's output name when its switch is on.
bool LightMixerOutput(const BaseContainer* settings, String& name) {
  if (settings->GetInt32(IMAGER_TYPE) != EntryIds::kImagerLightMixer) return false;
  if (!settings->GetBool(ParamIds::kImagerLightMixerUseOutputName, false)) return false;
  name = settings->GetString(ParamIds::kImagerLightMixerOutputName);
  return true;
}

std::vector<std::string> SelectionTerms(const std::string& text) {
  std::vector<std::string> pieces;
  SplitByChar(text.c_str(), ' ', pieces);
  return pieces;
}

// True when some term of the text accepts the name; malformed terms are reported.
bool AnyTermMatches(RegularExprParser* parser, const std::vector<std::string>& terms, const std::string& name,
                    BaseList2D* imager) {
  for (const std::string& term : terms) {
    if (term.empty()) continue;
    const Int32 result = MatchSelectionTerm(parser, term, name);
    if (result == SELECTION_TERM_MATCH) return true;
    if (result == SELECTION_TERM_MALFORMED)
      LogWarning("Failed to parse AOV selection expression of imager '%s': %s",
                 StringToStdString(imager->GetName()).c_str(), term.c_str());
  }
  return false;
}

}  // namespace

Int32 MatchSelectionTerm(RegularExprParser* parser, const std::string& term, const std::string& name) {
  if (term.empty() || !parser) return SELECTION_TERM_NO_MATCH;
  std::string pattern;
  const bool regular = term.size() >= 3 && (term[0] == 'r' || term[0] == 'R') && term[1] == '\'' && term.back() == '\'';
  if (regular) {
    pattern = term.substr(2, term.size() - 3);
    for (char& c : pattern)
      if (c == '.') c = REGEXPARSER_ANY_CHARACTER;
  } else if (term.size() == 2 && (term[0] == 'r' || term[0] == 'R') && term[1] == '\'') {
    pattern.clear();  // "r'" itself: its closing quote is its opening one
  } else {
    for (char c : term) {
      if (c == '*') pattern += REGEXPARSER_ANY_CHARACTER;
      pattern += c;
    }
  }
  if (!parser->Init(String(pattern))) return SELECTION_TERM_MALFORMED;
  Int32 pos = 0;
  Int32 length = 0;
  return parser->FindFirst(String(name), REGEXPARSER_SEARCH_WHOLE, true, pos, length) ? SELECTION_TERM_MATCH
                                                                                       : SELECTION_TERM_NO_MATCH;
}

String C4DOxImagers::GetLayerSelection(BaseList2D* imager) {
  const BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return String();
  const Int32 mode = settings->GetInt32(IMAGER_LAYER_SELECTION);
  String text = mode == IMAGER_LAYER_SELECTION_BEAUTY   ? String(AovNames::kBeauty)
                : mode == IMAGER_LAYER_SELECTION_CUSTOM ? settings->GetString(IMAGER_LAYER_CUSTOM)
                                                        : String(kEveryLayer);
  const std::string utf8 = StringToStdString(text);
  constexpr std::string_view kBeautyObject = AovNames::kBeautyObject;
  if (utf8.find(kBeautyObject) == std::string::npos) return text;
  std::vector<std::string> pieces;
  SplitByChar(utf8.c_str(), ' ', pieces);
  for (std::string& piece : pieces)
    if (piece.compare(0, kBeautyObject.size(), kBeautyObject) == 0) piece.replace(0, kBeautyObject.size(), AovNames::kBeauty);
  return StdStringToString(JoinStrings(pieces, ' '));
}

bool C4DOxImagers::ImagerSelectsAov(BaseList2D* imager, const String& aovName) {
  if (aovName.IsEmpty() || !GetImagerSettings(imager)) return false;
  const std::string text = StringToStdString(GetLayerSelection(imager));
  if (text.empty()) return false;
  if (text == kEveryLayer) return true;
  // Terms are cut at single spaces, as the renderer reads "layer_selection" and as
  // FilterAovData cuts them: cut at " or " alone, "RGBA diffuse" would select neither AOV
  // here while the renderer applies the imager to both ("or" stays a term that matches only
  // an AOV of that name).
  ParserPtr parser(RegularExprParser::Alloc());
  return AnyTermMatches(parser.get(), SelectionTerms(text), StringToStdString(aovName), imager);
}

bool C4DOxImagers::ImagerAffectsAov(BaseList2D* imager, const String& aovName) {
  if (aovName.IsEmpty()) return false;
  const BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return false;
  std::string suffix;
  if (DenoiserSuffix(settings, suffix)) {
    // A suffixing denoiser leaves what it selects as it is and writes the suffixed AOVs.
    const std::string name = StringToStdString(aovName);
    if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      return false;
    return ImagerSelectsAov(imager, StdStringToString(name.substr(0, name.size() - suffix.size())));
  }
  String mixerName;
  if (LightMixerOutput(settings, mixerName)) return aovName == mixerName;
  return ImagerSelectsAov(imager, aovName);
}

void C4DOxImagers::CollectAovImagers(BaseDocument* doc, BaseObject* driver, const String& aovName,
                                     std::vector<BaseVideoPost*>& out) {
  CollectImagersWhere(doc, [&](BaseVideoPost* videoPost) {
    return ImagerAppliesToDriver(videoPost, driver) && ImagerAffectsAov(videoPost, aovName);
  }, out);
}

void C4DOxImagers::CollectSelectingImagers(BaseDocument* doc, const String& aovName,
                                           std::vector<BaseVideoPost*>& out) {
  CollectImagersWhere(doc, [&](BaseVideoPost* videoPost) {
    return GetImagerSettings(videoPost) && ImagerSelectsAov(videoPost, aovName);
  }, out);
}

std::vector<OstrelAovData> C4DOxImagers::FilterAovData(BaseList2D* imager, const std::vector<OstrelAovData>& layers) {
  if (!GetImagerSettings(imager)) return {};
  const std::string text = StringToStdString(GetLayerSelection(imager));
  if (text.empty()) return {};
  if (text == kEveryLayer) return layers;
  ParserPtr parser(RegularExprParser::Alloc());
  const std::vector<std::string> terms = SelectionTerms(text);
  std::vector<OstrelAovData> selected;
  for (const OstrelAovData& layer : layers)
    if (AnyTermMatches(parser.get(), terms, layer.aovName, imager)) selected.push_back(layer);
  return selected;
}

std::vector<OstrelAovData> C4DOxImagers::CollectImagerAovData(BaseDocument* doc, BaseObject* driver,
                                                              const std::vector<OstrelAovData>& layers,
                                                              bool denoisersOnly) {
  if (!doc || layers.empty()) return {};
  std::vector<BaseVideoPost*> chain;
  CollectImagerChain(doc, chain, true, driver, IMAGER_SCOPE_ANY, true);
  std::vector<OstrelAovData> working = layers;
  std::vector<OstrelAovData> written;
  for (BaseVideoPost* imager : chain) {
    const BaseContainer* settings = GetImagerSettings(imager);
    std::string suffix;
    String mixerName;
    if (DenoiserSuffix(settings, suffix)) {
      const std::vector<OstrelAovData> selected = FilterAovData(imager, working);
      if (selected.empty()) continue;
      const std::vector<OstrelAovData> before = working;
      for (const OstrelAovData& source : before) {
        const bool isSelected = std::any_of(selected.begin(), selected.end(),
                                            [&](const OstrelAovData& s) { return s.id == source.id; });
        if (!isSelected) continue;
        OstrelAovData layer;
        layer.object = source.object;
        layer.aovName = source.aovName + suffix;
        layer.layerName = source.layerName + suffix;
        layer.id = ParamIdHash(layer.aovName);
        layer.type = source.type;
        layer.fromImager = true;
        layer.children.push_back(source);
        written.push_back(layer);
        working.push_back(layer);
      }
    } else if (!denoisersOnly && LightMixerOutput(settings, mixerName)) {
      const std::string name = StringToStdString(mixerName);
      OstrelAovData layer;
      layer.aovName = name;
      layer.layerName = name;
      layer.id = ParamIdHash(name);
      layer.type = OX_TYPE_RGBA;
      layer.fromImager = true;
      OstrelAovData beauty;
      beauty.aovName = AovNames::kBeauty;
      beauty.layerName = AovNames::kBeauty;
      beauty.id = AovIds::kBeauty;
      beauty.type = OX_TYPE_RGBA;
      layer.children.push_back(beauty);
      written.push_back(layer);
      working.push_back(layer);
    }
  }
  return written;
}
