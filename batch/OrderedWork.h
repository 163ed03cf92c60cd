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
  std::condition_variable cvProduced;  // the consumer waits for its next item
  std::condition_variable cvFreed;     // workers wait for room in the window
  int64_t nNextItem = 0;   // the next item a worker takes
  int64_t nConsumed = 0;   // items handed to consume; item i may start once i < nConsumed + nSlots
  bool bStop = false;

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
      SEntry& entry = vecEntries[static_cast<size_t>(nItem % nSlots)];
      if (pMakeFailure) {
        // This worker cannot work; its first item carries the reason, the others go on.
        entry.pFailure = pMakeFailure;
        entry.nItem = nItem;
        cvProduced.notify_all();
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
      entry.pFailure = pFailure;
      entry.nItem = nItem;
      cvProduced.notify_all();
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
    for (int64_t i = 0; i < nCount; ++i) {
      SEntry& entry = vecEntries[static_cast<size_t>(i % nSlots)];
      {
        std::unique_lock lock(mutex);
        cvProduced.wait(lock, [&] { return entry.nItem == i; });
      }
      // The slot is ours until it is given back below: no worker touches it meanwhile.
      if (entry.pFailure) std::rethrow_exception(entry.pFailure);
      consume(i, static_cast<const TSlot&>(entry.slot));
      {
        std::lock_guard guard(mutex);
        entry.nItem = -1;
        ++nConsumed;
      }
      cvFreed.notify_all();
    }
  } catch (...) {
    stopAndJoin();
    throw;
  }
  stopAndJoin();
}

}  // namespace ZENIT::BATCH
