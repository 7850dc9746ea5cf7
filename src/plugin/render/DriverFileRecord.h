// The files the renderer's file drivers write in one render, so that a command-line render
// can name each one: a driver's relative file name lands next to the document, where a user
// would not look for it. Taken before the render starts and compared after it ends: a file
// counts as written when it is new or its last write time changed.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "ox/ox.h"

class DriverFileRecord {
public:
  // Notes the file of every driver node of the universe that has one, and its state on disk.
  void Take(const OtUniverse* universe);
  // The noted files written since Take, in driver order, each once.
  std::vector<std::string> Written() const;

private:
  struct Entry {
    std::string path;
    bool existed = false;
    std::filesystem::file_time_type time{};
  };
  std::vector<Entry> _entries;
};
