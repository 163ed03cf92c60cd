/*
 * Tests the VUDA exception classes and CRetCode. A parameterised suite builds each class with the
 * same source file, line and code, and checks that Clone and Raise produce a separate object of
 * the same dynamic type with every field equal. Further tests pin the standard message texts and
 * show that CRetCode copies share one exception and derive their code and text from it.
 */
#include "VUDA/VUDAGeneric/VudaExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "VUDA/VUDAGeneric/RetCode.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAGeneric/VudaMessages.h"

namespace ZENIT::VUDA {
namespace {

struct SExceptionCase {
  const char* pszName;
  std::function<std::unique_ptr<CVUDABaseException>()> fnMake;  // file "VUDA\Unit", line 12, code 34
  std::string strMessage;
  std::string strAdditionalInfo;
};

template <class T>
std::function<std::unique_ptr<CVUDABaseException>()> Make() {
  return [] { return std::make_unique<T>("COp::Op", "VUDA\\Unit", 12, 34); };
}

class VudaExceptionFamily : public testing::TestWithParam<SExceptionCase> {};

TEST_P(VudaExceptionFamily, CloneAndRaiseKeepTheMostDerivedClassAndEveryField) {
  const std::unique_ptr<CVUDABaseException> spOriginal = GetParam().fnMake();
  const CVUDABaseException& original = *spOriginal;

  // typeid on a polymorphic reference compares dynamic types, so a clone or throw that slices to
  // the base class fails here.
  auto expectSame = [&](const CVUDABaseException& copy) {
    EXPECT_EQ(typeid(copy), typeid(original));
    EXPECT_STREQ(copy.what(), GetParam().strMessage.c_str());
    EXPECT_EQ(copy.GetSourceFile(), "VUDA\\Unit");
    EXPECT_EQ(copy.GetLine(), 12);
    EXPECT_EQ(copy.GetErrorCode(), 34);
    EXPECT_EQ(copy.GetAdditionalInfo(), GetParam().strAdditionalInfo);
  };

  const std::unique_ptr<CVUDABaseException> spClone = original.Clone();
  ASSERT_NE(spClone, nullptr);
  // The clone must be a new object, not the original handed back.
  EXPECT_NE(spClone.get(), &original);
  expectSame(*spClone);

  // Raise must throw, never return. The caught object has a different address from the original,
  // which shows that a copy is thrown.
  try {
    original.Raise();
    FAIL() << "Raise returned";
  } catch (const CVUDABaseException& raised) {
    EXPECT_NE(&raised, &original);
    expectSame(raised);
  }
}

// Factory and File take other constructor arguments. Their what() is a fixed standard text, and
// File's path is expected back as the additional info. The generator names each test by pszName.
INSTANTIATE_TEST_SUITE_P(
    Classes, VudaExceptionFamily,
    testing::Values(
        SExceptionCase{"Base", Make<CVUDABaseException>(), "COp::Op", ""},
        SExceptionCase{"NotImpl", Make<CVUDANotImplException>(), "COp::Op", ""},
        SExceptionCase{"NotFound", Make<CVUDANotFoundException>(), "COp::Op", ""},
        SExceptionCase{"InvalidIndex", Make<CVUDAInvalidIndex>(), "COp::Op", ""},
        SExceptionCase{"Integrity", Make<CVUDAIntegrityException>(), "COp::Op", ""},
        SExceptionCase{"Zrl", Make<CVUDAZrlException>(), "COp::Op", ""},
        SExceptionCase{"Factory",
                       [] { return std::make_unique<CVUDAFactoryException>("VUDA\\Unit", 12, 34); },
                       "factory error", ""},
        SExceptionCase{"File",
                       [] { return std::make_unique<CVUDAFileException>("C:\\Run 7.d", "VUDA\\Unit", 12, 34); },
                       "file base exception", "C:\\Run 7.d"}),
    [](const testing::TestParamInfo<SExceptionCase>& info) { return std::string(info.param.pszName); });

TEST(VudaExceptions, RaisedCopyIsCaughtAsItsOwnClass) {
  // The temporary lives as long as the const reference. EXPECT_THROW naming the derived class
  // shows that Raise throws the dynamic type, even though it is called through the base.
  const CVUDABaseException& asBase = CVUDAIntegrityException("CZelAnalysis::CZelAnalysis", "VUDA\\VUDAZel\\ZelImpl", 1, 7);
  EXPECT_THROW(asBase.Raise(), CVUDAIntegrityException);
}

// Pins the exact texts, so any change to a standard message fails here.
TEST(VudaMessages, StandardTextsAreExact) {
  EXPECT_STREQ(MSG_UNKNOWN_ERROR, "unknown error");
  EXPECT_STREQ(MSG_VUDA_BASE_EXCEPTION, "vuda base exception");
  EXPECT_STREQ(MSG_VUDA_BASE_ERROR, "vuda base error");
  EXPECT_STREQ(MSG_VUDA_FATAL_ERROR, "vuda fatal error");
  EXPECT_STREQ(MSG_VUDA_BASE_WARNING, "vuda base warning");
  EXPECT_STREQ(MSG_NOT_FOUND, "not found");
  EXPECT_STREQ(MSG_NOT_AVAILABLE, "not available");
  EXPECT_STREQ(MSG_INDEX_INVALID, "index is invalid");
  EXPECT_STREQ(MSG_FACTORY_ERROR, "factory error");
  EXPECT_STREQ(MSG_CONTAINER_ERROR, "container error");
  EXPECT_STREQ(MSG_FILE_BASE_EXCEPTION, "file base exception");
  EXPECT_STREQ(MSG_FILE_OPEN_EXCEPTION, "file open exception");
  EXPECT_STREQ(MSG_FILE_READ_EXCEPTION, "file read exception");
  EXPECT_STREQ(MSG_FILE_WRITE_EXCEPTION, "file write exception");
  EXPECT_STREQ(MSG_INVALID_STREAM_BUFFER, "invalid stream buffer");
  EXPECT_STREQ(MSG_CALIBRATION_EXCEPTION, "calibration exception");
  EXPECT_STREQ(MSG_XML_XERCES_SAX_PARSER, "xml xerces sax parser");
}

TEST(RetCode, CopiesShareTheExceptionAndAnswerItsCode) {
  // A default CRetCode is success, with code VUDAERR_NO_VUDA_CODE and empty text.
  const CRetCode success;
  EXPECT_TRUE(success.IsSuccess());
  EXPECT_EQ(success.GetErrorCode(), VUDAERR_NO_VUDA_CODE);
  EXPECT_EQ(success.GetErrorText(), "");

  const CRetCode failed(std::make_shared<const CVUDAFileException>("dir", SOURCE_UNIT_ZEL_FACTORY, 3, VUDAERR_FILE_OPEN));
  const CRetCode copy = failed;  // NOLINT(performance-unnecessary-copy-initialization): the copy is the point
  EXPECT_TRUE(copy.HasError());
  // Copying shares the exception object rather than cloning it.
  EXPECT_EQ(copy.GetException().get(), failed.GetException().get());
  EXPECT_EQ(copy.GetErrorCode(), VUDAERR_FILE_OPEN);
  EXPECT_EQ(copy.GetErrorText(), "file base exception");
  ASSERT_NE(copy.GetVudaException(), nullptr);
  EXPECT_EQ(copy.GetVudaException()->GetAdditionalInfo(), "dir");

  // A standard exception gives an error without a VUDA exception and without a VUDA code.
  const CRetCode foreign(std::make_shared<const std::logic_error>("boom"));
  EXPECT_TRUE(foreign.HasError());
  EXPECT_EQ(foreign.GetVudaException(), nullptr);
  EXPECT_EQ(foreign.GetErrorCode(), VUDAERR_NO_VUDA_CODE);
}

}  // namespace
}  // namespace ZENIT::VUDA
