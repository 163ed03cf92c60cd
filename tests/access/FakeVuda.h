/*
 * Tests assemble an object graph by placing shared pointers in the answers: a CFakeAnalysis holds
 * a collection, the collection holds spectra, and each spectrum holds spec data and a var tab.
 * Each modelled operation goes through an SAnswer's Deliver, so one field setting picks success,
 * failure or a throw for that operation. Operations the fakes do not model answer a fixed empty
 * record or a fixed failure code.
 */
#pragma once
// Analysis data objects whose every answer a test sets: the value an operation delivers, the
// result record it returns, or an exception it throws. They let the access layer's tests reach
// failures that a real analysis file cannot produce on demand.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/IMethodName.h"
#include "VUDA/VUDAGeneric/ISample.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/ISpecData.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAGeneric/IVarTab.h"
#include "VUDA/VUDAGeneric/VudaExceptions.h"

namespace ZENIT::CORVANEACCESS::TEST {

using VUDA::CParameter;
using VUDA::CRetCode;
namespace READ = VUDA::READ;

// A result record holding a VUDA error of the code.
inline CRetCode Failure(int32_t nCode) {
  // Only the code varies; the operation text, module text and line are fixed.
  return CRetCode(std::make_shared<VUDA::CVUDABaseException>("fake operation", "tests\\access", 1, nCode));
}

// What one operation answers: a value and a result record; a set thrower runs first and may
// throw instead.
template <class T>
struct SAnswer {
  // The value starts value-initialized, and the record starts default-constructed, the same record
  // the fakes return as {} from operations that always answer.
  T value{};
  CRetCode retCode;
  std::function<void()> fnThrow;

  // The thrower runs before anything is written, so a throwing answer leaves out untouched.
  // Otherwise out receives the value even when retCode records a failure.
  CRetCode Deliver(T& out) const {
    if (fnThrow) fnThrow();
    out = value;
    return retCode;
  }
};

class CFakeSpecData : public READ::ISpecData {
public:
  CFakeSpecData(std::vector<double> vecX, std::vector<double> vecY) : m_vecX(std::move(vecX)), m_vecY(std::move(vecY)) {}
  // The X values are handed out whatever the integer argument; the interval and min-max operations
  // leave their outputs untouched.
  CRetCode GetXValues(std::vector<double>& vecX, int32_t) override {
    vecX = m_vecX;
    return {};
  }
  CRetCode GetYValues(std::vector<double>& vecY) override {
    vecY = m_vecY;
    return {};
  }
  CRetCode GetYInterval(std::vector<double>&, double, double, int32_t) override { return {}; }
  CRetCode GetXMinMax(double&, double&, int32_t) override { return {}; }
  CRetCode GetYMinMax(double&, double&) override { return {}; }

private:
  std::vector<double> m_vecX, m_vecY;
};

// Entries by position; an entry may instead answer a result record or throw.
class CFakeVarTab : public READ::IVarTab {
public:
  // The count is kept apart from the entries. Add keeps it in step with them, but a test may later
  // set count.value to a count that disagrees.
  SAnswer<int32_t> count;
  std::vector<SAnswer<CParameter>> vecEntries;

  void Add(CParameter parameter) {
    vecEntries.emplace_back();
    vecEntries.back().value = std::move(parameter);
    count.value = static_cast<int32_t>(vecEntries.size());
  }
  CRetCode GetParameterCount(int32_t& nCount) override { return count.Deliver(nCount); }
  CRetCode GetParameterAt(CParameter& parameter, int32_t nPosition) override {
    // at() throws std::out_of_range for a position past the entries instead of answering a record.
    return vecEntries.at(static_cast<size_t>(nPosition)).Deliver(parameter);
  }
  // Names are told only by the entries themselves, which may fail.
  bool PeekParameterNamesAt(int32_t, std::string_view&, std::string_view&) override { return false; }
  // Lookups by name always fail with code 16.
  CRetCode GetParameter(CParameter&, const std::string&) override { return Failure(16); }
  CRetCode GetEnum(std::vector<std::string>&, const std::string&) override { return Failure(16); }
};

class CFakeSpectrum : public READ::ISpectrum {
public:
  SAnswer<std::vector<double>> precursors;
  SAnswer<double> retentionTime;
  // Kinds absent from the map answer code 256; the overload without a kind always answers 288.
  std::map<int32_t, SAnswer<std::shared_ptr<READ::ISpecData>>> mapData;  // by data kind
  SAnswer<std::shared_ptr<READ::IVarTab>> varTab;

