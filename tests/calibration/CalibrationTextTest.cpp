/*
 * Tests the text form that the stream operators give VectorDouble, each calibration-constants
 * record and CCalibrator. Each form is a version tag token followed by whitespace-separated
 * fields, with doubles written to sixteen significant digits. Writing and then reading must
 * reproduce equal values. Older version tags are read with their older layouts, and an unknown tag
 * consumes only itself and changes nothing. Cut or hostile input sets the stream's fail state.
 * Only usable calibrators are written, and a calibrator record that breaks off leaves the strategy
 * in place with no constants installed.
 */
#include "calibration/CalibrationText.h"

#include "CalibrationTestSupport.h"
#include "StrategyConstants.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace ZENIT::VNK;
using namespace ZENIT::VNK::TEST;

namespace {

// Writes with the type's stream operator into a fresh stream, so the stream's default precision
// and flags are in force.
template <class T>
std::string Text(const T& value)
{
    std::ostringstream os;
    os << value;
    return os.str();
}

// Reads into a default-constructed T. Stream failure is not checked here, so tests that need the
// fail state use their own stream.
template <class T>
T ReadBack(const std::string& strText)
{
    T value;
    std::istringstream is(strText);
    is >> value;
    return value;
}

// Returns the next whitespace-separated token, or an empty string at end of input. Tests use it to
// see where a reader stopped.
std::string NextToken(std::istream& is)
{
    std::string strToken;
    is >> strToken;
    return strToken;
}

// Records with every field away from its default, with values that 16 digits carry exactly.
CCorvaneCalibrationConstants FullCorvane()
{
    CCorvaneCalibrationConstants cc = CorvaneConstants(0.25, 1.0002, 3e-6, 1234.0, 20.0);
    cc.m_vecPreciseMassCoeffs = {0.125, -1e-5};
    cc.m_dMassRangeLow = 150.0;
    cc.m_dMassRangeHigh = 2500.0;
    cc.m_nCalibMode = 2;
    cc.m_bPreciseMass = true;
    cc.m_nAuxiliary = 17;
    return cc;
}

CTOFCalibrationConstants FullTOF()
{
    CTOFCalibrationConstants cc = RealisticTOF(0.004);
    cc.m_nCalibMode = 1;
    cc.m_nAuxiliary = -4;
    return cc;
}

CICRCalibrationConstants FullICR()
{
    CICRCalibrationConstants cc = ICRConstants(kICRModeQuadratic, 2e7, 1.0, 1.5e8);
    cc.m_nAuxiliary1 = 5;
    cc.m_nAuxiliary2 = 6;
    return cc;
}

CPSDCalibrationConstants FullPSD()
{
    CPSDCalibrationConstants cc = PSDConstants({0.0, 0.01, 0.998});
    cc.m_dPrecursorMass = 1500.5;
    cc.m_arrAuxiliary = {1.0, 2.0, 3.0, 4.5};
    // Only the second auxiliary vector is filled, so a reader that swapped or dropped vectors
    // would not read back equal.
    cc.m_arrAuxiliaryVectors[1] = {7.0, 8.0};
    return cc;
}

CZUZUCalibrationConstants FullZUZU()
{
    CZUZUCalibrationConstants cc = ZUZUConstants({-0.3, 0.9997, 2e-8});
    cc.m_uCorrectionDegree = 1;
    cc.m_bFlag = true;
    cc.m_nAuxiliary3 = 9;
    cc.m_vecAuxiliary = {0.5};
    return cc;
}

} // namespace

// ---- vectors

TEST(VectorDoubleText, WritesTagCountAndSixteenDigits)
{
    // An empty vector is just the tag and a count of zero. Every value, the last included, is
    // followed by a space.
    EXPECT_EQ(Text(VectorDouble{}), "V1.0VectorDouble 0 ");
    // One third shows all sixteen significant digits, and 1e-300 keeps its exponent form.
    EXPECT_EQ(Text(VectorDouble{1.0 / 3.0, -2.5, 1e-300}), "V1.0VectorDouble 3 0.3333333333333333 -2.5 1e-300 ");
}

