/*
 * Keeps one process-wide map from format number to creator, guarded by a single mutex. Registering
 * swaps an entry out and in under the lock, while looking up hands back a copy, so the creator
 * runs outside the lock.
 */
#include "VUDA/VUDAGeneric/AnalysisFormatRegistry.h"

#include <map>
#include <mutex>
#include <utility>

namespace ZENIT::VUDA::READ {

namespace {

struct SRegistry {
  std::mutex mutex;
  std::map<int32_t, FAnalysisCreator> mapCreators;
};

// A function-local static is built on first call, so a registration made during another file's
// static initialisation still finds it constructed.
SRegistry& Registry() {
  static SRegistry registry;
  return registry;
}

}  // namespace

FAnalysisCreator RegisterAnalysisFormat(int32_t nFormat, FAnalysisCreator fnCreator) {
  SRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto it = registry.mapCreators.find(nFormat);
  FAnalysisCreator fnPrevious;
  if (it != registry.mapCreators.end()) {
    fnPrevious = std::move(it->second);
    registry.mapCreators.erase(it);
  }
  // An empty creator leaves the entry erased, so removing and replacing share one path and both
  // return the old creator.
  if (fnCreator) registry.mapCreators.emplace(nFormat, std::move(fnCreator));
  return fnPrevious;
}

FAnalysisCreator FindAnalysisFormat(int32_t nFormat) {
  SRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto it = registry.mapCreators.find(nFormat);
  return it == registry.mapCreators.end() ? FAnalysisCreator() : it->second;
}

}  // namespace ZENIT::VUDA::READ