  CRetCode GetSpectrumID(int32_t&) override { return {}; }
  CRetCode GetTitle(std::string&) override { return {}; }
  CRetCode GetDateTime(ZRL::GENERIC::CDateTimeTZI&) override { return {}; }
  CRetCode GetTimeValue(ZRL::GENERIC::CDateTime&) override { return {}; }
  CRetCode GetPrecursors(std::vector<double>& vec) override { return precursors.Deliver(vec); }
  CRetCode GetRetentionTime(double& d) override { return retentionTime.Deliver(d); }
  CRetCode GetSpecData(std::shared_ptr<READ::ISpecData>& sp, int32_t nKind) override {
    const auto it = mapData.find(nKind);
    return it == mapData.end() ? Failure(256) : it->second.Deliver(sp);
  }
  CRetCode GetSpecData(std::shared_ptr<READ::ISpecData>&) override { return Failure(288); }
  CRetCode GetCalibration(std::shared_ptr<READ::ISpecCalibration>&) override { return {}; }
  CRetCode GetCalibration(std::shared_ptr<READ::ISpecCalibration>&, const std::string&) override { return {}; }
  CRetCode GetVarTab(std::shared_ptr<READ::IVarTab>& sp) override { return varTab.Deliver(sp); }
  CRetCode GetProcessed(std::shared_ptr<READ::IProcessedSpectrum>&) override { return {}; }
};

// Spectra by index; an index without a spectrum answers code 33 and no handle.
class CFakeCollection : public READ::ISpecCollection {
public:
  SAnswer<int32_t> count;
  std::vector<SAnswer<std::shared_ptr<READ::ISpectrum>>> vecSpectra;

  // Returns the spectrum so the test can fill its answers after adding it, while count follows the
  // number of spectra.
  std::shared_ptr<CFakeSpectrum> AddSpectrum() {
    auto spSpectrum = std::make_shared<CFakeSpectrum>();
    vecSpectra.emplace_back();
    vecSpectra.back().value = spSpectrum;
    count.value = static_cast<int32_t>(vecSpectra.size());
    return spSpectrum;
  }
  CRetCode GetSpectrum(std::shared_ptr<READ::ISpectrum>& sp, int32_t nIndex) override {
    // Negative indices are refused the same way as indices past the end.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= vecSpectra.size()) return Failure(33);
    return vecSpectra[static_cast<size_t>(nIndex)].Deliver(sp);
  }
  CRetCode GetSpectrumCount(int32_t& n) override { return count.Deliver(n); }
  CRetCode GetCollectionKind(int32_t& n) override {
    // The collection kind is fixed at 32.
    n = 32;
    return {};
  }
};

class CFakeSample : public READ::ISample {
public:
  SAnswer<std::string> name;
  CRetCode GetSampleName(std::string& str) override { return name.Deliver(str); }
  CRetCode GetSampleNumber(int32_t& n) override {
    n = 0;
    return {};
  }
};

// An analysis without the method name interface.
class CFakeAnalysis : public READ::IAnalysis {
public:
  SAnswer<std::string> analysisName, operatorName;
  SAnswer<ZRL::GENERIC::CDateTimeTZI> acquired;
  SAnswer<std::shared_ptr<READ::ISample>> sample;
  SAnswer<std::shared_ptr<READ::ISpecCollection>> collection;

  // One collection is always reported, and both GetSpecCollection overloads deliver it whatever
  // kind or index is asked for.
  CRetCode GetSpecCollectionCount(int32_t& n) override {
    n = 1;
    return {};
  }
  CRetCode GetSpecCollection(std::shared_ptr<READ::ISpecCollection>& sp, READ::ESpecCollectionKind) override {
    return collection.Deliver(sp);
  }
  CRetCode GetSpecCollection(std::shared_ptr<READ::ISpecCollection>& sp, int32_t) override {
    return collection.Deliver(sp);
  }
  CRetCode GetVarTabDescription(std::shared_ptr<READ::IVarTabDescription>&) override { return Failure(16); }
  CRetCode GetSample(std::shared_ptr<READ::ISample>& sp) override { return sample.Deliver(sp); }
  // Instrument requests always fail with code 17, and system name and ID with 16.
  CRetCode GetInstr(std::shared_ptr<READ::IInstrument>&) override { return Failure(17); }
  CRetCode GetAnalysisName(std::string& str) override { return analysisName.Deliver(str); }
  CRetCode GetSystemName(std::string&) override { return Failure(16); }
  CRetCode GetSystemID(int32_t&) override { return Failure(16); }
  CRetCode GetAcquisitionDateTime(ZRL::GENERIC::CDateTimeTZI& dt) override { return acquired.Deliver(dt); }
  CRetCode GetOperatorName(std::string& str) override { return operatorName.Deliver(str); }
};

// The method name is reachable only through this second base, so code looking for IMethodName on
// an analysis finds it here and not on a plain CFakeAnalysis.
class CFakeAnalysisWithMethod : public CFakeAnalysis, public READ::IMethodName {
public:
  SAnswer<std::string> methodName;
  CRetCode GetMethodName(std::string& str) override { return methodName.Deliver(str); }
};

}  // namespace ZENIT::CORVANEACCESS::TEST