TEST(VectorDoubleText, WriterLeavesTheCallersStreamSettingsAlone)
{
    std::ostringstream os;
    os << std::fixed << std::setprecision(2);
    // The writer must restore the precision and format flags it changes. Otherwise the trailing
    // 1/3 would not print under the caller's fixed format with two decimals.
    os << VectorDouble{1.0 / 3.0} << 1.0 / 3.0;
    EXPECT_EQ(os.str(), "V1.0VectorDouble 1 0.3333333333333333 0.33");
}

TEST(VectorDoubleText, ReadsBackAndRefusesWhatIsNotAVector)
{
    EXPECT_EQ(ReadBack<VectorDouble>(Text(VectorDouble{1.5, -2.0, 3e10})), (VectorDouble{1.5, -2.0, 3e10}));

    VectorDouble vec{9.0};
    // Version 2.0 is unknown for a vector. The tag is consumed, and the count is left as the next
    // token.
    std::istringstream unknown("V2.0VectorDouble 1 5.0");
    unknown >> vec;
    EXPECT_EQ(vec, VectorDouble{9.0});
    EXPECT_EQ(NextToken(unknown), "1");
}

TEST(VectorDoubleText, HostileOrTruncatedCountsFailWithoutTouchingTheVector)
{
    // The cases are two counts far beyond the values given, a negative count, a non-number among
    // the values, and a missing count. Each must fail the stream while the vector keeps its old
    // content, so nothing is assigned until the whole record has been read.
    for (const char* szText : {"V1.0VectorDouble 4000000000 1 2 3", "V1.0VectorDouble 18446744073709551615 1",
                               "V1.0VectorDouble -1 1 2", "V1.0VectorDouble 3 1 2 x", "V1.0VectorDouble"}) {
        SCOPED_TRACE(szText);
        VectorDouble vec{9.0};
        std::istringstream is(szText);
        is >> vec;
        EXPECT_TRUE(is.fail());
        EXPECT_EQ(vec, VectorDouble{9.0});
    }
}

// ---- constants records

TEST(ConstantsText, EveryRecordReadsBackEqual)
{
    // Each Full record sets its fields away from their defaults, so a field skipped by the writer
    // or by the reader would show as a difference.
    EXPECT_EQ(ReadBack<CCorvaneCalibrationConstants>(Text(FullCorvane())), FullCorvane());
    EXPECT_EQ(ReadBack<CTOFCalibrationConstants>(Text(FullTOF())), FullTOF());
    EXPECT_EQ(ReadBack<CICRCalibrationConstants>(Text(FullICR())), FullICR());
    EXPECT_EQ(ReadBack<CLinearCalibrationConstants>(Text(LinearConstants(-3.25, 0.05))), LinearConstants(-3.25, 0.05));
    EXPECT_EQ(ReadBack<CPSDCalibrationConstants>(Text(FullPSD())), FullPSD());
    EXPECT_EQ(ReadBack<CZUZUCalibrationConstants>(Text(FullZUZU())), FullZUZU());
}

TEST(ConstantsText, IonTrapRecordLayout)
{
    // The field order is the five doubles given to CorvaneConstants, calibration mode 2, the
    // precise-mass coefficients as an embedded vector, the mass range, the precise-mass flag as 1,
    // and the auxiliary 17. Whole doubles print without a decimal point, as 1234 shows.
    EXPECT_EQ(Text(FullCorvane()), "V2.0CCorvaneCalibrationConstants 0.25 1.0002 3e-06 1234 20 2 "
                                   "V1.0VectorDouble 2 0.125 -1e-05 150 2500 1 17 ");
}

