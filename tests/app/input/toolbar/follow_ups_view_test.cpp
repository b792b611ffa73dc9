// Follow-up chips and model steering: the composition a chip sends, the
// steering offer rule, and both end to end against the development backend
// (an ordinary chip, a re-ask chip and the steering chip each send a turn
// whose reply says what arrived).
#include "app/input/toolbar/follow_ups_view.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/models/wire_fields.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_document.h"

namespace zorb::input {
namespace {

using models::Message;
using Capability = models::Composition::Properties::Capability;
using State = Message::State::Case;

// Without a type the suggestion reads back as having the empty type, which is how an ordinary chip
// is found in the tests below.
models::FollowUpSuggestion followUp(const std::string& label, std::optional<std::string> type = std::nullopt) {
  return models::testing::followUpSuggestion(label, std::move(type));
}

// Leaves the state, effort and steering id at their defaults; tests that depend on them set them
// afterwards.
Message message(const std::string& id, models::Sender sender, const std::string& text) {
  Message m;
  m.localID = id;
  m.sender = sender;
  m.message = text;
  return m;
}

// A conversation whose messages follow one another.
models::Conversation conversationOf(std::vector<Message> messages) {
  // Starts at the second message, so the first one has no parent and a list of one is left as it
  // is. For u and z, the parent of z becomes u.
  for (std::size_t i = 1; i < messages.size(); ++i) messages[i].parentLocalID = messages[i - 1].localID;
  return models::Conversation({}, std::move(messages), foundation::Date::fromReferenceSeconds(0));
}

TEST(FollowUpCompositionTest, TheTypeChoosesTextAndCapability) {
  // The last message is the reply that carries the chip, and the one before it is the user's
  // question. A re-ask therefore sends "Why is the sky blue?" here.
  const auto asked = conversationOf({message("u", models::Sender::user, "Why is the sky blue?"),
                                     message("z", models::Sender::zorb, "Rayleigh scattering.")});
  const auto single = conversationOf({message("z", models::Sender::zorb, "Hello")});
  // There is a message before the last, but it is not the user's, so a re-ask finds no question
  // and falls back to the draft.
  const auto twoReplies = conversationOf({message("z1", models::Sender::zorb, "a"), message("z2", models::Sender::zorb, "b")});
  static const struct {
    const char* name;
    std::optional<std::string> type;
    int conversation;  // 0 asked, 1 single, 2 two replies
    const char* text;
    std::optional<Capability> capability;
  } cases[] = {
      {"no properties: the label", std::nullopt, 0, "Tell me more", std::nullopt},
      {"ordinary type: the label", "FOLLOW_UP", 0, "Tell me more", std::nullopt},
      {"letter case differs: ordinary", "think_harder", 0, "Tell me more", std::nullopt},
      {"think harder re-asks the question", "THINK_HARDER", 0, "Why is the sky blue?", Capability::think},
      {"plumbex re-asks the question", "PLUMBEX", 0, "Why is the sky blue?", Capability::plumbex},
      {"plumbex in a one-message chat: the composer's text", "PLUMBEX", 1, "draft", Capability::plumbex},
      {"no user message before the last: the composer's text", "THINK_HARDER", 2, "draft", Capability::think},
  };
  models::MessageAttachment file;
  file.localID = "file";
  for (const auto& c : cases) {
    models::Composition current;
    current.text = "draft";
    current.attachments = {file};
    const auto& conversation = c.conversation == 0 ? asked : c.conversation == 1 ? single : twoReplies;
    // Built from the current composition, so what the chip does not choose, the id and the
    // attachments, has to come through unchanged.
    const auto sent = FollowUps::composition(current, followUp("Tell me more", c.type), conversation);
    EXPECT_EQ(sent.text, c.text) << c.name;
    EXPECT_EQ(sent.properties.capability, c.capability) << c.name;
    EXPECT_EQ(sent.attachments.size(), 1u) << c.name << ": attachments go along";
    EXPECT_EQ(sent.id, current.id) << c.name;
  }
}

TEST(FollowUpCompositionTest, EmptyAndRepeatedLabelsAreDroppedWithALogLine) {
  std::vector<std::string> logged;
  // Repeats are judged by label alone: the third suggestion is dropped although its type differs
  // from the first one's.
  const auto shown = FollowUps::shown({followUp("Tell me more"), followUp(""), followUp("Tell me more", "PLUMBEX"),
                                       followUp("Odd", "SOMETHING_NEW")},
                                      [&](const std::string& line) { logged.push_back(line); });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(models::testing::label(shown[0]), "Tell me more");
  EXPECT_EQ(FollowUps::followUpType(shown[0]), "");  // the first of the repeats
  EXPECT_EQ(models::testing::label(shown[1]), "Odd");  // an unknown type stays, as an ordinary chip
  // One line for the empty label and one for the repeat; the unknown type is kept and logs
  // nothing.
  EXPECT_EQ(logged.size(), 2u);
}

TEST(ModelSteeringTest, RawValuesRoundTripAndUnknownOnesYieldNothing) {
  for (auto option : {ModelSteeringOption::thinkHarder, ModelSteeringOption::quickAnswer}) {
    EXPECT_EQ(ModelSteering::fromRawValue(ModelSteering::rawValue(option)), option);
  }
  // The match is exact on letter case: thinkHarder is the raw value, and this spelling is not.
  EXPECT_EQ(ModelSteering::fromRawValue("ThinkHarder"), std::nullopt);
  EXPECT_EQ(ModelSteering::fromRawValue(""), std::nullopt);
  EXPECT_EQ(ModelSteering::label(ModelSteeringOption::quickAnswer), "Quick Answer");
}

TEST(ModelSteeringTest, TheOfferRuleFollowsStateEffortSteeringIdImagesAndTheCurrentOffer) {
  using Change = ModelSteeringOffer::Change;
  using O = std::optional<ModelSteeringOption>;
  constexpr auto think = ModelSteeringOption::thinkHarder;
  constexpr auto quick = ModelSteeringOption::quickAnswer;
  // Each row starts from the offer in current, applies one message with the given state, effort,
  // steering id and images, and names the offer left over and the change reported. In the
  // streaming row think is on offer and effort 2 arrives, so quick takes its place and the change
  // is offered. In the first settled row quick is already on offer, and the same effort on a
  // finished message clears it.
  static const struct {
    const char* name;
    State state;
    std::int64_t effort;
    std::optional<std::string> steering;
    bool images;
    O current;
    O expected;
    Change change;
  } cases[] = {
      {"finished, effort 1, nothing offered", State::finished, 1, "s", false, std::nullopt, think, Change::offered},
      {"finished, effort 3, nothing offered", State::finished, 3, "s", false, std::nullopt, quick, Change::offered},
      {"streaming, effort 2", State::inProgress, 2, "s", false, think, quick, Change::offered},
      {"loading, effort 1, quick offered", State::loading, 1, "s", false, quick, think, Change::offered},
      {"settled while quick offered: cleared", State::finished, 2, "s", false, quick, std::nullopt, Change::cleared},
      {"failed while quick offered: cleared", State::failed, 0, std::nullopt, false, quick, std::nullopt, Change::cleared},
      {"settled while think offered, effort 0: kept", State::cancelled, 0, "s", false, think, think, Change::none},
      {"effort 0 never offers", State::finished, 0, "s", false, std::nullopt, std::nullopt, Change::none},
      {"no steering id never offers", State::finished, 1, std::nullopt, false, std::nullopt, std::nullopt, Change::none},
      {"images clear", State::inProgress, 1, "s", true, think, std::nullopt, Change::cleared},
      {"an effort past the known ones: quick", State::inProgress, 9, "s", false, think, quick, Change::offered},
      {"a negative effort: quick", State::finished, -1, "s", false, std::nullopt, quick, Change::offered},
      {"an empty steering id is an id", State::finished, 1, "", false, std::nullopt, think, Change::offered},
  };
  for (const auto& c : cases) {
    // The current offer, made by an earlier message.
    Message earlier = message("z0", models::Sender::zorb, "");
    earlier.state = Message::State::inProgress();
    earlier.modelSteeringId = "s";
    // Effort 1 produces the think offer and 2 the quick one, so this message seeds whichever offer
    // the row starts from. In rows with no current offer it stays in the conversation but is never
    // applied.
    earlier.effort = c.current == think ? 1 : 2;
    Message m = message("z1", models::Sender::zorb, "");
    // Turns the row's case into a state value, which for a failure needs an error to carry.
    // In-progress is the fallback, so a case added to the table without a branch here would
    // silently run as in-progress.
    m.state = c.state == State::finished    ? Message::State::finished()
              : c.state == State::failed    ? Message::State::failed(Error("x", "y"))
              : c.state == State::cancelled ? Message::State::cancelled()
              : c.state == State::loading   ? Message::State::loading()
                                            : Message::State::inProgress();
    m.effort = c.effort;
    m.modelSteeringId = c.steering;
    // One default image is enough, since the row only asks whether there are images.
    if (c.images) m.generatedImages.emplace_back();
    // Both messages are copied into the conversation, so their state, effort and steering id must
    // be set before this line.
    const auto selected = conversationOf({earlier, m});
    ModelSteeringOffer offer;
    // The seeding gets an empty callback, so its own announcement is not counted in shown.
    if (c.current) offer.apply(earlier, selected, {});
    // A wrong starting offer would make the rest of the row meaningless. The assertion ends the
    // whole test, so later rows are not run either.
    ASSERT_EQ(offer.option(), c.current) << c.name;
    std::vector<foundation::Json> shown;
    // The callback is told only about offers; clearing or keeping one shows up in the returned
    // change alone.
    EXPECT_EQ(offer.apply(m, selected, [&](foundation::Json p) { shown.push_back(std::move(p)); }), c.change)
        << c.name;
    EXPECT_EQ(offer.option(), c.expected) << c.name;
    // The chip offered is the one the effort names on its own.
    if (c.change == Change::offered) {
      EXPECT_EQ(offer.option(), ModelSteering::forEffort(c.effort)) << c.name;
    }
    EXPECT_EQ(offer.steeringModelId().has_value(), c.expected.has_value()) << c.name << ": set and cleared together";
    EXPECT_EQ(shown.size(), c.change == Change::offered ? 1u : 0u) << c.name;
    // In the rows that make an offer both the expected option and the steering id are set, so they
    // can be dereferenced here.
    if (!shown.empty()) {
      EXPECT_EQ(shown[0]["type"], std::string(ModelSteering::rawValue(*c.expected))) << c.name;
      EXPECT_EQ(shown[0]["steering_model_id"], *c.steering) << c.name;
    }
  }
  // A message of another conversation leaves the offer alone.
  ModelSteeringOffer offer;
  Message elsewhere = message("other", models::Sender::zorb, "");
  // In the table, effort 1 with a steering id brings up think harder; here the message is not in
  // the conversation passed in, so nothing is offered.
  elsewhere.effort = 1;
  elsewhere.modelSteeringId = "s";
  EXPECT_EQ(offer.apply(elsewhere, conversationOf({message("z1", models::Sender::zorb, "")}), {}), Change::none);
  EXPECT_FALSE(offer.option());
}

class FollowUpsEndToEndTest : public chat::testing::ChatViewModelFixture {
 protected:
  // Made anew for each send, so it carries the suggestions of the reply that is last at that
  // moment.
  FollowUpsViewConfig config() { return {.chat = vm_, .composer = composer_, .followUps = last().followUpSuggestions}; }
  // Waits for the turn a chip started and returns its finished reply.
  Message awaitReply(std::size_t previousCount) {
    // The earlier reply is already finished, so its state alone would end the wait at once; the
    // larger message count rules that out. Waiting until the conversation has no task leaves it
    // idle for the next send.
    runUntil([&] {
      auto messages = selected().messages;
      return messages.size() > previousCount && lastIs(State::finished) &&
             noTaskFor(store_->list().selectedConversationLocalID().value());
    });
    return last();
  }
  // A copy: the reply's list lives only as long as the copy `last` returns.
  models::FollowUpSuggestion chip(const std::string& type) {
    for (const auto& s : last().followUpSuggestions) {
      if (FollowUps::followUpType(s) == type) return s;
    }
    // Records the failure but does not stop the test, which goes on with an empty suggestion.
    ADD_FAILURE() << "no chip of type " << type;
    return {};
  }
};

TEST_F(FollowUpsEndToEndTest, AnOrdinaryChipSendsItsLabelAndAReAskSendsTheQuestionWithItsCapability) {
  send("Plan a weekend in Lisbon and suggest more [effort:low]");
  ASSERT_TRUE(lastIs(State::finished));
  ASSERT_EQ(last().followUpSuggestions.size(), 5u);

  // Counted before the chip is sent, since awaitReply waits for the list to grow past this number.
  const auto before = selected().messages.size();
  int announced = 0;
  auto sub = vm_->willSendComposition().sink([&](std::monostate) { ++announced; });
  FollowUps::send(config(), chip(""));
  EXPECT_EQ(announced, 1);
  auto reply = awaitReply(before);
  auto messages = selected().messages;
  // The turn adds the user's message and then the reply, so what the chip sent is the last message
  // but one.
  EXPECT_EQ(messages[messages.size() - 2].message, "Tell me more");
  auto pressed = chatHost_.eventsNamed("chat_follow_ups_pressed");
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0].properties["follow_up_type"], "");
  EXPECT_EQ(pressed[0].properties["text"], "Tell me more");

