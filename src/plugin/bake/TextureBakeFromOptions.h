// The command-line texture bake ("-ostrelBakeTexture"): the option value names the scene
// and the bake's settings as "key=value" pieces separated by ';'; the scene is loaded as the
// active document and the bake command runs on it.
#pragma once
#include "c4d.h"

// Fills the bake settings container from the option pieces (the scene is not loaded here);
// false, with an error, when an "object" names no object of the active document.
bool FillTextureBakeOptions(const char* text, BaseDocument* document, BaseContainer& options);

// False without a scene, when it cannot be loaded or when "object" names no object; true
// once the command ran (its own result does not reach the caller).
bool RunTextureBakeFromOptions(const char* text);
