// Default keyboard shortcuts added on the host's shortcut message.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/entry/DefaultShortcuts.h"

namespace default_shortcuts_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Checks what AddDefaultShortcuts does to the host's shortcut list, both when it is empty and when
// it already holds shortcuts. Give puts in a user's shortcut, AddDefaultShortcuts runs over the
// list, and ShortcutsOf reads a command's shortcuts back in list order as Sequence values to
// compare. The list is shared by the whole process, so the fixture empties it before and after a
// test, and a test with two starting situations resets it in between.
constexpr Int32 W = 'W';

// An empty manager means the shortcut carries no address; an empty secondKey means a single key
// press. {1033989, 4, W, '1'} is W with qualifier 4 and then 1, in manager 1033989.
struct Sequence {
  std::optional<Int32> manager;
  Int32 qualifier;
  Int32 key;
  std::optional<Int32> secondKey;
  friend bool operator==(const Sequence&, const Sequence&) = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Sequence.
void PrintTo(const Sequence& s, std::ostream* os) {
  *os << "{manager " << (s.manager ? std::to_string(*s.manager) : "global") << ", " << s.qualifier << ", " << s.key
      << ", " << (s.secondKey ? std::to_string(*s.secondKey) : "-") << "}";
}

std::vector<Sequence> ShortcutsOf(Int32 command) {
  std::vector<Sequence> sequences;
  for (Int32 i = 0; i < GetShortcutCount(); ++i) {
    const BaseContainer shortcut = GetShortcut(i);
    if (shortcut.GetInt32(SHORTCUT_PLUGINID) != command) continue;
    Sequence s{std::nullopt, shortcut.GetInt32(SHORTCUT_QUALIFIER), shortcut.GetInt32(SHORTCUT_KEY), std::nullopt};
    // FindIndex asks whether the entry exists; GetInt32 alone would answer 0 both for a missing
    // address and for a stored 0.
    if (shortcut.FindIndex(SHORTCUT_ADDRESS) >= 0) s.manager = shortcut.GetInt32(SHORTCUT_ADDRESS);
    if (shortcut.FindIndex(SHORTCUT_SECOND_KEY) >= 0) s.secondKey = shortcut.GetInt32(SHORTCUT_SECOND_KEY);
    sequences.push_back(s);
  }
  return sequences;
}

// Sets no address, so a given shortcut reads back with an empty manager, which tells it from an
// added default such as {1033989, 4, W, '1'}.
void Give(Int32 command, Int32 qualifier, Int32 key, Int32 secondKey) {
  BaseContainer shortcut;
  shortcut.SetInt32(SHORTCUT_PLUGINID, command);
  shortcut.SetInt32(SHORTCUT_QUALIFIER, qualifier);
  shortcut.SetInt32(SHORTCUT_KEY, key);
  shortcut.SetInt32(SHORTCUT_SECOND_KEY, secondKey);
  ASSERT_TRUE(AddShortcut(shortcut));
}

class DefaultShortcuts : public ::testing::Test {
 protected:
  void SetUp() override { hosttest::ResetShortcuts(); }
  void TearDown() override { hosttest::ResetShortcuts(); }
};

TEST_F(DefaultShortcuts, EveryCommandWithoutShortcutsGetsItsDefault) {
  AddDefaultShortcuts();
  EXPECT_EQ(GetShortcutCount(), 47);  // 49 rows, two of which only remove
  const struct {
    Int32 command;
    std::vector<Sequence> expected;
  } cases[] = {
      {1035620, {{1033989, 4, W, '1'}}},
      {1036012, {{150041, 0, 61442, std::nullopt}, {150041, 4, W, 'O'}}},
      {1052968, {{1033989, 2, 61705, std::nullopt}}},
      {1060655, {{1040797, 4, W, 'O'}}},
      {1038816, {{1032108, 4, W, 'C'}}},
      {1059169, {{465002211, 4, W, 'D'}}},
      {1035902, {{1032195, 4, W, 'Y'}}},
      {1052962, {{std::nullopt, 4, W, 'L'}}},
      {1053625, {{1033989, 4, W, 'A'}}},
      {1054350, {{1033989, 4, W, 'L'}}},
      {1035712, {}},
      {1035713, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortcutsOf(c.command), c.expected) << c.command;

  // By now the commands have their shortcuts, so a second run must add nothing.
  AddDefaultShortcuts();
  EXPECT_EQ(GetShortcutCount(), 47);
}

TEST_F(DefaultShortcuts, ExistingShortcutsAreKept) {
  Give(1039770, 4, W, 'Z');
  // On an empty list this command gets two defaults; one shortcut of its own, on other keys, keeps
  // both away.
  Give(1036012, 4, W, 'Q');
  AddDefaultShortcuts();
  EXPECT_EQ(ShortcutsOf(1039770), (std::vector<Sequence>{{std::nullopt, 4, W, 'Z'}}));
  EXPECT_EQ(ShortcutsOf(1036012), (std::vector<Sequence>{{std::nullopt, 4, W, 'Q'}}));
}

TEST_F(DefaultShortcuts, TheOldMaterialSequenceGetsTheNewOneBesideIt) {
  Give(1035620, 4, W, 'V');
  AddDefaultShortcuts();
  EXPECT_EQ(ShortcutsOf(1035620), (std::vector<Sequence>{{std::nullopt, 4, W, 'V'}, {1033989, 4, W, '1'}}));

  hosttest::ResetShortcuts();
  Give(1035620, 4, W, 'V');
  // W V is there as before, but beside a second shortcut it no longer brings in the new sequence:
  // the count stays 2, not 3.
  Give(1035620, 4, W, 'K');
  AddDefaultShortcuts();
  EXPECT_EQ(ShortcutsOf(1035620).size(), 2u);
}

TEST_F(DefaultShortcuts, OldSequencesAreHandedOverOrRemoved) {
  // W L moves on: this command loses it and gets W A, while 1054350 takes W L over.
  Give(1053625, 4, W, 'L');
  Give(1035712, 4, W, 'C');
  Give(1035713, 4, W, 'X');  // not the old sequence: kept
  AddDefaultShortcuts();
  EXPECT_EQ(ShortcutsOf(1053625), (std::vector<Sequence>{{1033989, 4, W, 'A'}}));
  EXPECT_EQ(ShortcutsOf(1054350), (std::vector<Sequence>{{1033989, 4, W, 'L'}}));
  EXPECT_TRUE(ShortcutsOf(1035712).empty());
  EXPECT_EQ(ShortcutsOf(1035713), (std::vector<Sequence>{{std::nullopt, 4, W, 'X'}}));

  // When the new owner already has a shortcut, the old one stays where it is.
  hosttest::ResetShortcuts();
  Give(1053625, 4, W, 'L');
  Give(1054350, 4, W, 'K');
  AddDefaultShortcuts();
  EXPECT_EQ(ShortcutsOf(1053625), (std::vector<Sequence>{{std::nullopt, 4, W, 'L'}}));
  EXPECT_EQ(ShortcutsOf(1054350), (std::vector<Sequence>{{std::nullopt, 4, W, 'K'}}));
}

}  // namespace

}  // namespace default_shortcuts_test
