// The input bar's state on virtual time: derived conditions, the reactions
// to the engine, the configuration and the sidebars, the focus handler,
// video prompts, tips and the opening count, the transcript with its undo,
// the character limits and the three submission roads.
#include "app/imagegen/input/image_mode_input_model.h"

#include <gtest/gtest.h>

#include "app/chat/user/imagegen_settings.h"
#include "tests/app/imagegen/input/image_input_fixture.h"
#include "platform/foundation/json_text.h"

namespace zorb::imagegen {
namespace {

using testing::ImageInputWorld;
using testing::item;
using State = ImageGenerationConnectionState;
using Status = ImageModeTranscriptionStatus;

// The world is declared before the model, so it is built first and destroyed last; the model holds
// pointers into it. start() runs in SetUp(), so tests that change the configuration do so on a
// running model and see its reactions.
class ImageModeInputModelTest : public ::testing::Test {
 protected:
  void SetUp() override { model_.start(); }
  ImageInputWorld world_;
  ImageModeInputModel model_{world_.services()};
};

TEST_F(ImageModeInputModelTest, DerivedConditionsFollowTheState) {
  // The fields up to `saved` are the state to set up; the booleans on the last line are what the
  // bar must then show.
  struct Case {
    const char* name;
    std::optional<LumoraImage> lightbox;
    std::optional<bool> customOptions;
    bool videoPrompt;
    bool focus;
    std::int64_t saved;
    bool inputRow, fieldEnabled, library, speak, camera, send;
  };
  const LumoraImage generated = item(false, "a.png");
  const LumoraImage uploaded = item(true, "u.png", "asset");
  // An upload still under way: it has neither URL nor asset id, just the mark of the user's own
  // image. That is what disables the field in its row of the table.
  const LumoraImage uploading = item(true, std::nullopt);
  const Case cases[] = {
      {"new prompt", std::nullopt, false, false, false, 0, true, true, false, true, true, false},
      {"saved posts show the library", std::nullopt, false, false, false, 1, true, true, true, true, true, false},
      {"focus hides library, speak and camera", std::nullopt, false, false, true, 3, true, true, false, false, false,
       true},
      {"generated image in the lightbox", generated, false, false, false, 1, true, true, true, true, true, false},
      {"uploaded image without editing hides the row", uploaded, false, false, false, 1, false, true, true, true,
       true, false},
      {"absent switch counts as off", uploaded, std::nullopt, false, false, 1, false, true, true, true, true, false},
      {"uploaded image with editing", uploaded, true, false, false, 1, true, true, false, false, false, false},
      {"upload unfinished dims the field", uploading, true, false, false, 1, true, false, false, false, false, false},
      {"video prompt keeps the row for an upload", uploaded, false, true, false, 1, true, true, false, true, false,
       false},
  };
  // One model serves the whole table, so each row sets all five inputs again and nothing carries
  // over from the row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world_.engine->currentLightboxDisplayedImage.send(c.lightbox);
    world_.configuration.ios_lumora_user_uploaded_image_custom_options_enabled.send(c.customOptions);
    // Set on the model directly, because a request through the engine would also change the text
    // and the focus, which are separate columns here.
    model_.video().prompt = c.videoPrompt ? std::optional<LumoraPrompt>(LumoraPrompt{}) : std::nullopt;
    model_.savedPostsCount = c.saved;
    // For rows without focus this repeats the current value and changes nothing. That matters to
    // the video prompt row, as a real blur with blank text would end the prompt.
    model_.setFocus(c.focus);
    EXPECT_EQ(model_.showsInputRow(), c.inputRow);
    EXPECT_EQ(model_.isFieldEnabled(), c.fieldEnabled);
    EXPECT_EQ(model_.showsLibraryButton(), c.library);
    EXPECT_EQ(model_.speech().showsSpeakButton(), c.speak);
    EXPECT_EQ(model_.camera().showsButton(), c.camera);
    EXPECT_EQ(model_.showsSendButton(), c.send);
    model_.setFocus(false);
  }
}

TEST_F(ImageModeInputModelTest, SpeakButtonStaysWhileListeningAndUndoHidesWithFocus) {
  // A request id is enough for the undo button; no bubble has to be on show.
  model_.speech().latestRequestID = "r1";
  EXPECT_TRUE(model_.speech().showsUndoButton());
  model_.setFocus(true);
  EXPECT_FALSE(model_.speech().showsUndoButton());
  EXPECT_FALSE(model_.speech().showsSpeakButton());
  // Listening outranks focus: the button was hidden by the focus and returns so that the user can
  // stop. Editing a prompt, set below, hides it even so.
  model_.speech().setTranscriptionStatus(Status::transcriptionStartedLock);
  EXPECT_TRUE(model_.speech().showsSpeakButton());
  model_.isEditing = true;
  EXPECT_FALSE(model_.speech().showsSpeakButton());
}

TEST_F(ImageModeInputModelTest, PlaceholdersFollowConnectionAndMode) {
  const std::pair<State, const char*> states[] = {{State::disconnected, "Tap to reconnect"},
                                                  {State::connecting, "Connecting..."},
                                                  {State::connected, "Type to lumora"},
                                                  {State::reconnecting, "Reconnecting..."}};
  for (const auto& [state, text] : states) {
    // With no lightbox and no video prompt, the connection state alone picks the text.
    world_.engine->isConnected.send(state);
    EXPECT_EQ(model_.placeholder().first, text);
  }
  world_.configuration.ios_lumora_user_uploaded_image_custom_options_enabled.send(true);
  // An uploaded image with editing switched on replaces the connection's text, although the feed
  // was last reported as reconnecting.
  world_.engine->currentLightboxDisplayedImage.send(item(true, "u.png", "asset"));
  EXPECT_EQ(model_.placeholder(), std::make_pair(std::string("Edit uploaded image"), 1.0));
  EXPECT_TRUE(model_.lightbox().showsPencil());
  // Focusing once and leaving marks the first focus, which retires the pencil and changes the
  // wording for as long as this lightbox stays open.
  model_.setFocus(true);
  model_.setFocus(false);
  EXPECT_EQ(model_.placeholder().first, "Type to edit image");
  EXPECT_FALSE(model_.lightbox().showsPencil());
  // A lightbox closing forgets the first focus.
  world_.engine->currentLightboxDisplayedImage.send(std::nullopt);
  EXPECT_FALSE(model_.lightbox().hasHadFirstFocus);
  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{}, item(false, "a.png"), true});
  EXPECT_EQ(model_.placeholder().first, "Say something");
  EXPECT_EQ(model_.video().icon(), "zorb-waveform");
  // The same request with the speech flag off: both the wording and the icon go from speaking to
  // typing.
  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{}, item(false, "a.png"), false});
  EXPECT_EQ(model_.placeholder().first, "Type to generate video");
  EXPECT_EQ(model_.video().icon(), "zorb-video");
}

