#include "platform/runtime/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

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

// A failure of a layer of its own: a code, or a text the layer was given
// (like a backend failure, which may be a bare message).
using Failure = std::variant<int, std::string>;

Result<std::string, Failure> lookUp(int key) {
  if (key < 0) return Failure(key);
  if (key == 0) return Failure(std::string("no key"));
  return std::to_string(key);
}

TEST(ResultWithOwnErrorTest, KeepsTheErrorTypeThroughMapAndThenAndEquality) {
  EXPECT_EQ(lookUp(-3).error(), Failure(-3));
  EXPECT_EQ(lookUp(0).error(), Failure(std::string("no key")));

  auto length = lookUp(0).map([](const std::string& s) { return s.size(); });
  static_assert(std::is_same_v<decltype(length), Result<std::size_t, Failure>>);
  EXPECT_EQ(length.error(), Failure(std::string("no key")));
  EXPECT_EQ(lookUp(42).map([](const std::string& s) { return s.size(); }).value(), 2u);

  auto chained = lookUp(5).and_then([](const std::string&) { return lookUp(-1); });
  EXPECT_EQ(chained.error(), Failure(-1));
  EXPECT_EQ(lookUp(-1).value_or("none"), "none");

  EXPECT_EQ(lookUp(7), (Result<std::string, Failure>("7")));
  EXPECT_NE(lookUp(-1), lookUp(-2));  // both failed, with different errors
  EXPECT_NE(lookUp(-1), lookUp(1));

  Result<void, Failure> done;
  EXPECT_TRUE(done.ok());
  Result<void, Failure> refused = Failure(9);
  EXPECT_EQ(refused.map([] { return 1; }).error(), Failure(9));
  EXPECT_NE(done, refused);
}

TEST(ResultWithOwnErrorTest, ATextBuildingBothSidesIsTheValue) {
  // A string could become the value or the error's text alternative; it is
  // the value, and the error has to be built as the error type.
  Result<std::string, Failure> text = std::string("hello");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "hello");
  Result<std::string, Failure> failed = Failure(std::string("hello"));
  EXPECT_FALSE(failed.ok());
}

TEST(ResultWithOwnErrorTest, AnErrorStaysAnErrorWhenTheNextValueCouldHoldIt) {
  // The error is a text and the next step's value could be built from one.
  auto parse = [](const std::string& text) -> Result<int, std::string> {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::string("not a number");
    return std::stoi(text);
  };
  using Named = Result<std::optional<std::string>, std::string>;
  Named mapped = parse("x1").map([](int v) { return std::optional<std::string>(std::to_string(v)); });
  ASSERT_FALSE(mapped.ok());
  EXPECT_EQ(mapped.error(), "not a number");
  auto name = [](int v) { return Named(std::optional<std::string>(std::to_string(v))); };
  Named chained = parse("x1").and_then(name);
  ASSERT_FALSE(chained.ok());
  EXPECT_EQ(chained.error(), "not a number");
  EXPECT_EQ(parse("12").and_then(name).value(), "12");
}

struct Described {
  std::string describe() const { return "described failure"; }
  bool operator==(const Described&) const = default;
};

TEST(ResultWithOwnErrorDeathTest, AccessingTheValueOfAFailureAborts) {
  using WithDescription = Result<int, Described>;
  using WithFailure = Result<int, Failure>;
  using Done = Result<void, Failure>;
  EXPECT_DEATH((void)WithDescription(Described{}).value(), "described failure");
  EXPECT_DEATH((void)WithFailure(Failure(1)).value(), "without a description");
  EXPECT_DEATH(Done(Failure(1)).value(), "failed Result");
  EXPECT_DEATH((void)WithFailure(3).error(), "successful");
}

}  // namespace
}  // namespace zorb
