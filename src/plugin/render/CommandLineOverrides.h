#pragma once
#include <string>

#include "c4d.h"

// Renderer settings given on the command line, read by the render session of a
// command-line render. One record per process.
struct CommandLineOverrides {
  bool logToConsoleGiven = false;
  bool logToConsole = false;
  Int32 logLevel = -1;  // -1: not given
  std::string logFile;  // empty: not given
  Int32 device = -1;    // -1: not given; else OX_DEVICE_TYPE_CPU or OX_DEVICE_TYPE_GPU
};
CommandLineOverrides& GetCommandLineOverrides();