TEST_F(ImageModeInputModelTest, FocusChangesReachTheEngine) {
  std::vector<bool> focus;
  std::vector<bool> popover;
  auto a = world_.engine->inputHasFocusChanged.sink([&](bool f) { focus.push_back(f); });
  // Opened before focusing, so that closing it shows up as a change. The sink below receives this
  // true on subscribing, which is why the expected list begins with it.
  world_.engine->isPresentingCameraPopover.send(true);
  auto b = world_.engine->isPresentingCameraPopover.sink([&](bool p) { popover.push_back(p); });
  // One focus request sets off the whole chain checked below: the education tip goes, the feed
  // reconnects, the popover closes and the speak button hides.
  world_.engine->setInputFocused.send(true);
  EXPECT_TRUE(model_.hasFocus());
  EXPECT_TRUE(model_.lightbox().hasHadFirstFocus);
  EXPECT_EQ(world_.showEducation.value(), std::nullopt);
  EXPECT_EQ(world_.reconnects, 1);
  EXPECT_EQ(popover, (std::vector<bool>{true, false}));
  EXPECT_FALSE(model_.speech().showSpeakButton);
  // The same value again changes nothing.
  world_.engine->setInputFocused.send(true);
  world_.engine->setInputFocused.send(false);
  // Two entries for three requests: the repeated true was not passed on.
  EXPECT_EQ(focus, (std::vector<bool>{true, false}));
  EXPECT_TRUE(model_.speech().showSpeakButton);
  // Still one, as losing the focus does not reconnect.
  EXPECT_EQ(world_.reconnects, 1);
}

TEST_F(ImageModeInputModelTest, BlurWithBlankTextEndsTheVideoPromptButKeepsTheSourceImage) {
  LumoraImage source = item(false, "a.png");
  source.originalPrompt = "  a red fox \n";
  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{}, source, true});
  // The field opens with the source image's original prompt, stripped of the blanks and the line
  // break around it.
  EXPECT_EQ(model_.text(), "a red fox");
  EXPECT_TRUE(model_.hasFocus());
  model_.setText("   ");
  // Blank text at blur means the user gave up on the video, so prompt and speech flag go. The
  // source image stays for whatever still refers to it.
  model_.setFocus(false);
  EXPECT_FALSE(model_.video().prompt);
  EXPECT_FALSE(model_.video().isSpeech);
  EXPECT_TRUE(model_.video().sourceImage);
  // Withdrawn by the engine: everything goes and the field loses focus.
  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{}, source, false});
  model_.setText("keep");
  // An empty request is the engine taking the prompt back. The text goes although it is not blank,
  // unlike at a blur.
  world_.engine->showVideoPrompt.send(std::nullopt);
  EXPECT_FALSE(model_.video().sourceImage);
  EXPECT_EQ(model_.text(), "");
  EXPECT_FALSE(model_.hasFocus());
}

