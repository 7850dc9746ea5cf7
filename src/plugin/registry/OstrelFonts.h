// The font families the renderer core knows, with their styles.
#pragma once
#include <memory>
#include <mutex>

#include "c4d.h"

class OstrelFonts {
public:
  static constexpr Int32 kDefaultFont = 100;
  // The text overlay's family and style until a user picks others; a family chosen later that
  // lacks the style falls back to kRegularStyle where it has that.
  static constexpr char kOverlayFamily[] = "Arial";
  static constexpr char kRegularStyle[] = "Regular";

  static OstrelFonts* GetInstance(bool build);

  OstrelFonts() = default;
  virtual ~OstrelFonts();
  OstrelFonts(const OstrelFonts&) = delete;
  OstrelFonts& operator=(const OstrelFonts&) = delete;

  virtual void Build();

  // Choice list of the families ("default" first); null before the first build.
  BaseContainer* GetFontList() const;
  String GetFontName(Int32 id) const;
  // Styles of a family, id (name hash) -> style name, in the core's order.
  BaseContainer GetStyleChoices(const String& family) const;
  String GetStyleName(const String& family, Int32 id) const;
  void Clear();

private:
  mutable std::mutex _mutex;
  std::unique_ptr<BaseContainer> _fonts;
  bool _built = false;
};
