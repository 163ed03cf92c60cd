#pragma once
// Work on items 0..n-1 spread over worker threads and handed out in item order: the shape of
// every "decode and encode spectra on all cores, write them in spectrum order" task.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace ZENIT::BATCH {

// Workers per task when the caller does not say: one per core.
int DefaultThreadCount() noexcept;

// Items in flight per worker: enough that a worker never waits for the writer while a slower
// neighbour finishes, few enough that memory stays a handful of items per worker.
inline constexpr int ORDERED_WORK_WINDOW = 3;
// For items of a few microseconds (a spectrum's fields without its arrays, a short peak list):
// a worker that waits for room sleeps and must be woken, which costs as much as such an item, so
// the workers are let run further ahead of the writer and it takes the items in longer runs.
inline constexpr int ORDERED_WORK_WINDOW_SMALL_ITEMS = 64;

// Runs produce(worker, i, slot) for every item i on nThreads threads, each thread with its own
// worker state made on that thread by makeWorker() (its own analysis object, so threads share
// nothing), and consume(i, slot) on the calling thread strictly in order 0, 1, ... n-1. At most
// nThreads * nWindow items are in flight; their slots (TSlot, default-constructible)
// are reused, so a producer that fills a slot's buffers allocates only while they still grow.
// With nThreads <= 1 everything runs on the calling thread, item after item.
// Failures surface in item order: the exception of producing item i (or of making a worker) is
// rethrown to the caller when item i is due, as a one-thread run would throw it, and nothing
// after it is consumed. An exception from consume stops the workers and propagates too. Threads
// that cannot be started are made up for by those that did.
template <class TSlot, class FMakeWorker, class FProduce, class FConsume>
void RunInOrder(int64_t nCount, int nThreads, FMakeWorker&& makeWorker, FProduce&& produce, FConsume&& consume,
                int nWindow = ORDERED_WORK_WINDOW) {
  if (nCount <= 0) return;
  // Every item on the calling thread, one slot reused: one thread asked for, or none started.
  auto runHere = [&] {
    auto worker = makeWorker();
    TSlot slot;
    for (int64_t i = 0; i < nCount; ++i) {
      produce(worker, i, slot);
      consume(i, static_cast<const TSlot&>(slot));
    }
  };
  if (nThreads <= 1 || nCount == 1) {
    runHere();
    return;
  }

  const int64_t nWorkers = std::min<int64_t>(nThreads, nCount);
  const int64_t nSlots = std::min<int64_t>(nWorkers * std::max(nWindow, 1), nCount);
  struct SEntry {
    TSlot slot;
    int64_t nItem = -1;  // the item the slot holds once produced; -1 while free or in work
    std::exception_ptr pFailure;
  };
  std::vector<SEntry> vecEntries(static_cast<size_t>(nSlots));
  std::mutex mutex;
  std::condition_variable cvProduced;  // the consumer waits for its next items
  std::condition_variable cvFreed;     // workers wait for room in the window
  int64_t nNextItem = 0;   // the next item a worker takes
  int64_t nConsumed = 0;   // items handed to consume; item i may start once i < nConsumed + nSlots
  int64_t nInWork = 0;     // items taken by a worker and not yet produced
  bool bConsumerWaits = false;
  bool bStop = false;
  // The consumer is woken for a run of items, not for each: waking a thread costs as much as a
  // small item. It goes on once the run ready from its next item is this long, or ends the
  // items, or once nothing is in work (the run will not grow: the window is full, or the
  // workers are done or gone). One item per run keeps large items flowing as they come.
  const int64_t nRunToWake = std::max<int64_t>(1, nSlots / 4);
  // Items ready in order from item i, at most nLimit. Under the lock.
  const auto ReadyRun = [&](int64_t i, int64_t nLimit) {
    int64_t n = 0;
    while (n < nLimit && i + n < nCount && vecEntries[static_cast<size_t>((i + n) % nSlots)].nItem == i + n) ++n;
    return n;
  };
  const auto ConsumerMayGo = [&](int64_t i) {
    const int64_t nWanted = std::min(nRunToWake, nCount - i);
    return ReadyRun(i, nWanted) == nWanted || (nInWork == 0 && ReadyRun(i, 1) == 1);
  };
  // A worker that has produced an item wakes the consumer when it may go. Under the lock.
  const auto Produced = [&](SEntry& entry, int64_t nItem, std::exception_ptr pFailure) {
    entry.pFailure = std::move(pFailure);
    entry.nItem = nItem;
    --nInWork;
    if (bConsumerWaits && ConsumerMayGo(nConsumed)) cvProduced.notify_one();
  };

  auto work = [&] {
    std::optional<decltype(makeWorker())> worker;
    std::exception_ptr pMakeFailure;
    try {
      worker.emplace(makeWorker());
    } catch (...) {
      pMakeFailure = std::current_exception();
    }
    std::unique_lock lock(mutex);
    for (;;) {
      cvFreed.wait(lock, [&] { return bStop || nNextItem >= nCount || nNextItem < nConsumed + nSlots; });
      if (bStop || nNextItem >= nCount) return;
      const int64_t nItem = nNextItem++;
      ++nInWork;
      SEntry& entry = vecEntries[static_cast<size_t>(nItem % nSlots)];
      if (pMakeFailure) {
        // This worker cannot work; its first item carries the reason, the others go on.
        Produced(entry, nItem, pMakeFailure);
        return;
      }
      lock.unlock();
      std::exception_ptr pFailure;
      try {
        produce(*worker, nItem, entry.slot);
      } catch (...) {
        pFailure = std::current_exception();
      }
      lock.lock();
      Produced(entry, nItem, std::move(pFailure));
    }
  };

  std::vector<std::thread> vecThreads;
  try {
    for (int64_t i = 0; i < nWorkers; ++i) vecThreads.emplace_back(work);
  } catch (const std::system_error&) {
    if (vecThreads.empty()) {
      // Not one thread: the whole task runs here.
      runHere();
      return;
    }
  }
  auto stopAndJoin = [&] {
    {
      std::lock_guard guard(mutex);
      bStop = true;
    }
    cvFreed.notify_all();
    for (std::thread& thread : vecThreads) thread.join();
  };

  try {
    for (int64_t i = 0; i < nCount;) {
      int64_t nRun = 0;
      {
        std::unique_lock lock(mutex);
        bConsumerWaits = true;
        cvProduced.wait(lock, [&] { return ConsumerMayGo(i); });
        bConsumerWaits = false;
        // A run of at most a quarter of the window: the workers go on in the rest meanwhile.
        nRun = ReadyRun(i, nRunToWake);
      }
      // The run's slots are ours until they are given back below: no worker touches them.
      for (int64_t k = i; k < i + nRun; ++k) {
        const SEntry& entry = vecEntries[static_cast<size_t>(k % nSlots)];
        if (entry.pFailure) std::rethrow_exception(entry.pFailure);
        consume(k, static_cast<const TSlot&>(entry.slot));
      }
      {
        std::lock_guard guard(mutex);
        for (int64_t k = i; k < i + nRun; ++k) vecEntries[static_cast<size_t>(k % nSlots)].nItem = -1;
        nConsumed += nRun;
      }
      cvFreed.notify_all();
      i += nRun;
    }
  } catch (...) {
    stopAndJoin();
    throw;
  }
  stopAndJoin();
}

}  // namespace ZENIT::BATCH