TEST_F(ImageModeInputModelTest, EngineRequestsEditTextAndFocus) {
  int stops = 0;
  auto s = world_.engine->forceStopSpeaking.sink([&](std::monostate) { ++stops; });
  LumoraPrompt p;
  p.prompt = "castle";
  // Edit mode does four things at once: it fills the field, marks the bar as editing, takes the
  // focus and stops listening, so that speech cannot overwrite the text being edited.
  world_.engine->setInputTextEditMode.send(p);
  EXPECT_EQ(model_.text(), "castle");
  EXPECT_TRUE(model_.isEditing);
  EXPECT_TRUE(model_.hasFocus());
  EXPECT_EQ(model_.prompt, p);
  EXPECT_EQ(stops, 1);
  // While a prompt is being edited the field may grow to 50 lines.
  EXPECT_EQ(model_.lineLimit(), 50);
  world_.engine->removeEditMode.send({});
  EXPECT_FALSE(model_.isEditing);
  p.prompt = "tower";
  world_.engine->setInputText.send(p);
  EXPECT_EQ(model_.text(), "tower");
  // Here the engine reports that a prompt is being edited elsewhere, which hides the input row
  // altogether.
  world_.engine->isEditingPrompt.send(true);
  EXPECT_FALSE(model_.showsInputRow());
  // The model keeps the number of posts, not the posts; that number decides whether the library
  // button shows.
  world_.engine->savedPostsUpdated.send({LumoraPost{}, LumoraPost{}});
  EXPECT_EQ(model_.savedPostsCount, 2);
}

TEST_F(ImageModeInputModelTest, EditSendWaitsForTheLastEditTurn) {
  world_.configuration.ios_lumora_user_uploaded_image_custom_options_enabled.send(true);
  LumoraImageEditConversation running;
  // Two turns, the first finished and the last not. The last one decides, so sending has to wait.
  running.messages.push_back({.isFinished = true});
  running.messages.push_back({.isFinished = false});
  world_.editConversations["asset"] = running;
  world_.engine->currentLightboxDisplayedImage.send(item(true, "u.png", "asset"));
  EXPECT_FALSE(model_.lightbox().allowImageEditSend);
  model_.setText("make it blue");
  EXPECT_FALSE(model_.sendEnabled());
  // Submitting applies the same condition as the button, so a send from the keyboard is refused
  // too.
  model_.submitIfAllowed();
  EXPECT_TRUE(world_.edits.empty());
  // Changing the conversation is not noticed by itself. The model looks again when the engine
  // names this image's asset id, and an announcement for "other" leaves the answer as it was.
  world_.editConversations["asset"].messages.back().isFinished = true;
  world_.engine->imageAssetIDToImageEditConversationChangedFor.send("other");
  EXPECT_FALSE(model_.lightbox().allowImageEditSend);
  world_.engine->imageAssetIDToImageEditConversationChangedFor.send("asset");
  EXPECT_TRUE(model_.lightbox().allowImageEditSend);
}

TEST_F(ImageModeInputModelTest, LeftSidebarUnfocusesBelowTwoThirdsAndClosesThePopoverOnceOpening) {
  std::vector<bool> popover;
  auto s = world_.engine->isPresentingCameraPopover.sink([&](bool p) { popover.push_back(p); });
  model_.setFocus(true);
  // Drops what subscribing and focusing have published, so the list holds just the sidebar's
  // effects.
  popover.clear();
  // Exactly 0.66 still keeps the focus, while the popover is already told to close. At 0 the focus
  // goes, and the popover is not told a second time.
  world_.sidebars->leftbarShownPercent.send(0.66);
  EXPECT_TRUE(model_.hasFocus());
  EXPECT_EQ(popover, std::vector<bool>{false});
  world_.sidebars->leftbarShownPercent.send(0);
  EXPECT_FALSE(model_.hasFocus());
  EXPECT_EQ(popover, std::vector<bool>{false});
}

