// The steering script: effort markers, the closing line on what a request
// asked for, and the re-ask suggestions in a scripted reply.
#include "tools/devbackend/steering_script.h"

#include <gtest/gtest.h>

#include "tools/devbackend/scripted_assistant.h"

namespace zorb::devbackend {
namespace {

TEST(SteeringScript, EffortMarkersChooseTheDecisionAndTheSteeringModel) {
  static const struct {
    const char* prompt;
    std::optional<zorb_api::UiLayout::Effort> effort;
    const char* steer;
  } cases[] = {{"plan it [effort:low]", zorb_api::UiLayout::LOW, "zorb-4-expert"},
               {"[effort:high] plan it", zorb_api::UiLayout::HIGH, "zorb-4-fast"},
               {"plan it [effort:HIGH]", std::nullopt, ""},
               {"plan it", std::nullopt, ""}};
  for (const auto& c : cases) {
    const auto layout = effortDecision(c.prompt);
    ASSERT_EQ(layout.has_value(), c.effort.has_value()) << c.prompt;
    if (!layout) continue;
    EXPECT_EQ(layout->effort(), *c.effort) << c.prompt;
    EXPECT_EQ(layout->steer_model_id(), c.steer) << c.prompt;
  }
}

TEST(SteeringScript, TheReplySaysWhatTheRequestAskedFor) {
  zorb_api::AddResponseRequest request;
  request.set_message("plan it [effort:low] and suggest");
  request.set_model_name("zorb-4-expert");
  request.set_is_reasoning(true);
  request.set_plumbex_preset("deep");
  EXPECT_EQ(requestNote(request), "\n\nArrived: model zorb-4-expert, reasoning on, research preset deep.");
  request.set_message("plan it and suggest");
  EXPECT_EQ(requestNote(request), "");
  request.set_message("");  // a regeneration: no text, a parent turn
  request.set_parent_response_id("resp-1-user");
  request.set_is_reasoning(false);
  request.set_plumbex_preset("");
  EXPECT_EQ(requestNote(request), "\n\nArrived: model zorb-4-expert, reasoning off, research preset none.");
  request.set_parent_response_id("");
  EXPECT_EQ(requestNote(request), "");

  Turn turn{"conv-1", "plan it [effort:low] and suggest", "u1", "m1", "", "zorb-4-expert"};
  turn.requestNote = "\n\nArrived: model zorb-4-expert, reasoning off, research preset none.";
  const auto chunks = scriptReply(turn);
  std::string answer;
  bool sawLayout = false;
  std::vector<std::string> types;
  for (const auto& c : chunks) {
    if (c.has_token()) answer += c.token();
    sawLayout |= c.has_ui_layout();
    for (const auto& s : c.follow_up_suggestions().suggestions()) types.push_back(s.properties().follow_up_type());
  }
  EXPECT_TRUE(sawLayout);
  EXPECT_EQ(answer, chunks.back().model_response().message()) << "history holds the same text";
  EXPECT_NE(answer.find("Arrived: model zorb-4-expert"), std::string::npos);
  EXPECT_EQ(types, (std::vector<std::string>{"", "", "", "THINK_HARDER", "PLUMBEX"}));
}

}  // namespace
}  // namespace zorb::devbackend
