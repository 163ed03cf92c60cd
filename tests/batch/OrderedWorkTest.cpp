/*
 * Exercises RunInOrder, which takes an item count, a thread count, a factory for per-thread worker
 * state, a produce callback that fills a reusable slot for one item, a consume callback that
 * receives items, and a window size. The first test checks that consume sees items 0 to n-1 in
 * order for every thread count and window tried. It also checks that at most max(threads, 1)
 * worker states are made, and that items started but not yet consumed never exceed threads times
 * window. The second test checks that an exception from the factory, from produce or from consume
 * propagates, and that consume sees only the items before the failing one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch/OrderedWork.h"

namespace ZENIT::BATCH {
namespace {

// Slot that produce fills and consume reads. nItem starts at -1, so a slot handed to consume
// before produce filled it would not match its item.
struct SSlot {
  int64_t nItem = -1;
  std::vector<int64_t> vecPayload;  // reused: grows once, then keeps its capacity
};

// Items finish out of order: some take far longer than their neighbours.
void Work(int64_t nItem) {
  // Items 1, 6, 11 and so on sleep, so their neighbours on other threads finish first and the
  // order has to be restored before consume.
  if (nItem % 5 == 1) std::this_thread::sleep_for(std::chrono::microseconds(300));
}

TEST(RunInOrder, HandsOutEveryItemInOrderForAnyThreadCountAndWindow) {
  // With window 1, the bound checked below is one unconsumed item per thread.
  for (int nWindow : {1, ORDERED_WORK_WINDOW, ORDERED_WORK_WINDOW_SMALL_ITEMS}) {
    for (int nThreads : {1, 2, 3, 8}) {
      // Counts 0, 1 and 2 cover the empty and near-empty runs; 200 gives every window many items
      // to pass through.
      for (int64_t nCount : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{7}, int64_t{200}}) {
        std::atomic<int> nWorkers{0};
        std::atomic<int64_t> nInFlight{0}, nMostInFlight{0};
        std::vector<int64_t> vecSeen;
        RunInOrder<SSlot>(
            nCount, nThreads, [&] { return ++nWorkers; },
            [&](int&, int64_t nItem, SSlot& slot) {
              // nInFlight counts items whose produce has started and whose consume has not yet
              // run. The compare-exchange loop raises nMostInFlight to n unless a larger value is
              // already stored; a failed exchange reloads m, and the loop tests it again.
              const int64_t n = ++nInFlight;
              for (int64_t m = nMostInFlight; n > m && !nMostInFlight.compare_exchange_weak(m, n);) {
              }
              Work(nItem);
              slot.nItem = nItem;
              // The payload length, nItem mod 17, varies, so a reused slot must both shrink and
              // grow. For example, item 20 gets three copies of 20, and consume checks that exact
              // content.
              slot.vecPayload.assign(static_cast<size_t>(nItem % 17), nItem);
            },
            [&](int64_t nItem, const SSlot& slot) {
              --nInFlight;
              EXPECT_EQ(slot.nItem, nItem);
              EXPECT_EQ(slot.vecPayload, std::vector<int64_t>(static_cast<size_t>(nItem % 17), nItem));
              vecSeen.push_back(nItem);
            },
            nWindow);
        std::vector<int64_t> vecExpected;
        for (int64_t i = 0; i < nCount; ++i) vecExpected.push_back(i);
        EXPECT_EQ(vecSeen, vecExpected) << nThreads << " threads, " << nCount << " items, window " << nWindow;
        // The factory increments nWorkers, so this bounds how many worker states were created.
        EXPECT_LE(nWorkers, std::max(nThreads, 1)) << nThreads;
        // Memory is bounded by the window, not by the number of items.
        EXPECT_LE(nMostInFlight, int64_t{std::max(nThreads, 1)} * nWindow) << nThreads << " threads, window " << nWindow;
      }
    }
  }
}

TEST(RunInOrder, AFailureSurfacesWhenItsItemIsDueAndNothingAfterIsConsumed) {
  struct SCase {
    const char* pszName;
    bool bFailInConsume;
    bool bFailMakingWorkers;
  } arrCases[] = {{"produce", false, false}, {"consume", true, false}, {"make worker", false, true}};
  for (const SCase& c : arrCases) {
    for (const auto& [nThreads, nWindow] : {std::pair{1, ORDERED_WORK_WINDOW}, std::pair{4, ORDERED_WORK_WINDOW},
                                            std::pair{4, ORDERED_WORK_WINDOW_SMALL_ITEMS}}) {
      std::vector<int64_t> vecSeen;
      try {
        RunInOrder<SSlot>(
            100, nThreads,
            [&] {
              if (c.bFailMakingWorkers) throw std::runtime_error("cannot open");
              return 0;
            },
            [&](int&, int64_t nItem, SSlot& slot) {
              Work(nItem);
              // Item 37 throws from produce, or, in the consume case, from consume, while later
              // items may already be in flight.
              if (!c.bFailInConsume && nItem == 37) throw std::runtime_error("item 37");
              slot.nItem = nItem;
            },
            [&](int64_t nItem, const SSlot&) {
              if (c.bFailInConsume && nItem == 37) throw std::runtime_error("item 37");
              vecSeen.push_back(nItem);
            },
            nWindow);
        // Reached only if RunInOrder returned without throwing.
        ADD_FAILURE() << c.pszName << ": no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.bFailMakingWorkers ? "cannot open" : "item 37") << c.pszName;
      }
      // Items 0 to 36 must reach consume and nothing after them. A factory failure must stop the
      // run before any item is consumed.
      EXPECT_EQ(vecSeen.size(), c.bFailMakingWorkers ? 0u : 37u)
          << c.pszName << ", " << nThreads << " threads, window " << nWindow;
      for (size_t i = 0; i < vecSeen.size(); ++i) EXPECT_EQ(vecSeen[i], static_cast<int64_t>(i));
    }
  }
}

}  // namespace
}  // namespace ZENIT::BATCH
