/*
 * Compares pairs of view models with the equality operator, one table row for each case. Each side
 * starts as a copy of the same default model with at most one thing changed, so a wrong result
 * points straight at that field.
 */
#include "app/conversation/reasoning/zorb_thinking_view_model.h"

#include <gtest/gtest.h>

namespace zorb::conversation {
namespace {

using models::Message;

TEST(ZorbThinkingViewModelTest, EqualityComparesEveryFieldAndErrorsByDescription) {
  const ZorbThinkingViewModel base;
  auto with = [&](auto change) {
    ZorbThinkingViewModel m = base;
    change(m);
    return m;
  };
  // Static so that the lambdas in the table can call it without capturing anything.
  static const auto failed = [](const char* domain, const char* text) {
    return Message::State::failed(Error(domain, text));
  };
  // Errors are equal when their texts match, even from different domains. An optional date that is
  // absent differs from one that is present, and the two agents differ only in their last flag.
  const struct {
    const char* name;
    ZorbThinkingViewModel a, b;
    bool equal;
  } cases[] = {
      {"defaults", base, base, true},
      {"same error text, other domain", with([](auto& m) { m.messageState = failed("rpc", "Lost connection"); }),
       with([](auto& m) { m.messageState = failed("http", "Lost connection"); }), true},
      {"other error text", with([](auto& m) { m.messageState = failed("rpc", "Lost connection"); }),
       with([](auto& m) { m.messageState = failed("rpc", "Timed out"); }), false},
      {"start time absent vs present", base,
       with([](auto& m) { m.thinkingStartTime = models::Date::fromReferenceSeconds(5); }), false},
      {"completion date absent vs present", base,
       with([](auto& m) { m.zorbBrontalAgentsState.estimatedCompletionDate = models::Date::fromReferenceSeconds(9); }),
       false},
      {"an agent's started flag", with([](auto& m) { m.zorbBrontalAgentsState.agents = {{"0"}}; }),
       with([](auto& m) { m.zorbBrontalAgentsState.agents = {{"0", std::nullopt, 0, true}}; }), false},
      {"mode", base, with([](auto& m) { m.reasoningMode = ReasoningMode::plumbexer; }), false},
      {"finished flag", base, with([](auto& m) { m.isFinished = true; }), false},
  };
  // Compares the outcome with a bool, so one loop covers equal and unequal pairs alike.
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

}  // namespace
}  // namespace zorb::conversation
