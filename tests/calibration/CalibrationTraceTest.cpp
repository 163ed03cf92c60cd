/*
 * Tests the process-wide trace sink of the calibration code. By default records are dropped.
 * SetCalibTraceSink installs a function that receives a level and printf-style arguments, and
 * returns the sink it replaced. Calibrator constructors and failing conversions emit records at
 * the front, info or strategy level. Capture formats each record into g_records under g_mutex. The
 * fixture clears that list before each test and uninstalls the sink afterwards, because the sink
 * outlives any one test.
 */
#include "calibration/CalibrationTrace.h"
#include "calibration/Calibrator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace ZENIT::VNK;

namespace {

std::mutex g_mutex;
std::vector<std::pair<int, std::string>> g_records;

void Capture(int nLevel, const char* szFormat, std::va_list args)
{
    // vsnprintf stops at the 512-byte buffer, so a longer message is cut short rather than
    // overrunning it.
    char szBuffer[512];
    std::vsnprintf(szBuffer, sizeof szBuffer, szFormat, args);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.emplace_back(nLevel, szBuffer);
}

// Count and CountToo have the same effect but different addresses, so swapping between them
// changes the installed pointer while every record is still counted.
std::atomic<int> g_nCounted{0};

void Count(int, const char*, std::va_list)
{
    g_nCounted.fetch_add(1, std::memory_order_relaxed);
}

void CountToo(int, const char*, std::va_list)
{
    g_nCounted.fetch_add(1, std::memory_order_relaxed);
}

class CalibrationTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_records.clear();
    }
    void TearDown() override { SetCalibTraceSink(nullptr); }

    static std::vector<std::pair<int, std::string>> Records()
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_records;
    }
};

} // namespace

TEST_F(CalibrationTrace, DefaultSinkDiscardsAndInstalledSinkReceivesFormattedRecords)
{
    // Made while no sink is installed, so its records go nowhere.
    CCalibrator quiet(9);
    EXPECT_TRUE(Records().empty());

    EXPECT_EQ(SetCalibTraceSink(&Capture), nullptr);
    CCalibrator invalid(9);
    // ID 9 names no strategy. The constructor traces two records and the conversion a third, in
    // the order checked below.
    invalid.RawToMass(1.0);
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], std::make_pair(kTraceInfo, std::string("CCalibrator::SetStrategy ID = 9")));
    EXPECT_EQ(records[1],
              std::make_pair(kTraceFront, std::string("CCalibrator::CCalibrator(in ID) called with invalid ID number")));
    EXPECT_EQ(records[2],
              std::make_pair(kTraceFront, std::string("CCalibrator::RawToMass(): uninitialized implementation")));

    // Uninstalling returns Capture, and records made afterwards no longer reach it.
    EXPECT_EQ(SetCalibTraceSink(nullptr), &Capture);
    CCalibrator undefined(ID_UNDEF);
    EXPECT_EQ(Records().size(), 3u);
}

TEST_F(CalibrationTrace, StrategyFailuresAreTracedAtStrategyLevel)
{
    SetCalibTraceSink(&Capture);
    CCalibrator cal(kStrategyCorvane);
    cal.ClearCalibrationError(); // strategy present but never calibrated
    EXPECT_EQ(cal.RawToMass(10.0), 0.0);
    const auto records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), std::make_pair(kTraceStrategy, std::string("CCorvaneCalibImp: object not calibrated")));
}

TEST_F(CalibrationTrace, SwappingSinksWhileOtherThreadsTraceDeliversEveryRecordToOneSink)
{
    // Two threads trace while the main thread swaps sinks 2000 times. The final count shows that
    // each record reached one of the two sinks exactly once during the swaps.
    constexpr int kThreads = 2;
    constexpr int kCallsPerThread = 2000;
    g_nCounted = 0;
    SetCalibTraceSink(&Count);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            CCalibrator cal(9); // each thread its own calibrator
            for (int i = 0; i < kCallsPerThread; ++i)
                cal.RawToMass(1.0);
        });
    for (int i = 0; i < 1000; ++i) {
        SetCalibTraceSink(&CountToo);
        SetCalibTraceSink(&Count);
    }
    for (auto& thread : threads)
        thread.join();
    // Two records from each constructor, one per conversion.
    EXPECT_EQ(g_nCounted.load(), kThreads * (kCallsPerThread + 2));
}