TEST(ConstantsText, UnknownTagConsumesOnlyItselfAndChangesNothing)
{
    CCorvaneCalibrationConstants cc = FullCorvane();
    // Version 3.0 is unknown to this reader.
    std::istringstream is("V3.0CCorvaneCalibrationConstants 1 2 3");
    is >> cc;
    EXPECT_EQ(cc, FullCorvane());
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(NextToken(is), "1");
}

TEST(ConstantsText, VersionOneIonTrapRecordSkipsItsOldVectors)
{
    CCorvaneCalibrationConstants cc = FullCorvane();
    // The version 1.0 layout fed here is c0, c1, c2, index start, points per unit and mode, then
    // four embedded vectors that are read and dropped, then the precise-mass flag 0 and the
    // auxiliary 3. The precise-mass coefficients and the mass range are not in this layout, so
    // they keep the values cc already had.
    std::istringstream is("V1.0CCorvaneCalibrationConstants 1 2 0 10 4 1 "
                          "V1.0VectorDouble 1 5 V1.0VectorDouble 0 V1.0VectorDouble 2 1 2 V1.0VectorDouble 0 "
                          "0 3 next");
    is >> cc;
    EXPECT_EQ(cc.c0, 1.0);
    EXPECT_EQ(cc.c1, 2.0);
    EXPECT_EQ(cc.m_dPointsPerUnit, 4.0);
    EXPECT_EQ(cc.m_nCalibMode, 1);
    EXPECT_FALSE(cc.m_bPreciseMass);
    EXPECT_EQ(cc.m_nAuxiliary, 3);
    EXPECT_EQ(cc.m_vecPreciseMassCoeffs, FullCorvane().m_vecPreciseMassCoeffs);
    EXPECT_EQ(cc.m_dMassRangeLow, 150.0);
    EXPECT_EQ(cc.m_dMassRangeHigh, 2500.0);
    EXPECT_EQ(NextToken(is), "next");
}

TEST(ConstantsText, VersionOneLinearRecordHasTheModeAfterItsOldVectors)
{
    CLinearCalibrationConstants cc;
    // In the version 1.0 linear layout the mode comes after the four dropped vectors: 7 is the
    // mode, 1 the precise-mass flag and 8 the auxiliary. In the ion-trap layout the mode comes
    // before the vectors.
    std::istringstream is("V1.0CLinearCalibrationConstants 5 2 V1.0VectorDouble 0 V1.0VectorDouble 0 "
                          "V1.0VectorDouble 0 V1.0VectorDouble 0 7 1 8 next");
    is >> cc;
    EXPECT_EQ(cc.c0, 5.0);
    EXPECT_EQ(cc.c1, 2.0);
    EXPECT_EQ(cc.m_nCalibMode, 7);
    EXPECT_TRUE(cc.m_bPreciseMass);
    EXPECT_EQ(cc.m_nAuxiliary, 8);
    EXPECT_EQ(NextToken(is), "next");
}

TEST(ConstantsText, ZUZUVersionTwoHasNoFlag)
{
    // The embedded time-of-flight record is 13 tokens (tag, five doubles, mode, empty vector of
    // two tokens, range, flag, auxiliary); three integers follow, then the flag of version 2.1.
    constexpr int kTokensBeforeFlag = 13 + 3;
    // The text is rebuilt as a version 2.0 record by copying the first sixteen fields after the
    // tag, dropping the flag token, and copying the rest.
    std::istringstream in(Text(FullZUZU()));
    EXPECT_EQ(NextToken(in), "V2.1CZUZUCalibrationConstants");
    std::ostringstream out;
    out << "V2.0CZUZUCalibrationConstants ";
    for (int k = 0; k < kTokensBeforeFlag; ++k)
        out << NextToken(in) << ' ';
    EXPECT_EQ(NextToken(in), "1"); // the flag, left out
    std::string strToken;
    while (in >> strToken)
        out << strToken << ' ';
    // A 2.0 record carries no flag, so m_bFlag must come back at its default, false.
    CZUZUCalibrationConstants expected = FullZUZU();
    expected.m_bFlag = false;
    EXPECT_EQ(ReadBack<CZUZUCalibrationConstants>(out.str()), expected);
}

