// The host's request for the files that elements use (to collect a document with its
// files, to send a job's files to render clients, ...), and the file-name parameter
// service through which an element names them.
#pragma once
#pragma GCC visibility push(default)
#include <vector>
#include "c4d_string.h"
#include "c4d_types.h"

class BaseContainer;
class BaseDocument;

// Message to an element: list your files. Its data is a FileListRequest.
enum : Int32 { MSG_COLLECT_FILES = 112004 };

// Flags of a request.
enum : Int32 {
  // Only textures are collected: elements leave out the other files they name.
  FILELIST_FLAG_TEXTURESONLY = 2,
  // The files are collected without the parameters that name them: entries carry no
  // container and the id -1.
  // Render clients are sent the files collected so.
  FILELIST_FLAG_NOOWNER = 4,
};

// A file as an element named it: the file, the container and entry id of the parameter
// that holds it, the element's flag and the channel (-1 when none).
struct FileListEntry {
  Filename file;
  const BaseContainer* container = nullptr;
  Int32 id = -1;
  Bool flag = false;
  Int32 channel = -1;
};

struct FileListRequest {
  BaseDocument* document = nullptr;
  Int32 flags = 0;
  std::vector<FileListEntry> entries;  // in the order the elements named them
};

// Stores a file name for an entry of a container in the request. False for a null request.
Bool AddFilenameParameter(FileListRequest* request, const Filename& file, const BaseContainer* container, Int32 id,
                          Bool flag, Int32 channel);
#pragma GCC visibility pop
