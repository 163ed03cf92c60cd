/*
 * Tests CAny and CParameter. Equality should hold only for the same type and value, and type
 * queries and typed access should follow what is stored. Copies should own their content, swap
 * should exchange content and the set flag, and a copied parameter should carry its attributes,
 * which are listed in key order.
 */
#include "VUDA/VUDAGeneric/Any.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "VUDA/VUDAGeneric/Parameter.h"

namespace ZENIT::VUDA {
namespace {

// One equality case; pszName becomes the suffix of the test's name.
struct SEqualityCase {
  const char* pszName;
  CAny a;
  CAny b;
  bool bEqual;
};

class AnyEquality : public testing::TestWithParam<SEqualityCase> {};

// Checks both operand orders, so the equality must be symmetric.
TEST_P(AnyEquality, EqualOnlyForTheSameTypeAndValue) {
  const SEqualityCase& c = GetParam();
  EXPECT_EQ(c.a == c.b, c.bEqual);
  EXPECT_EQ(c.b == c.a, c.bEqual);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AnyEquality,
    testing::Values(SEqualityCase{"SameLong", CAny(7L), CAny(7L), true},
                    SEqualityCase{"OtherLong", CAny(7L), CAny(8L), false},
                    SEqualityCase{"LongAgainstFloat", CAny(1L), CAny(1.0f), false},
                    SEqualityCase{"FloatExact", CAny(0.1f), CAny(0.1f), true},
                    SEqualityCase{"FloatNoTolerance", CAny(2.0f), CAny(2.0001f), false},
                    SEqualityCase{"SameString", CAny(std::string("Positive")), CAny(std::string("Positive")), true},
                    SEqualityCase{"OtherString", CAny(std::string("a")), CAny(std::string("A")), false},
                    SEqualityCase{"BothEmpty", CAny(), CAny(), true},
                    SEqualityCase{"EmptyAgainstValue", CAny(), CAny(0L), false}),
    [](const testing::TestParamInfo<SEqualityCase>& info) { return std::string(info.param.pszName); });

TEST(Any, HoldsItsTypeAndValueAndSaysWhetherSet) {
  const CAny empty;
  EXPECT_FALSE(empty.IsSet());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.type(), typeid(void));
  // Get<T> gives a pointer, and null when the value is empty or holds another type.
  EXPECT_EQ(empty.Get<long>(), nullptr);

  CAny value(2.5f);
  EXPECT_TRUE(value.IsSet());
  EXPECT_EQ(value.type(), typeid(float));
  EXPECT_TRUE(value.Holds<float>());
  EXPECT_EQ(value.Get<long>(), nullptr);
  ASSERT_NE(value.Get<float>(), nullptr);
  EXPECT_EQ(*value.Get<float>(), 2.5f);

  value.SetValue(std::string("Enhanced"));
  EXPECT_EQ(value.type(), typeid(std::string));
  EXPECT_EQ(*value.Get<std::string>(), "Enhanced");
  value.Clear();
  EXPECT_FALSE(value.IsSet());
  EXPECT_TRUE(value.IsEmpty());
}

TEST(Any, CopiesCloneTheContent) {
  CAny original(std::string("Ion Trap"));
  CAny copy(original);
  copy.SetValue(3L);
  EXPECT_EQ(*original.Get<std::string>(), "Ion Trap");

  CAny assigned;
  assigned = original;
  EXPECT_EQ(assigned, original);
  // Different addresses show that assignment gave the copy its own string.
  EXPECT_NE(assigned.Get<std::string>(), original.Get<std::string>()) << "no shared content";

  assigned = assigned;  // self-assignment keeps the value
  EXPECT_EQ(*assigned.Get<std::string>(), "Ion Trap");
}

TEST(Any, SwapExchangesContentAndFlag) {
  CAny a(5L);
  CAny b;
  // Unqualified, so argument-dependent lookup finds the swap for CAny.
  swap(a, b);
  EXPECT_FALSE(a.IsSet());
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_TRUE(b.IsSet());
  EXPECT_EQ(*b.Get<long>(), 5L);
}

TEST(Parameter, CopyCarriesValueAndEveryAttribute) {
  CParameter parameter(CAny(1.5f));
  parameter.SetAttribute("displayname", "Ion Polarity");
  parameter.SetAttribute("group", "Other");
  parameter.SetAttribute("simplindex", "12");

  CParameter copy(parameter);
  EXPECT_EQ(copy, parameter);
  EXPECT_EQ(*copy.Get<float>(), 1.5f);
  EXPECT_EQ(copy.GetAttribute("displayname"), "Ion Polarity");
  // Exactly the three attributes set above, with none added by copying.
  EXPECT_EQ(copy.Attributes().GetAttributeCount(), 3u);

  copy.SetAttribute("group", "Source");
  copy.SetValue(std::string("Positive"));
  EXPECT_EQ(parameter.GetAttribute("group"), "Other");
  EXPECT_TRUE(parameter.Holds<float>());
}

TEST(Parameter, MissingAttributeReadsEmptyAndKeysAreOrdered) {
  CParameter parameter;
  EXPECT_EQ(parameter.GetAttribute("unit"), "");
  EXPECT_FALSE(parameter.Attributes().HasAttribute("unit"));
  for (const char* pszKey : {"value", "group", "unit", "description"}) parameter.SetAttribute(pszKey, pszKey);
  std::string strOrder;
  for (const auto& [strKey, strValue] : parameter.Attributes().GetAttributes()) strOrder += strKey + ",";
  // Keys come out alphabetically whatever the order in which they were set.
  EXPECT_EQ(strOrder, "description,group,unit,value,");
}

}  // namespace
}  // namespace ZENIT::VUDA