TEST_F(ImageModeInputModelTest, TipsAreRaisedOnceEachAtTheirThresholds) {
  world_.loadDefaults();
  world_.configuration.ios_lumora_should_show_speak_tip.send(true);
  world_.configuration.ios_lumora_should_show_upload_tip.send(true);
  auto& settings = world_.settings();
  // The current page is delivered at subscription: the model started on
  // the chat page, so nothing was counted.
  EXPECT_EQ(settings.get(chat::keys::lumoraOpenedFeedCount), 0);
  // Opening 1 of 4. Both thresholds are 2, so no tip is due yet.
  world_.sidebars->isSidebarShown.send(appui::SidebarLayout::lumora);
  EXPECT_FALSE(model_.speech().showSpeakTip);
  // Leaving the page is not counted; the next line is opening 2, which reaches the speak tip's
  // threshold.
  world_.sidebars->isSidebarShown.send(appui::SidebarLayout::none);
  world_.sidebars->isSidebarShown.send(appui::SidebarLayout::lumora);
  EXPECT_TRUE(model_.speech().showSpeakTip);
  // The upload tip's threshold of 2 is reached as well, but an opening raises one tip at most, so
  // it waits for opening 3.
  EXPECT_FALSE(model_.camera().showUploadTip);
  world_.sidebars->isSidebarShown.send(appui::SidebarLayout::lumora);
  EXPECT_TRUE(model_.camera().showUploadTip);
  // Put away by hand, so that opening 4 would show if either tip were raised again. The stored
  // flags checked at the end prevent that.
  model_.speech().showSpeakTip = model_.camera().showUploadTip = false;
  world_.sidebars->isSidebarShown.send(appui::SidebarLayout::lumora);
  EXPECT_FALSE(model_.speech().showSpeakTip || model_.camera().showUploadTip);
  EXPECT_EQ(settings.get(chat::keys::lumoraOpenedFeedCount), 4);
  EXPECT_TRUE(settings.get(chat::keys::lumoraHasShownSpeakTip));
  EXPECT_TRUE(settings.get(chat::keys::lumoraHasShownUploadTip));
}

TEST_F(ImageModeInputModelTest, TipsWaitForTheWholeConfigurationButOpeningsCount) {
  world_.configuration.ios_lumora_should_show_speak_tip.send(true);
  // The threshold is 1 and the switch is on, but loadDefaults() was not called, so the other
  // values are still absent. The tip is held back while the opening is stored.
  world_.configuration.ios_lumora_should_show_speak_tip_after_feed_opened_n_times.send(1);
  world_.sidebars->isSidebarShown.send(appui::SidebarLayout::lumora);
  EXPECT_FALSE(model_.speech().showSpeakTip);
  EXPECT_EQ(world_.settings().get(chat::keys::lumoraOpenedFeedCount), 1);
  // A hidden input section does not count: its subscriptions are gone.
  world_.engine->showInputView.send(false);
  world_.sidebars->isSidebarShown.send(appui::SidebarLayout::lumora);
  EXPECT_EQ(world_.settings().get(chat::keys::lumoraOpenedFeedCount), 1);
  // Showing it again on the image page counts that appearance.
  world_.engine->showInputView.send(true);
  // Subscribing again delivers the current page at once. It is still the image page, so the count
  // goes from 1 to 2 without a page change.
  EXPECT_EQ(world_.settings().get(chat::keys::lumoraOpenedFeedCount), 2);
}

TEST_F(ImageModeInputModelTest, SpeakTipTapStartsListening) {
  int starts = 0;
  auto s = world_.engine->forceStartSpeaking.sink([&](std::monostate) { ++starts; });
  model_.speech().showSpeakTip = true;
  model_.speech().speakTipTapped();
  EXPECT_FALSE(model_.speech().showSpeakTip);
  EXPECT_EQ(starts, 1);
}

// ---- Transcript -------------------------------------------------------------

TEST_F(ImageModeInputModelTest, AcceptedUtteranceKeepsOnlyThePromptAfterSixSeconds) {
  // The pair is the words and the request id. A received utterance opens the bubble, and an
  // acceptance with the same id adds the derived prompt to it.
  world_.engine->receivedUtterance.send({"draw a cat", "r1"});
  ASSERT_TRUE(model_.speech().utterance);
  EXPECT_EQ(model_.speech().utterance->utterance, "draw a cat");
  world_.engine->acceptedConfirmation.send({"A cat", "r1"});
  EXPECT_EQ(model_.speech().utterance->confirmation, "A cat");
  EXPECT_EQ(model_.speech().latestRequestID, "r1");
  // The words are dropped six seconds after the acceptance: still there at 5.9, gone at 6.1, with
  // the derived prompt remaining.
  world_.advance(5.9);
  EXPECT_TRUE(model_.speech().utterance->utterance);
  world_.advance(0.2);
  EXPECT_FALSE(model_.speech().utterance->utterance);
  EXPECT_EQ(model_.speech().utterance->confirmation, "A cat");
  // A late rejection of the same request leaves the derived prompt.
  world_.engine->rejectedUtterance.send({"x", "r1"});
  // Longer than the six seconds a rejection waits. When the wait ends the bubble already has its
  // prompt, so it stays.
  world_.advance(7);
  EXPECT_TRUE(model_.speech().utterance);
  world_.engine->removeUtterance.send({});
  EXPECT_FALSE(model_.speech().utterance);
  EXPECT_FALSE(model_.speech().latestRequestID);
}

