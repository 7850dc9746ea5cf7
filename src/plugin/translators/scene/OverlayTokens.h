// Tokens of the overlay imager's text ("<scene>", "<camera>", "<plugin_version>", …): the
// ones only the host side knows are expanded for a document before the text reaches the
// renderer; every other token stays in the text for the renderer to fill in.
//
// Expansion only reads the document, so it may run on the thread that exports a render job
// (the caller passes the job's document).
#pragma once
#include <string>

#include "c4d.h"

// The text with every host-side token replaced by its value; empty for an empty text. The
// tokens found are replaced wherever they occur, in one pass over the given text: a value
// that itself holds a token (a camera named "<take>") stays as it is.
String ExpandOverlayTokens(const String& text, BaseDocument* doc);
// Whether the host side expands the token.
bool IsExpandedOverlayToken(const std::string& token);
// The value of one token; the token itself when it has none here.
std::string EvaluateOverlayToken(const std::string& token, BaseDocument* doc);
// The token menu: a String entry per token (ids 100 to 125, 127 to 129) and a separator
// (id 0) before the attribute templates.
BaseContainer BuildOverlayTokenMenu();
