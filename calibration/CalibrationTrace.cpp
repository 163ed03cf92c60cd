#include "calibration/CalibrationTrace.h"

#include <atomic>
#include <cstdint>

namespace ZENIT::VNK {

namespace {

// The sink is kept as an integer: some targets attach attributes to va_list that std::atomic of
// the function pointer type warns about, and an address converts to and from uintptr_t exactly.
std::atomic<uintptr_t> g_nTraceSink{0};

uintptr_t ToWord(CalibTraceSink pSink) noexcept { return reinterpret_cast<uintptr_t>(pSink); }
CalibTraceSink ToSink(uintptr_t nWord) noexcept { return reinterpret_cast<CalibTraceSink>(nWord); }

} // namespace

CalibTraceSink SetCalibTraceSink(CalibTraceSink pSink) noexcept
{
    return ToSink(g_nTraceSink.exchange(ToWord(pSink), std::memory_order_acq_rel));
}

void CalibTrace(int nLevel, const char* szFormat, ...) noexcept
{
    const CalibTraceSink pSink = ToSink(g_nTraceSink.load(std::memory_order_acquire));
    if (pSink == nullptr)
        return;
    std::va_list args;
    va_start(args, szFormat);
    pSink(nLevel, szFormat, args);
    va_end(args);
}

} // namespace ZENIT::VNK
