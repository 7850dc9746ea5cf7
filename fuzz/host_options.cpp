// The `host` program's command line: the input's NUL-separated pieces are its arguments (the
// first one the program's name), parsed by the option table and then checked together, the
// Team Render client lists (-teamrender, -teamrenderlose, -teamrenderstop) and the clipboard
// picture (-clipboard) among them.
#include <cstdint>
#include <string>
#include <vector>

#include "HostOptions.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = fuzz::SplitAtNul(data, size);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Options options;
  if (ParseOptions(static_cast<int>(arguments.size()), argv.data(), options)) CheckOptionCombination(options);
  return 0;
}