TEST(ConstantsText, StreamFailingMidwayKeepsTheRemainingFields)
{
    CCorvaneCalibrationConstants cc = FullCorvane();
    // The third field, c2, is not a number. The c0 and c1 already read are kept, the stream fails,
    // and every later field keeps the value cc had, so the reader assigns field by field.
    std::istringstream is("V2.0CCorvaneCalibrationConstants 7 8 oops 10 11 0 V1.0VectorDouble 0 1 2 0 0");
    is >> cc;
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(cc.c0, 7.0);
    EXPECT_EQ(cc.c1, 8.0);
    CCorvaneCalibrationConstants expected = FullCorvane();
    expected.c0 = 7.0;
    expected.c1 = 8.0;
    EXPECT_EQ(cc, expected);
}

// ---- calibrators

namespace {

struct SCalibratorCase
{
    const char* szName;
    std::function<CCalibrator()> make;
};

// Gives a calibrator a saved constants record different from its current one, an index range of 10
// to 5000 and offset -3, so a round trip must carry all of these. Switching before and after
// SetCalibConstants puts ccSaved on the saved side and leaves the original constants current.
CCalibrator WithSavedAndRange(CCalibrator cal, const CCalibrationConstants& ccSaved)
{
    cal.SaveCalibConstants();
    cal.SwitchCalibConstants();
    cal.SetCalibConstants(ccSaved);
    cal.SwitchCalibConstants();
    cal.SetIndexRange(10, 5000);
    cal.SetIndexOffset(-3);
    return cal;
}

// There is one case per strategy, each with saved constants, range and offset. The last case is an
// ion-trap calibrator with none of these.
const SCalibratorCase kCalibratorCases[] = {
    {"IonTrap", [] { return WithSavedAndRange(ReadyCalibrator(FullCorvane()), CorvaneConstants(1.0, 2.0, 0.0)); }},
    {"TimeOfFlight", [] { return WithSavedAndRange(ReadyCalibrator(FullTOF()), RealisticTOF()); }},
    {"Cyclotron",
     [] { return WithSavedAndRange(ReadyCalibrator(FullICR()), ICRConstants(kICRModeShifted, 0.0, 0.0, 1e6)); }},
    {"Linear", [] { return WithSavedAndRange(ReadyCalibrator(LinearConstants(5.0, 2.0)), LinearConstants(1.0, 3.0)); }},
    {"PostSourceDecay", [] { return WithSavedAndRange(ReadyCalibrator(FullPSD()), PSDConstants({1.0})); }},
    {"ZUZU", [] { return WithSavedAndRange(ReadyCalibrator(FullZUZU()), ZUZUConstants({})); }},
    {"NoRange", [] { return ReadyCalibrator(FullCorvane()); }},
};

class CalibratorText : public ::testing::TestWithParam<SCalibratorCase>
{
};

// Compares both the current and the saved records through the strategy's own record type. kCalibOk
// confirms that the type matched.
template <class TConstants>
void ExpectSameConstants(CCalibrator& lhs, CCalibrator& rhs)
{
    TConstants ccLeft, ccRight;
    EXPECT_EQ(lhs.GetCalibConstants(ccLeft), kCalibOk);
    EXPECT_EQ(rhs.GetCalibConstants(ccRight), kCalibOk);
    EXPECT_EQ(ccLeft, ccRight);
    EXPECT_EQ(lhs.GetSavedCalibConstants(ccLeft), kCalibOk);
    EXPECT_EQ(rhs.GetSavedCalibConstants(ccRight), kCalibOk);
    EXPECT_EQ(ccLeft, ccRight);
}

} // namespace

