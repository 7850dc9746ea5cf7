// Saving a document as a project with its files (the host's "Save Project with Assets").
#pragma once
#pragma GCC visibility push(default)
#include <vector>
#include "c4d_basedocument.h"

// Message to an element after its files were copied into a project's "tex" folder: keep only
// the files' names (the project's document finds them there). No data.
enum : Int32 { MSG_STRIP_FILE_FOLDERS = 200000040 };

// Message to an element when a file it may name was renamed (the project save gives a file
// whose name another file of the project took a name of its own): an element that names
// oldName (as stored, or as it resolves) names newName from then on and counts each changed
// reference in changed.
enum : Int32 { MSG_RENAMETEXTURES = 112010 };
struct RenameTextureMessage {
  Filename oldName;
  Filename newName;
  Int32 changed = 0;
};

// A file that an element of the document named and the project could not take.
struct ProjectMissingFile {
  Filename file;
  String element;  // the element's name
};

// Asks every element of the document (objects with their tags, materials, the render
// settings' video posts, scene hooks, and the shaders of each) for its files
// (MSG_COLLECT_FILES), copies each that exists (a relative name is looked for beside the
// document and in its "tex" folder) into folder/tex (a file whose name a file from another
// folder took already is copied as "name_1.ext", "name_2.ext", ... and every element is told
// of the new name, MSG_RENAMETEXTURES), tells every element to keep only the names
// (MSG_STRIP_FILE_FOLDERS), and saves the document into the folder under its name in
// the format. The scene hooks hear of it as of a project save
// (MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_BEFORE before the files are collected,
// MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER once the document was written or the save failed),
// not of a plain save's write. The copied files go into copied, those not found into missing.
// False, with a console line, when the folders cannot be made, a file cannot be copied or the
// save fails; the elements are told to strip their folders only once every file was copied.
Bool SaveProject(BaseDocument* doc, const Filename& folder, Int32 format, std::vector<Filename>* copied,
                 std::vector<ProjectMissingFile>* missing);
#pragma GCC visibility pop
