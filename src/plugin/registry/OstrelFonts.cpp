#include "plugin/registry/OstrelFonts.h"

#include "ox/ox.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// Calls fn(name) for every non-empty string of a core string array, in order.
template <class Fn>
void ForEachString(const OtArray* array, Fn&& fn) {
  if (!array) return;
  const uint32_t count = OxArrayGetNumElements(array);
  for (uint32_t i = 0; i < count; ++i) {
    const OtString name = OxArrayGetStr(array, i);
    if (name.c_str() && *name.c_str()) fn(name.c_str());
  }
}

}  // namespace

OstrelFonts* OstrelFonts::GetInstance(bool build) {
  static OstrelFonts instance;
  if (build) {
    std::lock_guard lock(instance._mutex);
    if (!instance._built) {
      instance.Build();
      instance._built = true;
    }
  }
  return &instance;
}

OstrelFonts::~OstrelFonts() { Clear(); }

void OstrelFonts::Build() {
  if (_fonts)
    _fonts->FlushAll();
  else
    _fonts = std::make_unique<BaseContainer>(-1);
  _fonts->SetString(kDefaultFont, String("default"));
  _fonts->InsData(0, GeData(String()));
  // The core answers its font list outside a session too: the description asks for it on
  // every redraw, where a session would load the renderer's plug-ins each time.
  ForEachString(OxFontGetFamilies(), [&](const char* family) { _fonts->SetString(ParamIdHash(family), String(family)); });
}

BaseContainer* OstrelFonts::GetFontList() const {
  std::lock_guard lock(_mutex);
  return _fonts.get();
}

String OstrelFonts::GetFontName(Int32 id) const {
  std::lock_guard lock(_mutex);
  return _fonts ? _fonts->GetString(id, String()) : String();
}

BaseContainer OstrelFonts::GetStyleChoices(const String& family) const {
  BaseContainer styles(-1);
  if (family.IsEmpty()) return styles;
  ForEachString(OxFontGetStyles(C4DStringToOtString(family)),
                [&](const char* style) { styles.SetString(ParamIdHash(style), String(style)); });
  return styles;
}

String OstrelFonts::GetStyleName(const String& family, Int32 id) const {
  return GetStyleChoices(family).GetString(id, String());
}

void OstrelFonts::Clear() {
  std::lock_guard lock(_mutex);
  _fonts.reset();
  _built = false;
}