TEST_P(CalibratorText, ReadsBackIntoAnUndefinedCalibratorAsAnEqualOne)
{
    CCalibrator original = GetParam().make();
    const std::string strText = Text(original);
    ASSERT_FALSE(strText.empty());
    // The target starts undefined, so the strategy has to come from the text, not from the target.
    CCalibrator restored(ID_UNDEF);
    std::istringstream is(strText);
    is >> restored;
    EXPECT_FALSE(is.fail());
    EXPECT_TRUE(restored == original);
    // Writing the restored calibrator must give the same text, so nothing is lost or reordered.
    EXPECT_EQ(Text(restored), strText);

    EXPECT_EQ(restored.GetStrategyID(), original.GetStrategyID());
    EXPECT_EQ(restored.GetIndexOffset(), original.GetIndexOffset());
    EXPECT_EQ(restored.GetCalibrationError(), kCalibOk);
    // A raw value far above any index shows whether the same clamp came through.
    EXPECT_EQ(restored.RawToIndex(1e9), original.RawToIndex(1e9)); // same range clamp
    switch (original.GetStrategyID()) {
    case kStrategyTOF:
        ExpectSameConstants<CTOFCalibrationConstants>(original, restored);
        break;
    case kStrategyCorvane:
        ExpectSameConstants<CCorvaneCalibrationConstants>(original, restored);
        break;
    case kStrategyICR:
        ExpectSameConstants<CICRCalibrationConstants>(original, restored);
        break;
    case kStrategyLinear:
        ExpectSameConstants<CLinearCalibrationConstants>(original, restored);
        break;
    case kStrategyPSD:
        ExpectSameConstants<CPSDCalibrationConstants>(original, restored);
        break;
    // Among these cases only ZUZU reaches the default branch.
    default:
        ExpectSameConstants<CZUZUCalibrationConstants>(original, restored);
        break;
    }
    // The index-to-mass path must agree at index 100 after the round trip.
    const double dRaw = restored.IndexToRaw(100);
    EXPECT_EQ(restored.RawToMass(dRaw), original.RawToMass(original.IndexToRaw(100)));
}