TEST_F(ImageModeInputModelTest, DelayedChecksCompareRequestIds) {
  world_.engine->receivedUtterance.send({"first", "r1"});
  world_.engine->rejectedUtterance.send({"first", "r1"});
  // With no acceptance in between, the rejection finds the bubble of its own request and removes
  // it whole.
  world_.advance(6.1);
  EXPECT_FALSE(model_.speech().utterance);

  // An acceptance of another request writes into the shown bubble, but its
  // removal of the words finds another id.
  world_.engine->receivedUtterance.send({"second", "r2"});
  world_.engine->acceptedConfirmation.send({"Other", "r3"});
  EXPECT_EQ(model_.speech().utterance->confirmation, "Other");
  EXPECT_EQ(model_.speech().latestRequestID, "r3");
  // The removal set up by "r3" comes due now and finds the bubble of "r2", so the words stay.
  world_.advance(6.1);
  EXPECT_EQ(model_.speech().utterance->utterance, "second");

  // A new utterance within the six seconds replaces the bubble.
  world_.engine->acceptedConfirmation.send({"Fourth", "r2"});
  world_.advance(3);
  world_.engine->receivedUtterance.send({"fifth", "r5"});
  // 3 and 3.1 seconds make 6.1 since the acceptance of "r2". Its delayed removal runs, finds "r5"
  // in the bubble and leaves it alone.
  world_.advance(3.1);
  EXPECT_EQ(model_.speech().utterance->utterance, "fifth");
  EXPECT_FALSE(model_.speech().utterance->confirmation);

  // Events for unknown or stale ids never invent a bubble.
  world_.engine->removeUtterance.send({});
  world_.engine->rejectedUtterance.send({"?", "nobody"});
  world_.engine->acceptedConfirmation.send({"Late", "stale"});
  world_.advance(7);
  EXPECT_FALSE(model_.speech().utterance);
  // An acceptance without a bubble still records its request id, so the prompt it stands for can
  // be undone.
  EXPECT_EQ(model_.speech().latestRequestID, "stale");
}

TEST_F(ImageModeInputModelTest, UndoSendsItsRequestIdOnce) {
  std::vector<std::string> deleted;
  auto s = world_.engine->deleteRequestIDSection.sink([&](const std::string& id) { deleted.push_back(id); });
  world_.engine->receivedUtterance.send({"dog", "r1"});
  world_.engine->acceptedConfirmation.send({"A dog", "r1"});
  model_.speech().undoLastPrompt();
  // The first call used up the request id, so the second has nothing to send and the engine hears
  // of one deletion.
  model_.speech().undoLastPrompt();
  EXPECT_EQ(deleted, std::vector<std::string>{"r1"});
  EXPECT_FALSE(model_.speech().utterance);
  EXPECT_FALSE(model_.speech().showsUndoButton());
}

TEST_F(ImageModeInputModelTest, TappingTheDerivedPromptEditsTheLastPrompt) {
  int stops = 0;
  auto s = world_.engine->forceStopSpeaking.sink([&](std::monostate) { ++stops; });
  world_.engine->receivedUtterance.send({"dog", "r1"});
  world_.engine->acceptedConfirmation.send({"A dog", "r1"});
  model_.setText("mine");
  model_.speech().editConfirmedPrompt();  // no last prompt: nothing changes
  EXPECT_TRUE(model_.speech().utterance);
  EXPECT_EQ(model_.text(), "mine");
  EXPECT_EQ(stops, 0);
  // The hook reads this at the moment of the tap. The field receives the engine's last prompt, "A
  // dog on a hill", and not the shorter confirmation "A dog" from the bubble.
  world_.lastPrompt = LumoraPrompt{.prompt = "A dog on a hill"};
  model_.speech().editConfirmedPrompt();
  EXPECT_EQ(model_.text(), "A dog on a hill");
  EXPECT_TRUE(model_.hasFocus());
  EXPECT_FALSE(model_.speech().utterance);
  // The request id stays although the bubble is gone, because the prompt already drawn can still
  // be undone.
  EXPECT_EQ(model_.speech().latestRequestID, "r1");
  EXPECT_EQ(stops, 1);
}

// ---- Limits ---------------------------------------------------------------------

