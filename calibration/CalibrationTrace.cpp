#include "calibration/CalibrationTrace.h"

#include <atomic>

namespace ZENIT::VNK {

namespace {

std::atomic<CalibTraceSink> g_pTraceSink{nullptr};

} // namespace

CalibTraceSink SetCalibTraceSink(CalibTraceSink pSink) noexcept
{
    return g_pTraceSink.exchange(pSink, std::memory_order_acq_rel);
}

void CalibTrace(int nLevel, const char* szFormat, ...) noexcept
{
    const CalibTraceSink pSink = g_pTraceSink.load(std::memory_order_acquire);
    if (pSink == nullptr)
        return;
    std::va_list args;
    va_start(args, szFormat);
    pSink(nLevel, szFormat, args);
    va_end(args);
}

} // namespace ZENIT::VNK
