// The program's arguments as the plug-in reads them: the command-line message with the
// byte and the UTF-16 arguments (option map, batch job, blanking of the renderer's options),
// and the renderer overrides read at start of activity. The input's NUL-separated pieces are
// the byte arguments; the same bytes as UTF-16 units, cut at zero units, the wide ones.
#include <cstdint>
#include <string>
#include <vector>

#include "c4d.h"
#include "hostapp/host.h"
#include "plugin/entry/CommandLine.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> bytes = fuzz::SplitAtNul(data, size);
  std::vector<std::u16string> wide = fuzz::SplitAtNulWide(data, size);
  std::vector<char*> argv;
  for (std::string& arg : bytes) argv.push_back(arg.data());
  std::vector<char16_t*> wargv;
  for (std::u16string& arg : wide) wargv.push_back(arg.data());

  C4DPL_CommandLineArgs args;
  args.argc = static_cast<Int32>(argv.size());
  args.argv = argv.data();
  args.wargc = static_cast<Int32>(wargv.size());
  args.wargv = wargv.data();
  HandleCommandLineMessage(&args);

  hostapp::SetCommandLineArgs(fuzz::SplitAtNul(data, size));
  GetCommandLineOverrides() = CommandLineOverrides();
  ReadCommandLineOverrides();
  fuzz::ClearHostConsole();
  return 0;
}