TEST_F(ImageModeInputModelTest, LimitsCountGraphemeClusters) {
  world_.configuration.ios_lumora_prompt_max_chars.send(3);
  struct Case {
    const char* typed;
    const char* kept;
  };
  // The limit is 3. "abcd" has 4 characters and loses one. A thumb with its skin tone is two code
  // points but counts once, as does an e with a combining accent, so a cut does not split them. "
  // abcd" counts as 4 without its blanks and is cut to the first 3 of the whole text; "  abc"
  // counts as 3 and stays, blanks included.
  const Case cases[] = {
      {"abcd", "abc"},
      {"👍🏽👍🏽👍🏽👍🏽", "👍🏽👍🏽👍🏽"},
      {"e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", "e\xCC\x81" "e\xCC\x81" "e\xCC\x81"},
      // Leading blanks count against the cut, not the check.
      {"  abcd", "  a"},
      {"  abc", "  abc"},
      {"abc\n\n", "abc\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Emptied first, so that each row is typed into a blank field.
    model_.setText("");
    model_.setText(c.typed);
    EXPECT_EQ(model_.text(), c.kept);
  }
}

TEST_F(ImageModeInputModelTest, CounterShowsFromSeventyPercentAndTurnsYellowThenRed) {
  world_.configuration.ios_lumora_prompt_max_chars.send(10);
  using Tint = PromptCounter::Tint;
  struct Case {
    std::size_t length;
    std::int64_t remaining;
    Tint tint;
    bool visible;
  };
  // With a limit of 10, `remaining` is 10 less the length. The counter shows from 7 characters, is
  // yellow at 8 and 9, and turns red at 10, where nothing remains.
  const Case cases[] = {{6, 4, Tint::normal, false}, {7, 3, Tint::normal, true}, {8, 2, Tint::yellow, true},
                        {9, 1, Tint::yellow, true},   {10, 0, Tint::red, true}};
  for (const auto& c : cases) {
    model_.setText(std::string(c.length, 'x'));
    auto counter = model_.limit().counter();
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->remaining, c.remaining) << c.length;
    EXPECT_EQ(counter->tint, c.tint) << c.length;
    EXPECT_EQ(counter->visible, c.visible) << c.length;
  }
  EXPECT_TRUE(model_.sendEnabled());  // exactly at the limit
  // The eleventh character is cut as the text is set, so the field cannot go past the limit.
  model_.setText(std::string(11, 'x'));
  EXPECT_EQ(model_.text().size(), 10u);
}

TEST_F(ImageModeInputModelTest, AbsentOrOddLimitsLeaveTheTextAlone) {
  // Far longer than the default limits, but no limit has been loaded, so nothing is cut and there
  // is no counter.
  const std::string longText(500, 'y');
  model_.setText(longText);
  EXPECT_EQ(model_.text(), longText);
  EXPECT_FALSE(model_.limit().counter());
  EXPECT_TRUE(model_.limit().isWithin());
  // Zero and negative limits count as no limit; taken literally they would empty the field or
  // block sending.
  for (std::int64_t odd : {0, -5}) {
    world_.configuration.ios_lumora_prompt_max_chars.send(odd);
    // One more letter makes this a real change of text, so the limit handling runs under the odd
    // value.
    model_.setText(longText + "z");
    EXPECT_EQ(model_.text(), longText + "z") << odd;
    EXPECT_TRUE(model_.sendEnabled()) << odd;
    model_.setText(longText);
  }
}

TEST_F(ImageModeInputModelTest, SpeechVideoWithOnlyThePromptLimitChecksButDoesNotCut) {
  world_.configuration.ios_lumora_prompt_max_chars.send(5);
  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{}, item(false, "a.png"), true});
  // Eight characters against a prompt limit of 5. For speech, cutting and the counter need the
  // speech limit, which is absent, while the check falls back to the prompt limit and fails. Once
  // the speech limit of 10 arrives, the check uses that and 8 passes.
  model_.setText("abcdefgh");
  EXPECT_EQ(model_.text(), "abcdefgh");
  EXPECT_FALSE(model_.limit().counter());
  EXPECT_FALSE(model_.limit().isWithin());
  world_.configuration.ios_lumora_speech_prompt_max_chars.send(10);
  EXPECT_TRUE(model_.limit().isWithin());
}

TEST_F(ImageModeInputModelTest, SendIsRefusedForBlankText) {
  // The last one is the ideographic space U+3000 in UTF-8, so blank means Unicode white space and
  // not just ASCII.
  for (const char* blank : {"", "   ", "\n\n", "\xE3\x80\x80"}) {
    model_.setText(blank);
    model_.setFocus(true);
    // Focus alone shows the button; whether it can be pressed depends on the text. After the blur,
    // blank text no longer keeps it on show.
    EXPECT_TRUE(model_.showsSendButton());
    EXPECT_FALSE(model_.sendEnabled());
    model_.submitIfAllowed();
    model_.setFocus(false);
    EXPECT_FALSE(model_.showsSendButton()) << blank;
  }
  EXPECT_TRUE(world_.sentPrompts.empty());
}

