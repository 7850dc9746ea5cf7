// Tokens of the overlay imager's text ("<scene>", "<author>", "<plugin_version>", …),
// expanded for a document before the text reaches the renderer. Tokens this expansion does
// not know stay in the text as written.
#pragma once
#include "c4d.h"

// The text with every known token replaced by its value; empty for an empty text.
String ExpandOverlayTokens(const String& text, BaseDocument* doc);
