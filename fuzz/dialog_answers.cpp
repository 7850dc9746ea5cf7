// The host program's answers files: the steps a user takes in the windows of a command.
#include <cstdint>
#include <string>

#include "hostapp/dialog_answers.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto answers = hostapp::DialogAnswers::Parse(std::string(reinterpret_cast<const char*>(data), size), &error);
  // Every step read names what it acts on.
  if (answers)
    for (const hostapp::AnswerStep& step : answers->Steps())
      if (step.where.empty()) __builtin_trap();
  return 0;
}