// ---- Submission ---------------------------------------------------------------

TEST_F(ImageModeInputModelTest, NewPromptGoesToTheEngineAndResetsTheRow) {
  model_.setFocus(true);
  model_.isEditing = true;
  model_.setText(" a lighthouse ");
  model_.submitIfAllowed();
  ASSERT_EQ(world_.sentPrompts.size(), 1u);
  // The blanks around the text are sent as typed: trimming serves the checks and does not alter
  // the prompt. The id is the first from the world's counter.
  EXPECT_EQ(world_.sentPrompts[0], std::make_pair(std::string(" a lighthouse "), std::string("req-1")));
  EXPECT_EQ(model_.text(), "");
  EXPECT_FALSE(model_.hasFocus());
  EXPECT_FALSE(model_.isEditing);
  EXPECT_FALSE(model_.prompt);
}

TEST_F(ImageModeInputModelTest, VideoPromptCancelsTheEarlierConversationAndLikesTheSource) {
  world_.engine->isConnected.send(State::connected);
  LumoraImage source = item(false, "a.png", "asset-1");
  source.prompt.prompt = "the source's own prompt";
  // Conversations are looked up by the image's URL. This entry says a video of the same image was
  // started before, so a new one has to cancel "conv-9".
  world_.videoConversations[*source.imageURL] = "conv-9";
  std::vector<std::pair<std::string, bool>> liked;
  auto s = world_.engine->setLightboxLiked.sink([&](const auto& l) { liked.push_back(l); });

  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{.prompt = "opened with"}, source, false});
  // Three prompts are in play: the source's own, the one the request opened with and this typed
  // one. The typed one must reach makeVideo.
  model_.setText("zoom out slowly");
  model_.submitIfAllowed();
  // The cancellation and the progress run after the submission returned.
  EXPECT_TRUE(world_.cancelled.empty());
  world_.loop.runUntilIdle();
  EXPECT_EQ(world_.cancelled, std::vector<std::string>{"conv-9"});
  // Progress is reported under the asset id when the image has one.
  EXPECT_EQ(world_.progressUpdates, (std::vector<std::pair<std::string, double>>{{"asset-1", 0.5}}));
  ASSERT_EQ(world_.videos.size(), 1u);
  EXPECT_EQ(world_.videos[0].prompt, "zoom out slowly");
  EXPECT_EQ(world_.videos[0].mode, "normal");
  EXPECT_EQ(world_.videos[0].source, "video_prompt");
  EXPECT_FALSE(world_.videos[0].speech);
  // Making a video also saves the source image and marks it as liked, both by its URL.
  EXPECT_EQ(world_.saved, std::vector<std::string>{*source.imageURL});
  EXPECT_EQ(liked, (std::vector<std::pair<std::string, bool>>{{*source.imageURL, true}}));
  EXPECT_FALSE(model_.video().prompt);
  // The source image is kept after sending, just as after a blur.
  EXPECT_TRUE(model_.video().sourceImage);
  EXPECT_EQ(model_.text(), "");
}

TEST_F(ImageModeInputModelTest, SpokenVideoPromptSendsTheTextAsSpeechAndNoTextToAnalytics) {
  LumoraImage source = item(false, "a.png");
  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{.prompt = "secret opening"}, source, true});
  model_.setText("hello secret world");
  model_.submitIfAllowed();
  world_.loop.runUntilIdle();
  ASSERT_EQ(world_.videos.size(), 1u);
  // For speech the typed words travel in the speech field and the prompt stays empty.
  EXPECT_EQ(world_.videos[0].prompt, "");
  EXPECT_EQ(world_.videos[0].speech, "hello secret world");
  EXPECT_TRUE(world_.cancelled.empty());
  // This source has no asset id, so its URL serves as the progress key.
  EXPECT_EQ(world_.progressUpdates[0].first, *source.imageURL);
  ASSERT_EQ(world_.eventsNamed("lumora_video_gen_start"), 1u);
  for (const auto& e : world_.events) {
    // Both the opening prompt and the spoken text contain "secret", so this one search over the
    // printed properties catches either of them in an event.
    EXPECT_EQ(foundation::printedJson(e.properties).find("secret"), std::string::npos) << e.name;
    if (e.name == "lumora_video_gen_start") {
      EXPECT_EQ(e.properties["mode"], "speech");
      EXPECT_EQ(e.properties["websocket_connected"], false);
    }
  }
}

