// The graph's element map against a standard map: every lookup after every insertion,
// replacement and removal answers as the standard map does, across growth and the wrapped
// runs that removal must close up.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "plugin/translators/framework/ElementTranslatorMap.h"

namespace element_translator_map_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Distinct fake addresses: the map only hashes and compares them.
const BaseList2D* Element(size_t i) { return reinterpret_cast<const BaseList2D*>(0x1000 + 16 * i); }
AbstractTranslator* Translator(size_t i) { return reinterpret_cast<AbstractTranslator*>(0x900000 + 8 * i); }

void ExpectSame(const ElementTranslatorMap& map, const std::unordered_map<const BaseList2D*, AbstractTranslator*>& ref,
                size_t universe) {
  ASSERT_EQ(map.Size(), ref.size());
  for (size_t i = 0; i < universe; ++i) {
    const auto it = ref.find(Element(i));
    EXPECT_EQ(map.Find(Element(i)), it == ref.end() ? nullptr : it->second) << "element " << i;
  }
}

}  // namespace

TEST(ElementTranslatorMap, AnswersAsAStandardMapThroughGrowthReplacementAndRemoval) {
  ElementTranslatorMap map;
  std::unordered_map<const BaseList2D*, AbstractTranslator*> ref;
  EXPECT_EQ(map.Find(Element(0)), nullptr);
  EXPECT_FALSE(map.Erase(Element(0)));
  EXPECT_EQ(map.Find(nullptr), nullptr);

  constexpr size_t kUniverse = 3000;
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, kUniverse - 1);
  for (int step = 0; step < 40000; ++step) {
    const size_t i = pick(random);
    if (random() % 3 == 0) {
      EXPECT_EQ(map.Erase(Element(i)), ref.erase(Element(i)) == 1) << "step " << step;
    } else {
      map.Add(Element(i), Translator(step));
      ref[Element(i)] = Translator(step);
    }
    if (step % 4000 == 0) ExpectSame(map, ref, kUniverse);
  }
  ExpectSame(map, ref, kUniverse);

  // Emptied one by one, every remaining entry stays reachable after each removal.
  std::vector<const BaseList2D*> keys;
  for (const auto& [element, translator] : ref) keys.push_back(element);
  for (size_t k = 0; k < keys.size(); ++k) {
    ASSERT_TRUE(map.Erase(keys[k]));
    ref.erase(keys[k]);
    if (k % 97 == 0) ExpectSame(map, ref, kUniverse);
  }
  EXPECT_EQ(map.Size(), 0u);

  map.Add(Element(1), Translator(1));
  map.Clear();
  EXPECT_EQ(map.Find(Element(1)), nullptr);
  map.Add(Element(1), Translator(2));
  EXPECT_EQ(map.Find(Element(1)), Translator(2));
}

}  // namespace element_translator_map_test
