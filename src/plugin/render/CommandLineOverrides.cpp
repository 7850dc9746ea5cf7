/*
 * Holds the process's single override record, created on first use.
 */
#include "plugin/render/CommandLineOverrides.h"

CommandLineOverrides& GetCommandLineOverrides() {
  static CommandLineOverrides overrides;
  return overrides;
}
