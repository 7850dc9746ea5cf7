// The file-name parameter service of the host's file requests.
#include "c4d_filerequest.h"

Bool AddFilenameParameter(FileListRequest* request, const Filename& file, const BaseContainer* container, Int32 id,
                          Bool flag, Int32 channel) {
  if (!request) return false;
  request->entries.push_back(FileListEntry{file, container, id, flag, channel});
  return true;
}
