/*
 * Reads and writes the calibration constants records, and whole calibrators, as text. Each record
 * class has a list of tagged versions and one Visit function that gives its field order. Writing
 * runs Visit with CTextWriter under the newest tag. Reading finds the tag and runs Visit with
 * CTextReader for that tag's version. Values are space-separated tokens, with doubles at 16
 * significant digits. A calibrator is written as its tag and header numbers, then its current and
 * then its saved constants record, and is read back in that same order; two calibrators are equal
 * when their texts match.
 */
#include "calibration/CalibrationText.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

namespace ZENIT::VNK {

namespace {

// Record versions as read from the tags: 1.0 records carry four vectors (no longer meaningful)
// where later ones have the precise-mass coefficients and the mass range.
constexpr int kVersion10 = 10;
// The number after "V" in a tag, times ten: V2.0 is 20, V2.1 is 21.
constexpr int kVersion20 = 20;
constexpr int kVersion21 = 21;
// Sixteen significant digits in the default notation, so doubles are written without fixed or
// scientific formatting.
constexpr std::streamsize kTextPrecision = 16;
// Version 1.0 records hold four tagged vectors that are read and dropped.
constexpr int kDiscardedVectors = 4;
// Reservation for a vector whose count has not been confirmed by its values yet.
constexpr std::size_t kMaxTrustedReserve = 4096;

constexpr char kVectorTag[] = "V1.0VectorDouble";
constexpr char kCalibratorTag10[] = "V1.0CCalibrator";
constexpr char kCalibratorTag20[] = "V2.0CCalibrator";

// Pairs a record tag with the version whose field order it selects.
struct STag
{
    const char* szText;
    int nVersion;
};

// Doubles of one record (or vector) in the default notation with 16 significant digits; the
// caller's settings come back afterwards.
class CPrecisionScope
{
public:
    // Saves the caller's precision and flags, then clears floatfield so the default notation is
    // used. The destructor puts both back on every return path.
    explicit CPrecisionScope(std::ostream& os) : m_os(os), m_nPrecision(os.precision()), m_flags(os.flags())
    {
        m_os.precision(kTextPrecision);
        m_os.unsetf(std::ios_base::floatfield);
    }
    ~CPrecisionScope()
    {
        m_os.precision(m_nPrecision);
        m_os.flags(m_flags);
    }
    CPrecisionScope(const CPrecisionScope&) = delete;
    CPrecisionScope& operator=(const CPrecisionScope&) = delete;

private:
    std::ostream& m_os;
    std::streamsize m_nPrecision;
    std::ios_base::fmtflags m_flags;
};

// The two directions share one description of each record's field order (the Visit functions
// below), run once with a writer and once with a reader.
class CTextWriter
{
public:
    // Each value is followed by a space, so the reader's >> can split the tokens again.
    explicit CTextWriter(std::ostream& os) : m_os(os) {}
    void Double(double d) { m_os << d << ' '; }
    void Int(int n) { m_os << n << ' '; }
    void Unsigned(unsigned int u) { m_os << u << ' '; }
    void Flag(bool b) { m_os << (b ? 1 : 0) << ' '; }
    // Goes through operator<< for VectorDouble, which writes the vector's own tag and count before
    // its values.
    void Vector(const VectorDouble& vec) { m_os << vec; }
    // The writer always uses the newest version, so it never reaches a 1.0 field order.
    void DiscardedVectors() {} // only the current version is written
    template <class TRecord>
    void Record(const TRecord& cc)
    {
        // An embedded record, such as PSD's TOF record, is written with its own newest tag through
        // its operator<<.
        m_os << cc;
    }

private:
    std::ostream& m_os;
};

class CTextReader
{
public:
    explicit CTextReader(std::istream& is) : m_is(is) {}

    // False once the stream failed or an embedded record was not understood: the remaining
    // fields keep their values.
    bool Reading() const { return !m_bStopped && !m_is.fail(); }

    void Double(double& d) { ReadValue(d); }
    void Int(int& n) { ReadValue(n); }
    void Unsigned(unsigned int& u) { ReadValue(u); }
    // Any nonzero integer reads as true; the writer only produces 0 or 1.
    void Flag(bool& b)
    {
        int n = 0;
        if (Reading() && (m_is >> n))
            b = n != 0;
    }
    // A wrong tag stops the reader, because every field after it would be read out of place. A
    // failed read sets the stream's fail state, which also ends Reading().
    void Vector(VectorDouble& vec)
    {
        if (!Reading())
            return;
        std::string strTag;
        if (!(m_is >> strTag))
            return;
        if (strTag != kVectorTag) {
            m_bStopped = true;
            return;
        }
        ReadVectorBody(vec);
    }
    // Reads the four obsolete vectors of a 1.0 record and throws them away. Each one must still
    // carry the vector tag, or reading stops.
    void DiscardedVectors()
    {
        for (int k = 0; k < kDiscardedVectors; ++k) {
            VectorDouble vecIgnored;
            Vector(vecIgnored);
        }
    }
    template <class TRecord>
    void Record(TRecord& cc);

