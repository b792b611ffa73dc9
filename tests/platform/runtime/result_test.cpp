#include "platform/runtime/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zorb {
namespace {

Result<int> parseDigit(char c) {
  if (c < '0' || c > '9') return Error("parse", std::string("not a digit: ") + c, 22);
  return c - '0';
}

TEST(ResultTest, HoldsValueOrError) {
  Result<int> good = parseDigit('7');
  ASSERT_TRUE(good.ok());
  EXPECT_TRUE(static_cast<bool>(good));
  EXPECT_EQ(good.value(), 7);
  EXPECT_EQ(good.value_or(-1), 7);

  Result<int> bad = parseDigit('x');
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().domain(), "parse");
  EXPECT_EQ(bad.error().code(), 22);
  EXPECT_EQ(bad.error().describe(), "parse(22): not a digit: x");
  EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(ResultTest, MapAndThenCarryTheFirstError) {
  auto doubled = parseDigit('4').map([](int v) { return v * 2; });
  EXPECT_EQ(doubled.value(), 8);

  auto asText = parseDigit('z').map([](int v) { return std::to_string(v); });
  static_assert(std::is_same_v<decltype(asText), Result<std::string>>);
  EXPECT_EQ(asText.error().domain(), "parse");

  auto chained = parseDigit('3').and_then([](int) { return parseDigit('?'); });
  EXPECT_EQ(chained.error().message(), "not a digit: ?");

  int seen = 0;
  Result<void> mappedToVoid = parseDigit('5').map([&](int v) { seen = v; });
  EXPECT_TRUE(mappedToVoid.ok());
  EXPECT_EQ(seen, 5);
}

TEST(ResultTest, MoveOnlyValuesMoveOut) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(9);
  std::unique_ptr<int> taken = std::move(r).value();
  EXPECT_EQ(*taken, 9);
  auto mapped = Result<std::unique_ptr<int>>(std::make_unique<int>(2)).map([](std::unique_ptr<int>&& p) {
    return *p + 1;
  });
  EXPECT_EQ(mapped.value(), 3);
}

TEST(ResultTest, VoidResultAndEquality) {
  Result<void> fine;
  EXPECT_TRUE(fine.ok());
  Result<void> failed = Error::cancelled("user left");
  EXPECT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().isCancelled());
  EXPECT_EQ(failed.map([] { return 1; }).error().message(), "user left");

  EXPECT_EQ(Result<int>(3), Result<int>(3));
  EXPECT_NE(Result<int>(3), Result<int>(Error("x")));
  EXPECT_EQ(Result<int>(Error("x", "m", 1)), Result<int>(Error("x", "m", 1)));
  EXPECT_NE(Error("x", "m", 1), Error("x", "m", 2));
}

TEST(ResultDeathTest, AccessingTheWrongSideAborts) {
  EXPECT_DEATH((void)parseDigit('x').value(), "not a digit");
  EXPECT_DEATH((void)parseDigit('1').error(), "successful");
}

}  // namespace
}  // namespace zorb
