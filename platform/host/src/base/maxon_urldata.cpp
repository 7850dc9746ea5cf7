/*
 * Keeps strings for the life of the process, each under the pair of a url's text and a key's text.
 * Writing and reading share one map behind one mutex. Setting a pair again replaces its value, and
 * a pair never set reads as an empty string.
 */
#include "maxon/urldata.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace maxon {
namespace {

struct UrlValues {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, String> values;
};

UrlValues& Values() {
  static UrlValues values;
  return values;
}

std::pair<std::string, std::string> KeyOf(const Url& url, const Id& key) {
  return {url.GetUrl().GetUtf8(), key.ToString().GetUtf8()};
}

}  // namespace

void SetUrlData(const Url& url, const Id& key, const String& value) {
  UrlValues& values = Values();
  const std::lock_guard lock(values.mutex);
  values.values[KeyOf(url, key)] = value;
}

String GetUrlData(const Url& url, const Id& key) {
  UrlValues& values = Values();
  const std::lock_guard lock(values.mutex);
  const auto found = values.values.find(KeyOf(url, key));
  return found != values.values.end() ? found->second : String();
}

}  // namespace maxon
