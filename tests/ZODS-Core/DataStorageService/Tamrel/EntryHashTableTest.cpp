// The directory's hash table of entry numbers against std::unordered_map: the same answers after
// every insertion, replacement and removal, also when hashes collide in long runs that wrap
// around the table's end, where removal must shift the run back without losing an entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/EntryHashTable.h"

namespace Tamrel::TEST {
namespace {

struct SHashCase {
  const char* pszName;
  size_t (*fnHash)(uint32_t nKey);
  uint32_t nKeyRange;
};

const SHashCase HASH_CASES[] = {
    {"spread", [](uint32_t nKey) { return size_t{nKey}; }, 5000},
    // Every key on one of seven homes: runs of hundreds of slots, across the end of the table.
    {"seven homes", [](uint32_t nKey) { return size_t{nKey % 7}; }, 800},
    {"one home", [](uint32_t) { return size_t{42}; }, 120},
};

TEST(EntryHashTable, AnswersAsAMapDoesThroughAssignmentsAndRemovals) {
  for (const SHashCase& c : HASH_CASES) {
    std::mt19937 random(7);
    std::vector<uint32_t> vecKeys;  // entry number -> its key, as a directory's entries hold them
    std::unordered_map<uint32_t, uint32_t> mapExpected;  // key -> entry number
    CEntryHashTable table;
    const auto HashOf = [&](uint32_t nEntry) { return c.fnHash(vecKeys[nEntry]); };
    const auto Find = [&](uint32_t nKey) {
      return table.Find(c.fnHash(nKey), [&](uint32_t nEntry) { return vecKeys[nEntry] == nKey; });
    };
    for (int nStep = 0; nStep < 20000; ++nStep) {
      const uint32_t nKey = random() % c.nKeyRange;
      if (random() % 3 == 0) {
        const auto it = mapExpected.find(nKey);
        if (it == mapExpected.end()) {
          EXPECT_FALSE(table.Erase(c.fnHash(nKey), 4000000, HashOf)) << c.pszName;
        } else {
          EXPECT_TRUE(table.Erase(c.fnHash(nKey), it->second, HashOf)) << c.pszName;
          mapExpected.erase(it);
        }
      } else {
        vecKeys.push_back(nKey);
        const uint32_t nEntry = static_cast<uint32_t>(vecKeys.size() - 1);
        table.Assign(c.fnHash(nKey), nEntry, [&](uint32_t nOther) { return vecKeys[nOther] == nKey; }, HashOf);
        mapExpected[nKey] = nEntry;
      }
      ASSERT_EQ(table.GetCount(), mapExpected.size()) << c.pszName << " step " << nStep;
    }
    for (uint32_t nKey = 0; nKey < c.nKeyRange; ++nKey) {
      const auto it = mapExpected.find(nKey);
      EXPECT_EQ(Find(nKey), it == mapExpected.end() ? CEntryHashTable::NONE : it->second) << c.pszName << " key " << nKey;
    }
  }
}

}  // namespace
}  // namespace Tamrel::TEST