INSTANTIATE_TEST_SUITE_P(EveryStrategy, CalibratorText, ::testing::ValuesIn(kCalibratorCases),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(CalibratorTextForm, RecordLayoutOfTheFront)
{
    CCalibrator cal = ReadyCalibrator(LinearConstants(5.0, 2.0));
    cal.SetIndexRange(10, -1);
    cal.SetIndexOffset(4);
    // The upper bound -1 appears in the text as 2147483647. Two linear records follow; the second
    // was never set and holds zero coefficients.
    EXPECT_EQ(Text(cal), "V2.0CCalibrator 4 1 4 1 10 2147483647 "
                         "V2.0CLinearCalibrationConstants 5 2 -1 V1.0VectorDouble 0 500 3000 0 0 "
                         "V2.0CLinearCalibrationConstants 0 0 -1 V1.0VectorDouble 0 500 3000 0 0 ");
}

TEST(CalibratorTextForm, OnlyUsableCalibratorsAreWritten)
{
    EXPECT_EQ(Text(CCalibrator(kStrategyCorvane)), "");
    EXPECT_EQ(Text(CCalibrator(ID_UNDEF)), "");
    // All-zero coefficients make the conversion below fail, and after that the calibrator writes
    // nothing.
    CCalibrator failed = ReadyCalibrator(CorvaneConstants(0.0, 0.0, 0.0));
    failed.RawToMass(1.0); // 103
    EXPECT_EQ(Text(failed), "");
    // Once failed, it compares equal to a calibrator with no strategy.
    EXPECT_TRUE(failed == CCalibrator(ID_UNDEF));
}

TEST(CalibratorTextForm, EqualityComparesStrategyConstantsAndRange)
{
    const CCalibrator base = ReadyCalibrator(FullCorvane());
    CCalibrator otherConstants = ReadyCalibrator(CorvaneConstants(0.0, 1.0, 0.0));
    CCalibrator otherRange = base;
    otherRange.SetIndexRange(0, 10);
    CCalibrator otherStrategy = ReadyCalibrator(LinearConstants(0.0, 1.0));
    // A copy compares equal, while different constants, a different range or a different strategy
    // each compare unequal.
    EXPECT_TRUE(base == CCalibrator(base));
    EXPECT_FALSE(base == otherConstants);
    EXPECT_FALSE(base == otherRange);
    EXPECT_FALSE(base == otherStrategy);
}

TEST(CalibratorTextForm, VersionOneRecordHasNoOffsetOrRange)
{
    const std::string strConstants = Text(FullCorvane());
    CCalibrator cal(ID_UNDEF);
    cal.SetIndexRange(3, 4);
    // The version 1.0 front has two integer fields, strategy 2 and one more, and then the current
    // and saved records. It has no offset or range, so the offset reads as 0 and the range set
    // just before survives.
    std::istringstream is("V1.0CCalibrator 2 1 " + strConstants + strConstants);
    is >> cal;
    EXPECT_EQ(cal.GetStrategyID(), kStrategyCorvane);
    EXPECT_EQ(cal.GetIndexOffset(), 0);
    EXPECT_EQ(cal.RawToIndex(1e9), 4); // the range it had
    CCorvaneCalibrationConstants cc;
    cal.GetCalibConstants(cc);
    EXPECT_EQ(cc, FullCorvane());
}

TEST(CalibratorTextForm, UnknownTagLeavesTheCalibratorAlone)
{
    CCalibrator cal = ReadyCalibrator(FullCorvane());
    const std::string strBefore = Text(cal);
    // Version 3.0 is unknown: only the tag is consumed, and the written text is unchanged.
    std::istringstream is("V3.0CCalibrator 4 1 0 0 -2147483648 2147483647");
    is >> cal;
    EXPECT_EQ(Text(cal), strBefore);
    EXPECT_EQ(NextToken(is), "4");
}

TEST(CalibratorTextForm, CutOrHostileRecordsInstallNoConstants)
{
    const std::string strFull = Text(ReadyCalibrator(FullCorvane()));
    // The vector count in this record is far beyond the values that follow it.
    const std::string strHostile = "V2.0CCalibrator 2 1 0 0 0 10 V2.0CCorvaneCalibrationConstants 1 2 0 0 1 0 "
                                   "V1.0VectorDouble 4000000000 1 2 3";
    // The inputs are the full text cut in half, the hostile count, and a constants record with an
    // unknown tag. Each sets the strategy from the front fields but installs no constants, so
    // RawToMass gives 0.
    for (const std::string& strText : {strFull.substr(0, strFull.size() / 2), strHostile,
                                       strFull.substr(0, strFull.find("V2.0CCorvane")) + "V9.9CCorvane 1 2 3"}) {
        SCOPED_TRACE(strText);
        CCalibrator cal(ID_UNDEF);
        std::istringstream is(strText);
        is >> cal;
        EXPECT_EQ(cal.GetStrategyID(), kStrategyCorvane);
        EXPECT_FALSE(cal.GetCalibrationStatus());
        EXPECT_EQ(cal.RawToMass(100.0), 0.0);
    }
}

TEST(CalibratorTextForm, RecordWithoutStrategyCarriesNoConstants)
{
    CCalibrator cal(kStrategyCorvane);
    // ID 99 names no strategy. The front's fields are read, but the constants record after them is
    // not, so its tag remains the next token.
    std::istringstream is("V2.0CCalibrator 99 1 0 1 5 50 V2.0CCorvaneCalibrationConstants");
    is >> cal;
    EXPECT_EQ(cal.GetStrategyID(), kStrategyCorvane); // an unknown ID is not taken
    EXPECT_EQ(cal.GetStrategy(), nullptr);
    EXPECT_EQ(NextToken(is), "V2.0CCorvaneCalibrationConstants");
}