TEST_F(ImageModeInputModelTest, VideoPromptWithoutImageURLFallsThroughToANewPrompt) {
  // An image without a URL cannot be the source of a video, so the text takes the road of an
  // ordinary prompt and is not lost.
  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{}, item(false, std::nullopt), false});
  model_.setText("waves");
  model_.submitIfAllowed();
  EXPECT_TRUE(world_.videos.empty());
  EXPECT_EQ(world_.sentPrompts.size(), 1u);
}

TEST_F(ImageModeInputModelTest, ClearingTheVideoPromptKeepsTheSourceAndTheNextSendIsAnEdit) {
  world_.configuration.ios_lumora_user_uploaded_image_custom_options_enabled.send(true);
  LumoraImage uploaded = item(true, "u.png", "asset-7");
  world_.engine->currentLightboxDisplayedImage.send(uploaded);
  world_.engine->showVideoPrompt.send(VideoPromptRequest{LumoraPrompt{}, uploaded, false});
  // Ends the video prompt and leaves the source image. The road is chosen by the prompt, so the
  // leftover image does not turn the next send into a video.
  model_.video().clear();
  EXPECT_FALSE(model_.video().prompt);
  EXPECT_TRUE(model_.video().sourceImage);
  model_.setText("add a hat");
  model_.submitIfAllowed();
  world_.loop.runUntilIdle();
  // With the video prompt gone, the uploaded image in the lightbox decides: the text goes out as
  // an edit of its asset.
  EXPECT_EQ(world_.edits, (std::vector<std::pair<std::string, std::string>>{{"asset-7", "add a hat"}}));
  EXPECT_TRUE(world_.videos.empty());
  EXPECT_EQ(model_.text(), "");
}

TEST_F(ImageModeInputModelTest, UnfinishedUploadSendsNothingAndKeepsTheText) {
  world_.configuration.ios_lumora_user_uploaded_image_custom_options_enabled.send(true);
  std::vector<std::optional<LumoraToastMessage>> toasts;
  auto s = world_.engine->showErrorMessage.sink([&](const auto& t) { toasts.push_back(t); });
  // A missing asset id and an empty one both mean that the upload has not finished.
  for (std::optional<std::string> asset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    world_.engine->currentLightboxDisplayedImage.send(item(true, "u.png", asset));
    model_.setFocus(true);
    model_.setText("make it night");
    model_.submitIfAllowed();
    world_.loop.runUntilIdle();
    // Text and focus stay, so the user can send again once the upload is done.
    EXPECT_EQ(model_.text(), "make it night");
    EXPECT_TRUE(model_.hasFocus());
  }
  EXPECT_TRUE(world_.edits.empty());
  EXPECT_TRUE(world_.sentPrompts.empty());
  // One toast per attempt. Subscribing added none, so the first entry belongs to the first
  // attempt.
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0]->message, "Image has not finished uploading");
  EXPECT_FALSE(toasts[0]->kind);
}

TEST_F(ImageModeInputModelTest, CameraButtonTogglesThePopoverOrOpensTheLibrary) {
  int gallery = 0;
  auto s = world_.engine->showUploadImageGallery.sink([&](std::monostate) { ++gallery; });
  model_.camera().showUploadTip = true;
  // The popover switch is absent here and counts as off, so the tap goes straight to the gallery.
  // It also puts the upload tip away, and records no popover event.
  model_.camera().buttonTapped();
  EXPECT_EQ(gallery, 1);
  EXPECT_FALSE(model_.camera().showUploadTip);
  EXPECT_EQ(world_.eventsNamed("image_feed_camera_popover_toggled"), 0u);
  world_.configuration.ios_lumora_enable_camera_popover.send(true);
  model_.camera().buttonTapped();
  // The state is checked in both places, since the engine's subject and the camera model have to
  // agree.
  EXPECT_TRUE(world_.engine->isPresentingCameraPopover.value());
  EXPECT_TRUE(model_.camera().isPresentingPopover);
  model_.camera().buttonTapped();
  EXPECT_FALSE(world_.engine->isPresentingCameraPopover.value());
  // Opening and closing are recorded one by one, with `shown` giving the state after the tap.
  ASSERT_EQ(world_.eventsNamed("image_feed_camera_popover_toggled"), 2u);
  EXPECT_EQ(world_.events[0].properties["shown"], true);
  EXPECT_EQ(world_.events[1].properties["shown"], false);
  // Still the one from the first tap: with the popover switched on, the button no longer opens the
  // gallery itself.
  EXPECT_EQ(gallery, 1);
}

}  // namespace
}  // namespace zorb::imagegen
