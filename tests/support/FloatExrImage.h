// A small float EXR written into a test's folder, for code that treats float images apart
// from 8-bit ones (the content does not matter, only the file's kind).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "c4d.h"
#include "support/TempFolderTree.h"

namespace testsupport {

// A 4 by 4 float EXR at the folder's path `name`, whatever its extension; a failed write is
// a test failure. The full path.
inline std::string WriteFloatExr(const TempFolderTree& folder, const char* name) {
  BaseBitmap bitmap;
  bitmap.Init(4, 4, 96);
  const std::string path = folder.Path(name);
  EXPECT_EQ(bitmap.Save(Filename(path.c_str()), FILTER_EXR, nullptr, SAVEBIT_32BITCHANNELS), IMAGERESULT_OK);
  return path;
}

}  // namespace testsupport
