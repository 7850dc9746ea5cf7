/*
 * Turns the tool's argument list into a VexelOptions, or into one error sentence.
 * ParseVexelOptions walks the list in pairs of option and value, and hands numbers to ParseInt and
 * ParseNumber, which check the range and write their target only on success. Required files are
 * checked last, once the whole list has been read.
 */
#include "VexelOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool ParseInt(const std::string& text, int low, int high, int& value) {
  // Eleven characters are enough for "-2147483648".
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The end check refuses trailing text such as "3x", and errno catches values too large for a
  // long.
  if (errno != 0 || end != text.c_str() + text.size() || parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

// A plain decimal number: optional sign, digits, optional fraction; no exponent, no locale.
bool ParseNumber(const std::string& text, double low, double high, double& value) {
  if (text.empty() || text.size() > 32) return false;
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digits = false;
  bool point = false;
  double result = 0.0;
  double scale = 1.0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        scale /= 10.0;
        result += (c - '0') * scale;
      } else {
        result = result * 10.0 + (c - '0');
      }
    } else {
      return false;
    }
  }
  if (!digits) return false;
  if (text[0] == '-') result = -result;
  // The lower bound is excluded and the upper one included: for -v, 0 is refused and 100 accepted.
  if (!std::isfinite(result) || result <= low || result > high) return false;
  value = result;
  return true;
}

}  // namespace

bool ParseVexelOptions(const std::vector<std::string>& args, VexelOptions& options, std::string& error) {
  // Starts from the defaults, so nothing survives from an earlier call; after a failure the
  // options may be partly filled.
  options = VexelOptions();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) {
      error = option.rfind('-', 0) == 0 ? "option " + option + " needs a value" : "unexpected argument '" + option + "'";
      return false;
    }
    // The next argument is taken as the value even if it starts with a dash, which lets "-t -1"
    // work. When a single-value option is repeated, the last one wins.
    const std::string& value = args[++i];
    bool ok = true;
    if (option == "-f") {
      ok = ParseInt(value, 0, 1, options.filter);
    } else if (option == "-pr") {
      ok = ParseInt(value, 0, 10, options.patchRadius);
    } else if (option == "-sr") {
      ok = ParseInt(value, 1, 30, options.searchRadius);
    } else if (option == "-v") {
      ok = ParseNumber(value, 0.0, 100.0, options.strength);
    } else if (option == "-t") {
      // Zero lies inside the parsed range but means neither "all" nor a count, so it is refused
      // separately.
      ok = ParseInt(value, -1, 256, options.threads) && options.threads != 0;
    } else if (option == "-ef") {
      ok = ParseInt(value, 0, 16, options.extraFrames);
    } else if (option == "-l" || option == "-fe") {
      if (value.empty()) {
        error = "option " + option + " needs a layer name";
        return false;
      }
      (option == "-l" ? options.layers : options.features).push_back(value);
    } else if (option == "-i") {
      options.input = value;
      ok = !value.empty();
    } else if (option == "-o") {
      options.output = value;
      ok = !value.empty();
    } else {
      error = "unknown option '" + option + "'";
      return false;
    }
    if (!ok) {
      error = "bad value '" + value + "' for option " + option;
      return false;
    }
  }
  if (options.input.empty() || options.output.empty()) {
    error = options.input.empty() ? "no input image (-i)" : "no output image (-o)";
    return false;
  }
  return true;
}
