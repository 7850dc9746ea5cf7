// The size choices of the material and image previews: a value keeps the choice's id, which
// is also the choice's entry in a preview's menu.
#pragma once
#include "c4d_types.h"

struct PreviewSizeChoice {
  Int32 id;
  const char* name;  // as the menu shows it
  Int32 pixels;      // the swatch's or thumbnail's side
};

inline constexpr PreviewSizeChoice kPreviewSizeChoices[] = {
    {2000, "Default", 120}, {2001, "Small", 60}, {2002, "Medium", 90}, {2003, "Large", 120}, {2004, "Huge", 150},
};
inline constexpr Int32 kDefaultPreviewSize = kPreviewSizeChoices[0].id;

// The choice of an id; null when the id is none.
inline const PreviewSizeChoice* FindPreviewSizeChoice(Int32 id) {
  for (const PreviewSizeChoice& choice : kPreviewSizeChoices)
    if (choice.id == id) return &choice;
  return nullptr;
}