  // Ask again, then re-ask it with the thinking capability.
  send("Plan a weekend in Lisbon and suggest more [effort:low]");
  const auto beforeReask = selected().messages.size();
  FollowUps::send(config(), chip("THINK_HARDER"));
  reply = awaitReply(beforeReask);
  messages = selected().messages;
  // The question goes out word for word, and the chip's own label does not appear as the message.
  EXPECT_EQ(messages[messages.size() - 2].message, "Plan a weekend in Lisbon and suggest more [effort:low]");
  // The backend describes in its reply what arrived, so this shows that the capability travelled
  // with the request and was not just set on the composition.
  EXPECT_NE(reply.message.find("reasoning on"), std::string::npos) << reply.message;
}

TEST_F(FollowUpsEndToEndTest, TheSteeringChipRegeneratesWithTheSteeringModel) {
  send("Plan a weekend in Lisbon [effort:low]");
  ASSERT_TRUE(lastIs(State::finished));
  ModelSteeringOffer offer;
  std::vector<foundation::Json> shown;
  // The offer is applied by hand to the finished reply, with no view involved. Its low effort is
  // what brings up think harder.
  EXPECT_EQ(offer.apply(last(), selected(), [&](foundation::Json p) { shown.push_back(std::move(p)); }),
            ModelSteeringOffer::Change::offered);
  ASSERT_EQ(offer.option(), ModelSteeringOption::thinkHarder);
  EXPECT_EQ(offer.steeringModelId(), "zorb-4-expert");
  ASSERT_EQ(shown.size(), 1u);

  // Steering regenerates the reply instead of adding a turn, so a changed id on the last message,
  // not a larger count, tells that the new reply has taken its place.
  const std::string replaced = last().localID;
  ASSERT_TRUE(ModelSteering::steer(*vm_, *offer.option(), offer.steeringModelId()));
  // Both conditions are needed: the old reply is finished too, and the new one has its own id
  // before it is done.
  runUntil([&] { return last().localID != replaced && lastIs(State::finished); });
  EXPECT_NE(last().message.find("Arrived: model zorb-4-expert"), std::string::npos) << last().message;
  auto selectedEvents = chatHost_.eventsNamed("chat_model_steering_selected");
  ASSERT_EQ(selectedEvents.size(), 1u);
  EXPECT_EQ(selectedEvents[0].properties["type"], "thinkHarder");
  EXPECT_EQ(selectedEvents[0].properties["steering_model_id"], "zorb-4-expert");
  // Without a steering id the chip does nothing.
  EXPECT_FALSE(ModelSteering::steer(*vm_, ModelSteeringOption::quickAnswer, std::nullopt));
}

}  // namespace
}  // namespace zorb::input
