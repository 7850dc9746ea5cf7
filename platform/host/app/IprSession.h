// The host program's -ipr session: the renderer's interactive-render window driven as a user
// drives it, its picture saved once the render has settled and again after every edit.
#pragma once
#include <string>

class BaseDocument;

// Opens the interactive-render window through its registered command, starts the render,
// saves the settled picture to image, then applies each edit of the edits file and saves the
// picture after it (image numbered "_0000", "_0001", ... when there are edits). False, with a
// line on the console, when the file is bad, an edit fails, the window cannot be opened or
// started, a render does not settle in time, or a picture cannot be saved.
bool RunIprSession(BaseDocument* doc, const std::string& editsFile, const std::string& image);
