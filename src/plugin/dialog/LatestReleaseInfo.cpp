#include "plugin/dialog/LatestReleaseInfo.h"
#include "c4d_scripts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "plugin/util/files/FileUtils.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/util/text/StringUtils.h"

namespace {

constexpr std::size_t kMaxVersionLength = 63;
constexpr Int32 kPythonScriptText = 1000;

struct ReleaseService {
  std::mutex mutex;
  std::string address = "https://releases.quandrel.com/cinema4d";
  int timeoutSeconds = 10;
};

ReleaseService& Service() {
  static ReleaseService service;
  return service;
}

// A text as a Python string literal.
std::string PythonLiteral(const std::string& text) {
  std::string literal = "'";
  for (const char c : text) {
    if (c == '\\' || c == '\'') {
      literal += '\\';
      literal += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      // An address holds no control characters; they are dropped rather than quoted.
    } else {
      literal += c;
    }
  }
  return literal + "'";
}

// A part as an unsigned 32-bit number; one that is empty or not such a number counts 0.
uint32_t PartValue(const std::string& part) {
  uint32_t value = 0;
  if (!ParseStdStringUInt(part, value)) value = 0;
  return value;
}

}  // namespace

TamrikReleaseInfoThread::~TamrikReleaseInfoThread() { End(true); }

void TamrikReleaseInfoThread::Main() {
  String text;
  const bool found = FetchLatestVersion(text);
  LatestReleaseInfo::GetInstance().SetResult(text, !found);
}

LatestReleaseInfo& LatestReleaseInfo::GetInstance() {
  static LatestReleaseInfo info;
  return info;
}

bool LatestReleaseInfo::GetVersion(String& out) {
  const std::lock_guard guard(lock);
  out = String(version);
  return !failed;
}

bool LatestReleaseInfo::GetVersion(std::string& out) {
  const std::lock_guard guard(lock);
  out = version;
  return !failed;
}

void LatestReleaseInfo::StartCheck() {
  const std::lock_guard guard(lock);
  if (thread.IsRunning()) return;
  version.clear();
  thread.Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
}

void LatestReleaseInfo::SetResult(const String& text, bool hasFailed) {
  const std::lock_guard guard(lock);
  version = text.GetUtf8();
  failed = hasFailed;
  SpecialEventAdd(kOstrelMessageId, kLatestReleaseCode, 0);
}

void LatestReleaseInfo::FinishCheck(const std::string& text) {
  const bool plain = IsPlainVersionText(text);
  SetResult(String(plain ? text : std::string()), !plain);
}

void LatestReleaseInfo::WaitForCheck() { thread.Wait(); }

void LatestReleaseInfo::SetServiceForTesting(const std::string& address, int timeoutSeconds) {
  ReleaseService& service = Service();
  const std::lock_guard guard(service.mutex);
  service.address = address;
  service.timeoutSeconds = timeoutSeconds;
}

void LatestReleaseInfo::Reset() {
  thread.Wait();
  const std::lock_guard guard(lock);
  version.clear();
  failed = false;
}

// The answer goes to a file of its own rather than the world preferences: the script runs on
// the check's thread, where writing the host's preferences would race the main thread, and
// the text would be saved with them. The server's certificate is verified and the request
// has a timeout, so a forged or silent server neither answers nor holds the thread. A final
// newline is dropped: read as part of the last number it would make that number 0, and a
// newer release would show as up to date.
std::string ReleaseScript(const std::string& address, int timeoutSeconds, const std::string& answerFile) {
  return "import re\n"
         "import ssl\n"
         "import traceback\n"
         "try:\n"
         "    from urllib.request import urlopen\n"
         "except ImportError:\n"
         "    from urllib2 import urlopen\n"
         "\n"
         "version = ''\n"
         "try:\n"
         "    # The default context verifies the server's certificate and host name.\n"
         "    context = ssl.create_default_context()\n"
         "    text = urlopen(" +
         PythonLiteral(address) + ", context=context, timeout=" + std::to_string(timeoutSeconds) +
         ").read()\n"
         "    if isinstance(text, bytes):\n"
         "        text = text.decode('utf-8')\n"
         "    if text.endswith('\\n'):\n"
         "        text = text[:-1]\n"
         "    if re.fullmatch(r'([1-9][0-9]*|0)(\\.([1-9][0-9]*|0)){0,3}', text):\n"
         "        version = text\n"
         "except Exception:\n"
         "    traceback.print_exc()\n"
         "\n"
         "with open(" +
         PythonLiteral(answerFile) +
         ", 'w') as answer:\n"
         "    answer.write(version)\n";
}

bool FetchLatestVersion(String& out) {
  out = String();
  std::string address;
  int timeoutSeconds = 0;
  {
    ReleaseService& service = Service();
    const std::lock_guard guard(service.mutex);
    address = service.address;
    timeoutSeconds = service.timeoutSeconds;
  }
  // Created exclusively (mode 0600), so the script writes only to the file made for it.
  const std::string answerFile = MakeTempFileName("txt");
  if (answerFile.empty()) return false;
  BaseList2D* script = BaseList2D::Alloc(ID_PYTHONSCRIPT);
  const bool ran = script != nullptr;
  if (script) {
    script->GetDataInstance()->SetString(kPythonScriptText, String(ReleaseScript(address, timeoutSeconds, answerFile)));
    script->Message(MSG_SCRIPT_EXECUTE);
    BaseList2D::Free(script);
  }
  std::string text;
  {
    std::ifstream answer(answerFile, std::ios::binary);
    char buffer[kMaxVersionLength + 2] = {};
    answer.read(buffer, sizeof buffer);
    text.assign(buffer, static_cast<std::size_t>(answer.gcount()));
  }
  std::remove(answerFile.c_str());
  // The script checked the text already; what reaches the plug-in is checked again.
  if (!ran || !IsPlainVersionText(text)) return false;
  out = String(text);
  return true;
}

bool IsPlainVersionText(const std::string& text) {
  if (text.empty() || text.size() > kMaxVersionLength) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

int CompareVersions(const std::string& a, const std::string& b) {
  std::vector<std::string> left;
  std::vector<std::string> right;
  SplitByChar(a.c_str(), '.', left);
  SplitByChar(b.c_str(), '.', right);
  const std::size_t count = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t x = i < left.size() ? PartValue(left[i]) : 0;
    const uint32_t y = i < right.size() ? PartValue(right[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
