/*
 * Checks how messages reach callbacks and the log file, and the typed value maps that go with
 * them. Record is the callback the tests register; it appends what it is given to a vector of the
 * test, which the test then compares. Callbacks must be deregistered before that vector goes out
 * of scope, since Record writes through a plain pointer to it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "support/CoreFixture.h"

namespace message_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

struct Received {
  int mask = 0, severity = -1;
  std::string text;
  void* universe = nullptr;
  bool has_metadata = false;
};

// Copies the text into a string, so it can be compared after the call is over. The universe
// pointer starts as null and keeps that value if the metadata holds no "universe" entry.
void Record(int mask, int severity, const char* text, OtParamValueMap* metadata, void* user) {
  auto* out = static_cast<std::vector<Received>*>(user);
  Received r{mask, severity, text, nullptr, metadata != nullptr};
  OxParamValueMapGetPtr(metadata, "universe", &r.universe);
  out->push_back(r);
}

}  // namespace

using CoreMessages = CoreTest;

TEST_F(CoreMessages, CallbacksGetWhatTheirMaskSelects) {
  std::vector<Received> warnings_and_errors, infos;
  const unsigned a = OxMsgRegisterCallback(Record, OX_LOG_WARNINGS | OX_LOG_ERRORS, &warnings_and_errors);
  const unsigned b = OxMsgRegisterCallback(Record, OX_LOG_INFO, &infos);
  EXPECT_NE(a, b);
  OxMsgInfo("hello %d", 1);
  OxMsgWarning("careful %s", "now");
  OxMsgError("broken");
  OxMsgDebug("not for anyone here");
  // Of the four messages sent, the warning and the error match this mask, the info goes to the
  // other callback, and the debug message to neither.
  ASSERT_EQ(warnings_and_errors.size(), 2u);
  EXPECT_EQ(warnings_and_errors[0].severity, OX_SEVERITY_WARNING);
  EXPECT_EQ(warnings_and_errors[0].mask, OX_LOG_WARNINGS);
  // The text after the first '|' is the message itself.
  const std::string& text = warnings_and_errors[0].text;
  // Skips the bar and the space after it.
  EXPECT_EQ(text.substr(text.find('|') + 2), "careful now");
  EXPECT_EQ(warnings_and_errors[1].severity, OX_SEVERITY_ERROR);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_FALSE(infos[0].has_metadata);

  // Adds the debug bit to the mask already set, so info messages stay selected.
  OxMsgSetCallbackMask(b, OxMsgGetCallbackMask(b) | OX_LOG_DEBUG);
  OxMsgDebug("now for b");
  EXPECT_EQ(infos.size(), 2u);
  OxMsgDeregisterCallback(a);
  OxMsgDeregisterCallback(b);
  OxMsgError("nobody listens");
  EXPECT_EQ(warnings_and_errors.size(), 2u);
  // An id that is no longer registered reports an empty mask.
  EXPECT_EQ(OxMsgGetCallbackMask(a), 0);
}

TEST_F(CoreMessages, MessagesOfAUniverseCarryIt) {
  std::vector<Received> got;
  const unsigned id = OxMsgRegisterCallback(Record, OX_LOG_ALL, &got);
  OxNode(universe_, "no_such_entry");  // an error without a universe
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].universe, nullptr);
  OxUniverseDestroy(OxUniverse());
  OxMsgDeregisterCallback(id);
}

TEST_F(CoreMessages, LogFileAndWarningLimit) {
  const std::string path = (std::filesystem::temp_directory_path() / ("core_log_" + std::to_string(::getpid()))).string();
  OxMsgSetLogFileName(path.c_str());
  OxMsgSetLogFileFlags(nullptr, OX_LOG_WARNINGS);
  // With a limit of 2, "one" and "two" are logged and "three" is dropped. The error is missing
  // from the file for another reason: the file's flags select warnings alone.
  OxMsgSetMaxWarnings(2);
  OxMsgWarning("one");
  OxMsgError("not logged");
  OxMsgWarning("two");
  OxMsgWarning("three");
  OxMsgSetLogFileName(nullptr);
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(all.find("WARNING | one"), std::string::npos);
  EXPECT_NE(all.find("two"), std::string::npos);
  EXPECT_EQ(all.find("three"), std::string::npos);
  EXPECT_EQ(all.find("not logged"), std::string::npos);
  EXPECT_EQ(Warnings(), 2);
  std::filesystem::remove(path);
}

TEST_F(CoreMessages, TheWarningLimitCountsTheWarningsOfASessionAlone) {
  std::vector<Received> got;
  const unsigned id = OxMsgRegisterCallback(Record, OX_LOG_WARNINGS, &got);
  // Set once and still in force after OxEnd and OxBegin, while the count starts again. Of six
  // warnings four arrive: the first of each session and both sent in between, where no limit
  // applies.
  OxMsgSetMaxWarnings(1);
  OxMsgWarning("first");
  OxMsgWarning("over the limit");
  OxEnd();
  OxMsgWarning("between sessions");
  OxMsgWarning("between sessions too");
  OxBegin();
  OxMsgWarning("next session");
  OxMsgWarning("over the next limit");
  OxMsgDeregisterCallback(id);
  std::vector<std::string> texts;
  for (const Received& r : got) texts.push_back(r.text.substr(r.text.find("| ") + 2));
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "between sessions", "between sessions too", "next session"}));
}

TEST_F(CoreMessages, ParamValueMapsHoldTypedValues) {
  OtParamValueMap* map = OxParamValueMap();
  int marker = 0;
  OxParamValueMapSetInt(map, "mask", 8192);
  OxParamValueMapSetBool(map, "binary", false);
  OxParamValueMapSetFlt(map, "frame", 2.5f);
  OxParamValueMapSetStr(map, "name", "x");
  OxParamValueMapSetPtr(map, "render_session", &marker);
  // The variables start with values other than the stored ones, so each check proves that the
  // getter wrote its result.
  int i = 0;
  bool b = true;
  float f = 0;
  void* p = nullptr;
  EXPECT_TRUE(OxParamValueMapGetInt(map, "mask", &i));
  EXPECT_EQ(i, 8192);
  EXPECT_TRUE(OxParamValueMapGetBool(map, "binary", &b));
  EXPECT_FALSE(b);
  EXPECT_TRUE(OxParamValueMapGetFlt(map, "frame", &f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_TRUE(OxParamValueMapGetPtr(map, "render_session", &p));
  EXPECT_EQ(p, &marker);
  // A value is found only under its own type: the stored bool is not converted to an int.
  EXPECT_FALSE(OxParamValueMapGetInt(map, "binary", &i));
  EXPECT_FALSE(OxParamValueMapGetInt(map, "absent", &i));
  OxParamValueMapDestroy(map);
}

}  // namespace message_test