    // The count and values after the tag; assigned only when all values were read.
    void ReadVectorBody(VectorDouble& vec)
    {
        // The count comes first, then that many doubles. If a value is missing, vec keeps its old
        // contents and the stream is left failed.
        unsigned long long ullCount = 0;
        if (!(m_is >> ullCount))
            return;
        VectorDouble vecValues;
        // The reservation is capped because the count is not yet trusted. A count of 10^12
        // reserves only 4096 slots, and the read fails when the values run out.
        vecValues.reserve(static_cast<std::size_t>(std::min<unsigned long long>(ullCount, kMaxTrustedReserve)));
        for (unsigned long long k = 0; k < ullCount; ++k) {
            double d = 0.0;
            if (!(m_is >> d))
                return;
            vecValues.push_back(d);
        }
        vec = std::move(vecValues);
    }

private:
    // Reads into a temporary so that a failed read leaves the field unchanged. Once stopped, no
    // more tokens are consumed.
    template <class T>
    void ReadValue(T& field)
    {
        T value{};
        if (Reading() && (m_is >> value))
            field = value;
    }

    std::istream& m_is;
    bool m_bStopped = false;
};

// ---- field orders

template <class TIO, class TCC>
void VisitTail(TIO& io, TCC& cc, int nVersion)
{
    // In a 1.0 record, the four obsolete vectors stand where the precise-mass coefficients and
    // mass range are. Reading such a record leaves those three fields with the values they had.
    if (nVersion == kVersion10) {
        io.DiscardedVectors();
    } else {
        io.Vector(cc.m_vecPreciseMassCoeffs);
        io.Double(cc.m_dMassRangeLow);
        io.Double(cc.m_dMassRangeHigh);
    }
    io.Flag(cc.m_bPreciseMass);
    io.Int(cc.m_nAuxiliary);
}

template <class TIO, class TCC>
void VisitModeAndTail(TIO& io, TCC& cc, int nVersion)
{
    io.Int(cc.m_nCalibMode);
    VisitTail(io, cc, nVersion);
}

// Records whose version 1.0 put the mode after the four old vectors.
template <class TIO, class TCC>
void VisitLateModeAndTail(TIO& io, TCC& cc, int nVersion)
{
    // Versions after 1.0 use the same order as VisitModeAndTail. Only 1.0 puts the mode after the
    // obsolete vectors.
    if (nVersion != kVersion10) {
        VisitModeAndTail(io, cc, nVersion);
        return;
    }
    io.DiscardedVectors();
    io.Int(cc.m_nCalibMode);
    io.Flag(cc.m_bPreciseMass);
    io.Int(cc.m_nAuxiliary);
}

// Declared only; each record class specializes it with its tags and its Visit. Tags are listed
// oldest first, and writing always uses the last one.
template <class TCC>
struct SRecordText;

template <>
struct SRecordText<CCorvaneCalibrationConstants>
{
    static constexpr STag kTags[] = {{"V1.0CCorvaneCalibrationConstants", kVersion10},
                                     {"V2.0CCorvaneCalibrationConstants", kVersion20}};
    template <class TIO, class TCC>
    static void Visit(TIO& io, TCC& cc, int nVersion)
    {
        // Corvane order: c0, c1, c2, index start and points per unit, then mode and tail.
        io.Double(cc.c0);
        io.Double(cc.c1);
        io.Double(cc.c2);
        io.Double(cc.m_dIndexStart);
        io.Double(cc.m_dPointsPerUnit);
        VisitModeAndTail(io, cc, nVersion);
    }
};

template <>
struct SRecordText<CTOFCalibrationConstants>
{
    static constexpr STag kTags[] = {{"V1.0CTOFCalibrationConstants", kVersion10},
                                     {"V2.0CTOFCalibrationConstants", kVersion20}};
    template <class TIO, class TCC>
    static void Visit(TIO& io, TCC& cc, int nVersion)
    {
        io.Double(cc.delay);
        io.Double(cc.m_timebase);
        io.Double(cc.c0);
        io.Double(cc.c1);
        io.Double(cc.c2);
        VisitModeAndTail(io, cc, nVersion);
    }
};

template <>
struct SRecordText<CICRCalibrationConstants>
{
    static constexpr STag kTags[] = {{"V1.0CICRCalibrationConstants", kVersion10},
                                     {"V2.0CICRCalibrationConstants", kVersion20}};
    template <class TIO, class TCC>
    static void Visit(TIO& io, TCC& cc, int nVersion)
    {
        // ICR writes its mode among its own fields, not through VisitModeAndTail, so only the tail
        // is shared.
        io.Double(cc.a);
        io.Double(cc.b);
        io.Double(cc.c);
        io.Flag(cc.m_bPositiveRoot);
        io.Int(cc.m_nAuxiliary1);
        io.Int(cc.m_nCalibMode);
        io.Int(cc.m_nAuxiliary2);
        io.Double(cc.m_dRawOrigin);
        io.Double(cc.m_dRawStep);
        VisitTail(io, cc, nVersion);
    }
};

template <>
struct SRecordText<CLinearCalibrationConstants>
{
    static constexpr STag kTags[] = {{"V1.0CLinearCalibrationConstants", kVersion10},
                                     {"V2.0CLinearCalibrationConstants", kVersion20}};
    template <class TIO, class TCC>
    static void Visit(TIO& io, TCC& cc, int nVersion)
    {
        io.Double(cc.c0);
        io.Double(cc.c1);
        VisitLateModeAndTail(io, cc, nVersion);
    }
};

template <>
struct SRecordText<CPSDCalibrationConstants>
{
    static constexpr STag kTags[] = {{"V1.0CPSDCalibrationConstants", kVersion10},
                                     {"V2.0CPSDCalibrationConstants", kVersion20}};
    template <class TIO, class TCC>
    static void Visit(TIO& io, TCC& cc, int nVersion)
    {
        // The embedded TOF record carries its own tag. If that record fails, the PSD reader stops
        // as well.
        io.Record(cc.m_ccTOF);
        io.Int(cc.m_nTOFIndexOffset);
        io.Double(cc.m_dPrecursorMass);
        io.Double(cc.m_dPrecursorRaw);
        // The array elements are written and read in index order; the count comes from the array
        // type, not from the text.
        for (auto& d : cc.m_arrAuxiliary)
            io.Double(d);
        io.Vector(cc.m_vecAppMassCoeffs);
        for (auto& vec : cc.m_arrAuxiliaryVectors)
            io.Vector(vec);
        VisitLateModeAndTail(io, cc, nVersion);
    }
};

// Versions 1.0 and 2.0 are read as 2.1 without its flag.
template <>
struct SRecordText<CZUZUCalibrationConstants>
{
    static constexpr STag kTags[] = {{"V1.0CZUZUCalibrationConstants", kVersion10},
                                     {"V2.0CZUZUCalibrationConstants", kVersion20},
                                     {"V2.1CZUZUCalibrationConstants", kVersion21}};
    template <class TIO, class TCC>
    static void Visit(TIO& io, TCC& cc, int nVersion)
    {
        io.Record(cc.m_ccTOF);
        io.Unsigned(cc.m_uCorrectionDegree);
        io.Int(cc.m_nTOFIndexOffset);
        io.Int(cc.m_nAuxiliary1);
        // Only 2.1 records hold the flag. Reading a 1.0 or 2.0 record leaves m_bFlag as it was.
        if (nVersion >= kVersion21)
            io.Flag(cc.m_bFlag);
        io.Double(cc.m_dPrecursorMass);
        io.Double(cc.m_dPrecursorRaw);
        for (auto& d : cc.m_arrAuxiliary)
            io.Double(d);
        io.Vector(cc.m_vecCorrectionCoeffs);
        io.Vector(cc.m_vecAuxiliary);
        io.Int(cc.m_nAuxiliary2);
        io.Int(cc.m_nAuxiliary3);
        VisitModeAndTail(io, cc, nVersion);
    }
};

// ---- records

template <class TCC>
std::ostream& WriteRecord(std::ostream& os, const TCC& cc)
{
    // The last entry in kTags is the newest version, so WriteRecord always writes the current
    // field order.
    const STag& newest = std::end(SRecordText<TCC>::kTags)[-1];
    os << newest.szText << ' ';
    CPrecisionScope scope(os);
    CTextWriter writer(os);
    SRecordText<TCC>::Visit(writer, cc, newest.nVersion);
    return os;
}

// True when the whole record was read; an unknown tag consumes only itself.
template <class TCC>
bool ReadRecord(std::istream& is, TCC& cc)
{
    // A tag that matches none of the record's versions consumes only that one token and reads no
    // fields.
    std::string strTag;
    if (!(is >> strTag))
        return false;
    const auto& tags = SRecordText<TCC>::kTags;
    const auto it =
        std::find_if(std::begin(tags), std::end(tags), [&strTag](const STag& tag) { return strTag == tag.szText; });
    if (it == std::end(tags))
        return false;
    CTextReader reader(is);
    SRecordText<TCC>::Visit(reader, cc, it->nVersion);
    // False if any field failed or an embedded record stopped the reader. Fields read before the
    // failure keep their new values.
    return reader.Reading();
}

// If an embedded record fails, the enclosing reader stops, so the outer record's remaining fields
// are left untouched.
template <class TRecord>
void CTextReader::Record(TRecord& cc)
{
    if (Reading() && !ReadRecord(m_is, cc))
        m_bStopped = true;
}

// Calls fn with the record as its own class.
template <class TFunction>
auto WithConcreteConstants(CCalibrationConstants& cc, TFunction fn)
{
    // Callers pass only records made by CreateCalibrationConstants, whose class matches the ID.
    // kStrategyZUZU takes the default branch.
    switch (cc.GetStrategyID()) {
    case kStrategyTOF:
        return fn(dynamic_cast<CTOFCalibrationConstants&>(cc));
    case kStrategyCorvane:
        return fn(dynamic_cast<CCorvaneCalibrationConstants&>(cc));
    case kStrategyICR:
        return fn(dynamic_cast<CICRCalibrationConstants&>(cc));
    case kStrategyLinear:
        return fn(dynamic_cast<CLinearCalibrationConstants&>(cc));
    case kStrategyPSD:
        return fn(dynamic_cast<CPSDCalibrationConstants&>(cc));
    default:
        return fn(dynamic_cast<CZUZUCalibrationConstants&>(cc));
    }
}

} // namespace

// Returns nullptr for any ID outside the six strategies, ID_UNDEF included. Every caller here
// checks for that.
std::unique_ptr<CCalibrationConstants> CreateCalibrationConstants(int nStrategyID)
{
    switch (nStrategyID) {
    case kStrategyTOF:
        return std::make_unique<CTOFCalibrationConstants>();
    case kStrategyCorvane:
        return std::make_unique<CCorvaneCalibrationConstants>();
    case kStrategyICR:
        return std::make_unique<CICRCalibrationConstants>();
    case kStrategyLinear:
        return std::make_unique<CLinearCalibrationConstants>();
    case kStrategyPSD:
        return std::make_unique<CPSDCalibrationConstants>();
    case kStrategyZUZU:
        return std::make_unique<CZUZUCalibrationConstants>();
    default:
        return nullptr;
    }
}

// Writes the tag, the count and the values, each followed by a space. For example, {1.5, 2}
// becomes the tag, then "2 1.5 2 ".
std::ostream& operator<<(std::ostream& os, const VectorDouble& vec)
{
    os << kVectorTag << ' ';
    CPrecisionScope scope(os);
    os << vec.size() << ' ';
    for (double d : vec)
        os << d << ' ';
    return os;
}

std::istream& operator>>(std::istream& is, VectorDouble& vec)
{
    std::string strTag;
    // A wrong tag is consumed and vec is left as it was, without setting the stream's fail state.
    if (!(is >> strTag) || strTag != kVectorTag)
        return is;
    CTextReader(is).ReadVectorBody(vec);
    return is;
}

// The >> operator drops ReadRecord's result, so callers only see what the stream state shows.
#define PELIDOR_CONSTANTS_TEXT_OPERATORS(TCC)                                                                      \
    std::ostream& operator<<(std::ostream& os, const TCC& cc) { return WriteRecord(os, cc); }                      \
    std::istream& operator>>(std::istream& is, TCC& cc)                                                            \
    {                                                                                                              \
        ReadRecord(is, cc);                                                                                        \
        return is;                                                                                                 \
    }

PELIDOR_CONSTANTS_TEXT_OPERATORS(CCorvaneCalibrationConstants)
PELIDOR_CONSTANTS_TEXT_OPERATORS(CTOFCalibrationConstants)
PELIDOR_CONSTANTS_TEXT_OPERATORS(CICRCalibrationConstants)
PELIDOR_CONSTANTS_TEXT_OPERATORS(CLinearCalibrationConstants)
PELIDOR_CONSTANTS_TEXT_OPERATORS(CPSDCalibrationConstants)
PELIDOR_CONSTANTS_TEXT_OPERATORS(CZUZUCalibrationConstants)

#undef PELIDOR_CONSTANTS_TEXT_OPERATORS

std::ostream& operator<<(std::ostream& os, const CCalibrator& calIn)
{
    // Asking for the error code refreshes it; the caller's calibrator stays as it is.
    CCalibrator cal(calIn);
    // An error other than kCalibOk writes nothing at all.
    if (cal.GetCalibrationError() != kCalibOk)
        return os;
    // Builds two empty records of the strategy's class, one for the current constants and one for
    // the saved constants. An unknown strategy writes nothing.
    std::unique_ptr<CCalibrationConstants> pCurrent = CreateCalibrationConstants(cal.m_nStrategyID);
    std::unique_ptr<CCalibrationConstants> pSaved = CreateCalibrationConstants(cal.m_nStrategyID);
    if (!pCurrent || !pSaved)
        return os;
    // The error is always written as kCalibOk, since only calibrators with that error get this
    // far.
    os << kCalibratorTag20 << ' ' << cal.m_nStrategyID << ' ' << kCalibOk << ' ' << cal.GetIndexOffset() << ' '
       << (cal.m_bRangeSet ? 1 : 0) << ' ' << cal.m_LVI << ' ' << cal.m_HVI << ' ';
    cal.GetCalibConstants(*pCurrent);
    // If fetching the constants sets kCalibStopReading, the header is written but no records
    // follow.
    if (cal.GetCalibrationError() == kCalibStopReading)
        return os;
    cal.GetSavedCalibConstants(*pSaved);
    auto write = [&os](const auto& cc) { os << cc; };
    // Writes the current record, then the saved one; operator>> reads them back in this order.
    WithConcreteConstants(*pCurrent, write);
    WithConcreteConstants(*pSaved, write);
    return os;
}

std::istream& operator>>(std::istream& is, CCalibrator& cal)
{
    std::string strTag;
    if (!(is >> strTag))
        return is;
    // Both tags are accepted. Only 2.0 adds the index offset, the range flag and the LVI/HVI
    // bounds.
    const bool bVersion20 = strTag == kCalibratorTag20;
    if (!bVersion20 && strTag != kCalibratorTag10)
        return is;

    int nID = 0;
    if (!(is >> nID))
        return is;
    // The strategy is set first, so the error and offset read next go to that strategy's
    // implementation.
    cal.SetStrategy(nID);
    int nError = 0;
    if (!(is >> nError))
        return is;
    cal.m_nCalibError = nError;
    if (cal.m_pImp)
        cal.m_pImp->SetCalibrationError(nError);

    if (bVersion20) {
        int nOffset = 0;
        if (!(is >> nOffset))
            return is;
        if (cal.m_pImp)
            cal.m_pImp->SetIndexOffset(nOffset);
        int nRangeFlag = 0;
        if (!(is >> nRangeFlag))
            return is;
        // Only a flag of exactly 1 marks the range as set.
        cal.m_bRangeSet = nRangeFlag == 1;
        int nLow = 0;
        if (!(is >> nLow))
            return is;
        cal.m_LVI = nLow;
        int nHigh = 0;
        if (!(is >> nHigh))
            return is;
        cal.m_HVI = nHigh;
    }

    // Only strategies carry constants; a record cut short or of unknown version installs nothing.
    std::unique_ptr<CCalibrationConstants> pCurrent = CreateCalibrationConstants(nID);
    std::unique_ptr<CCalibrationConstants> pSaved = CreateCalibrationConstants(nID);
    // Without an implementation or a known strategy ID, only the header is taken from the text.
    if (!cal.m_pImp || !pCurrent || !pSaved)
        return is;
    auto read = [&is](auto& cc) { return ReadRecord(is, cc); };
    // Both records are read before either one is installed, so a record that is cut short installs
    // nothing.
    if (!WithConcreteConstants(*pCurrent, read) || !WithConcreteConstants(*pSaved, read))
        return is;
    cal.SetCalibConstants(*pCurrent);
    if (cal.GetCalibrationError() == kCalibStopReading)
        return is;
    // The current record is installed first. The saved record is then installed between two
    // SwitchCalibConstants calls.
    cal.SwitchCalibConstants();
    cal.SetCalibConstants(*pSaved);
    cal.SwitchCalibConstants();
    return is;
}

// Compares the text forms. This covers only the written fields at 16 significant digits, and two
// calibrators that both write nothing compare equal.
bool operator==(const CCalibrator& lhs, const CCalibrator& rhs)
{
    std::ostringstream osLeft;
    std::ostringstream osRight;
    osLeft << lhs;
    osRight << rhs;
    return osLeft.str() == osRight.str();
}

} // namespace ZENIT::VNK
