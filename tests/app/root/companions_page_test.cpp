// The companions page of the assembled app against the development backend,
// as a person uses it: signed in with Google and no birth year given yet,
// the grid on the Companions tab shows every configured companion, the 18+
// one with them; its tile asks for the birth year first, and an adult's
// year starts the companion and is kept on the person's profile. In a call,
// the character's Outfit control opens the appearance editor, whose tiles
// dress the companion, and its Settings control the voice settings; the
// call's "Ask Anything" field takes a tap and the text typed into it, its
// Send hands the text to the call's voice session, and the call bar's toggle
// ends the call.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/companions/appearance/controller/avatar_appearance_controller.h"
#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/companion_call.h"
#include "app/root/companion_calls.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/layout_audit.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_input.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class CompanionsPageTest : public testing::RunningAppFixture {
 protected:
  std::optional<std::string> selectedCompanion() {
    auto main = app_->mainScreen().mainViewModel();
    if (!main || !main->conversationsManager()) return std::nullopt;
    return main->conversationsManager()->list().selectedCompanionID().value();
  }

  // Signed in, Mirel's call started from the companions page (the birth
  // year given when asked) and her controls opened with their toggle.
  ::testing::AssertionResult openMirelsControls() {
    if (!signInWithGoogle()) return ::testing::AssertionFailure() << "no sign-in";
    if (!tapWhenShown(ui::byText("Companions"))) return ::testing::AssertionFailure() << "no Companions tab";
    if (!tapWhenShown(ui::byId("companion-mirel"), std::chrono::seconds(30))) {
      return ::testing::AssertionFailure() << whatTakes(ui::byId("companion-mirel"));
    }
    const bool controls = waitUntil([&] {
      answerPrompts();
      return shown(ui::byId("toolbar.toggle")) != nullptr;
    }, std::chrono::seconds(60));
    if (!controls) return ::testing::AssertionFailure() << "the call shows no character controls";
    if (!tapWhenShown(ui::byId("toolbar.toggle"))) return ::testing::AssertionFailure() << "the toggle took no tap";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(CompanionsPageTest, TheAdultCompanionShowsAndAsksTheBirthYearBeforeItStarts) {
  ASSERT_TRUE(signInWithGoogle());
  chat::UserManager* users = app_->userManager();
  ASSERT_NE(users, nullptr);
  ASSERT_FALSE(users->knownBirthYear()) << "the development backend's account has no birth date";
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("companion-mirel")) != nullptr; }, 30s))
      << whatTakes(ui::byId("companion-mirel"));
  ASSERT_TRUE(tapWhenShown(ui::byId("companion-bad_tolbek")))
      << "an unknown age lists the 18+ companion; " << whatTakes(ui::byId("companion-bad_tolbek"));

  // The birth-year sheet comes before anything starts; its wheel stands at 2000.
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("age.continue")) != nullptr; }))
      << "the 18+ companion asks the birth year first";
  EXPECT_NE(selectedCompanion(), std::optional<std::string>("bad_tolbek"));
  ASSERT_TRUE(tapWhenShown(ui::byId("age.continue")));
  EXPECT_TRUE(waitUntil([&] { return selectedCompanion() == std::optional<std::string>("bad_tolbek"); }, 60s))
      << "an adult's year starts the companion";
  EXPECT_EQ(users->knownBirthYear(), std::optional<int>(2000));
  const auto profile = users->get(chat::keys::cachedUserProfile);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->birthYear, std::optional<std::int64_t>(2000)) << "the year is kept on the profile";
}

TEST_F(CompanionsPageTest, TheOutfitControlOpensTheAppearanceEditorWhoseTilesDressTheCompanion) {
  ASSERT_TRUE(openMirelsControls());
  ASSERT_TRUE(tapWhenShown(ui::byId("control.outfit"))) << "the dressable companion has no Outfit control";
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("tab-Outfit")) != nullptr; }))
      << "the Outfit control opened no editor";
  EXPECT_EQ(hands_->findVisible(ui::byId("toolbar.emptyEditor")), nullptr);
  EXPECT_NE(shown(ui::byId("tab-Hair")), nullptr);

  // A tile not worn yet dresses the companion at once.
  companions::AvatarAppearanceController& controller = *app_->companionCalls()->call()->avatarViewModel().appearanceController;
  const auto worn = controller.activeAppearance().outfit;
  std::optional<companions::AvatarAppearance::Outfit> other;
  for (const auto& mock : controller.collection().outfits) {
    if (!worn || mock.item.id != worn->id) other = mock.item;
  }
  ASSERT_TRUE(other) << "the catalogue offers one outfit only";
  ASSERT_TRUE(tapWhenShown(ui::byId("tile-" + other->id)));
  EXPECT_TRUE(waitUntil([&] {
    const auto& now = controller.activeAppearance().outfit;
    return now && now->id == other->id;
  }, 30s)) << "the tile did not dress the companion";
}

// The editor rests at the window's foot on a phone and on a tablet, the
// character in view above it and undimmed; it leaves only by the chat
// screen's Cancel, which takes the hair style tried back, and Done, which
// keeps it.
TEST_F(CompanionsPageTest, TheAppearanceEditorRestsBelowTheCharacterAndClosesByCancelOrDone) {
  ASSERT_TRUE(openMirelsControls());
  companions::AvatarAppearanceController& controller = *app_->companionCalls()->call()->avatarViewModel().appearanceController;
  std::optional<companions::AvatarAppearance::HairStyle> worn = controller.activeAppearance().hairStyle;
  // One not worn whose tile shows in the grid, picked once the grid shows.
  std::optional<companions::AvatarAppearance::HairStyle> other;
  auto wearing = [&](const std::optional<companions::AvatarAppearance::HairStyle>& style) {
    const auto& now = controller.activeAppearance().hairStyle;
    return now.has_value() == style.has_value() && (!now || now->id == style->id);
  };
  auto openEditor = [&]() -> ::testing::AssertionResult {
    if (!shown(ui::byId("control.outfit")) && !tapWhenShown(ui::byId("toolbar.toggle"))) {
      return ::testing::AssertionFailure() << "no character controls";
    }
    if (!tapWhenShown(ui::byId("control.outfit"))) return ::testing::AssertionFailure() << "no Outfit control";
    if (!tapWhenShown(ui::byId("tab-Hair"))) return ::testing::AssertionFailure() << "the Outfit control opened no editor";
    settle(1);
    return ::testing::AssertionSuccess();
  };
  auto tryOn = [&]() -> ::testing::AssertionResult {
    for (const auto& mock : controller.collection().hairStyles) {
      if (other || (worn && mock.item.id == worn->id)) continue;
      if (shown(ui::byId("tile-" + mock.item.id))) other = mock.item;
    }
    if (!other) return ::testing::AssertionFailure() << "the grid shows no other hair style";
    if (!tapWhenShown(ui::byId("tile-" + other->id))) return ::testing::AssertionFailure() << "no tile " << other->id;
    if (!waitUntil([&] { return wearing(other) && !controller.isLoading(); }, 30s)) {
      return ::testing::AssertionFailure() << "the tile did not change the hair style";
    }
    return ::testing::AssertionSuccess();
  };

  for (const testing::Look& look : {testing::phoneLook(), testing::tabletLook()}) {
    SCOPED_TRACE(look.name);
    setLook(look);
    settle(1);
    ASSERT_TRUE(openEditor());
    ui::View* tabs = shown(ui::byId("tab-Outfit"));
    ASSERT_NE(tabs, nullptr);
    const ui::Rect editor = ui::WindowDriver(*tabs->window()).frameInWindow(*tabs);
    EXPECT_GT(editor.minY(), look.size.height / 2) << "the editor stands over the character's face";
    EXPECT_EQ(shown(ui::byId("sheet.dimming")), nullptr) << "the character is dimmed behind the editor";

    // A drag down on the editor leaves it up.
    hands_->drag(*tabs, {0, 400}, 0.3);
    settle(1);
    ASSERT_NE(shown(ui::byId("tab-Outfit")), nullptr) << "a swipe dismissed the editor";

    // Cancel takes the hair style tried back and closes the editor.
    ASSERT_TRUE(tryOn());
    ASSERT_TRUE(tapOnScreen(ui::byId("fittingCancel"))) << whatTakes(ui::byId("fittingCancel"));
    EXPECT_TRUE(waitUntil([&] { return !shown(ui::byId("tab-Outfit")); }, 30s)) << "Cancel left the editor up";
    EXPECT_TRUE(wearing(worn)) << "Cancel left the hair style tried on: " << (controller.activeAppearance().hairStyle ? controller.activeAppearance().hairStyle->id : "none") << " not " << (worn ? worn->id : "none") << " tried " << other->id;

    // Done keeps it.
    ASSERT_TRUE(openEditor());
    ASSERT_TRUE(tryOn());
    ASSERT_TRUE(tapOnScreen(ui::byId("fittingDone"))) << whatTakes(ui::byId("fittingDone"));
    EXPECT_TRUE(waitUntil([&] { return !shown(ui::byId("tab-Outfit")); }, 30s)) << "Done left the editor up";
    settle(1);
    EXPECT_TRUE(wearing(other)) << "Done took the hair style back";
    EXPECT_FALSE(controller.isStarted()) << "closing the editor kept its session open";
    // The next look starts from the hair style now worn.
    worn = other;
    other.reset();
  }
}

// In a call, a tap at the centre of each of the character's controls
// reaches that control, not a layer of the page over it.
TEST_F(CompanionsPageTest, TheCharactersControlsTakeTheirTaps) {
  ASSERT_TRUE(openMirelsControls());
  settle(1);
  const auto controls = hands_->findAll([](const ui::View& v) {
    const std::string& id = v.accessibilityIdentifier();
    // The controls themselves, not their titles and icons.
    return (id.starts_with("control.") && id.find('.', 8) == std::string::npos) || id == "toolbar.toggle";
  });
  int checked = 0;
  for (ui::View* control : controls) {
    if (!hands_->isVisible(*control)) continue;
    const ui::Rect f = hands_->frameInWindow(*control);
    ui::View* hit = app_->window().hitTest({f.midX(), f.midY()});
    EXPECT_TRUE(hit && hit->isDescendant(control)) << control->accessibilityIdentifier() << ": " << whatTakes(*control);
    ++checked;
  }
  EXPECT_GE(checked, 3) << "the call shows the character's controls";
}

TEST_F(CompanionsPageTest, TheSettingsControlOpensTheVoiceSettingsOverTheCall) {
  ASSERT_TRUE(openMirelsControls());
  ASSERT_TRUE(tapWhenShown(ui::byId("control.settings"))) << "the call has no Settings control";
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("voiceSettings.title")) != nullptr; }))
      << "the Settings control opened no voice settings";
  settle(1);
  // The sheet is dark in the light look, its white title on it: drawn, the
  // bottom of the window (the sheet at its medium height) is dark.
  const auto file = std::filesystem::temp_directory_path() / ("voice-settings-" + std::to_string(::getpid()) + ".png");
  ui::RenderOptions options;
  options.scale = 1;
  ASSERT_TRUE(ui::ViewRenderer::writePng(app_->window(), file, options).ok());
  auto picture = ui::readImageFile(file);
  std::filesystem::remove(file);
  ASSERT_TRUE(picture.ok());
  const ui::PixelBuffer& px = *picture->pixels();
  const auto sheet = px.at(px.width / 2, px.height - 60);
  EXPECT_LT(sheet[0] + sheet[1] + sheet[2], 3 * 60) << "the voice settings' sheet is not dark";
}

// During a call the "Ask Anything" field takes a person's tap, the keyboard
// goes to it, and what is typed arrives in it; its Send hands the text to
// the call's voice session, which the companion hears, and the bar's toggle
// then ends the call.
TEST_F(CompanionsPageTest, TheCallsAskAnythingFieldSendsWhatIsTypedAndTheToggleEndsTheCall) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(tapWhenShown(ui::byId("companion-mirel"), 30s)) << whatTakes(ui::byId("companion-mirel"));
  shell::MainViewModel& main = *app_->mainScreen().mainViewModel();
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    return main.presentation().isCharacterPresented().value() && shown(ui::byId("callControls.mic")) &&
           hands_->findVisible(ui::byId("voiceText.field"));
  }, 60s)) << "the call shows no \"Ask Anything\" field; " << whatTakes(ui::byId("voiceText.field"));
  // The companion opens the talk once the call is through.
  ASSERT_TRUE(waitUntil([&] {
    const auto connections = voicePeer_->connections();
    return std::any_of(connections.begin(), connections.end(), [](const auto& c) { return c.open && !c.transcripts.empty(); });
  }, 60s)) << "the call did not connect";
  settle(1);
  // The field keeps its place on the bar's bottom edge (over the keyboard
  // while it is focused) whatever shows above it: the follow-up row, the
  // call's buttons beside it, or neither.
  auto fieldBottom = [&] {
    ui::View* field = hands_->findVisible(ui::byId("voiceText.field"));
    return field ? field->convert(field->bounds(), nullptr).maxY() : -1.0;
  };
  const double bottom = fieldBottom();
  EXPECT_GT(bottom, 700);
  // Once the companion has spoken, her suggestions show above the field.
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("voiceFollowUps")) != nullptr; }, 30s))
      << "no follow-ups after the companion spoke";
  EXPECT_DOUBLE_EQ(fieldBottom(), bottom) << "with the follow-ups above it";
  EXPECT_TRUE(tapOnScreen(ui::byId("voiceText.field"))) << whatTakes(ui::byId("voiceText.field"));
  // The text view of the field a person sees.
  auto shownInput = [&]() -> ui::View* {
    for (ui::Window* window : app_->windows().windows()) {
      ui::WindowDriver hands(*window);
      ui::View* field = hands.findVisible(ui::byId("voiceText.field"));
      if (!field) continue;
      return hands.find([](const ui::View& v) { return dynamic_cast<const ui::TextInput*>(&v) != nullptr; }, field);
    }
    return nullptr;
  };
  ui::View* input = nullptr;
  EXPECT_TRUE(waitUntil([&] {
    input = shownInput();
    return input && input->window() && input->window()->firstResponder() == input;
  }, 5s)) << "the field did not take the keyboard";
  ASSERT_NE(input, nullptr);
  ASSERT_NE(input->window(), nullptr);
  ui::WindowDriver(*input->window()).type("what is this");
  settle(0.2);
  input = shownInput();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(dynamic_cast<ui::TextInput*>(input)->text(), "what is this");
  const double focusedBottom = fieldBottom();
  EXPECT_LT(focusedBottom, bottom) << "over the keyboard";

  // The companion hears the text on the call's one open connection.
  auto heard = [&](const devbackend::RealtimeVoicePeer::Connection& c) {
    return std::find(c.transcripts.begin(), c.transcripts.end(), "what is this") != c.transcripts.end();
  };
  EXPECT_TRUE(tapOnScreen(ui::byId("voiceText.send"))) << whatTakes(ui::byId("voiceText.send"));
  std::vector<devbackend::RealtimeVoicePeer::Connection> calls;
  ASSERT_TRUE(waitUntil([&] {
    calls = voicePeer_->connections();
    return std::any_of(calls.begin(), calls.end(), heard);
  }, 30s)) << "the call's voice session did not send what was typed";
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.open; }), 1);
  settle(1);
  EXPECT_DOUBLE_EQ(fieldBottom(), bottom) << "after the send";
  EXPECT_TRUE(tapOnScreen(ui::byId("voiceText.field"))) << whatTakes(ui::byId("voiceText.field"));
  settle(0.5);
  EXPECT_DOUBLE_EQ(fieldBottom(), focusedBottom) << "focused again after the send";
  input = shownInput();
  ASSERT_NE(input, nullptr);
  input->resignFirstResponder();
  settle(0.5);

  // With the field left, the toggle shows again; its tap ends the call.
  EXPECT_TRUE(tapOnScreen(ui::byId("voiceToggle"))) << whatTakes(ui::byId("voiceToggle"));
  EXPECT_TRUE(waitUntil([&] {
    calls = voicePeer_->connections();
    return !main.presentation().isVoicePresented().value() &&
           std::none_of(calls.begin(), calls.end(), [](const auto& c) { return c.open; });
  }, 30s)) << "the toggle did not end the call";
  EXPECT_FALSE(main.presentation().isCharacterPresented().value());
}

// Text typed into a call whose voice connection is not open yet (the
// voice server refuses the first attempts) is kept: it reaches the
// companion, in the order sent, once the connection opens; a call ended
// before that says with the app's error alert that the text was not sent.
class CompanionsPageEarlyTextTest : public CompanionsPageTest {
 protected:
  // Mirel's call started while the voice server refuses every connection,
  // and `texts` typed into its field and sent at once.
  ::testing::AssertionResult sendBeforeTheCallConnects(const std::vector<std::string>& texts) {
    if (!signInWithGoogle()) return ::testing::AssertionFailure() << "no sign-in";
    voicePeer_->setFaults({.refuseUnavailable = true});
    if (!tapWhenShown(ui::byText("Companions"))) return ::testing::AssertionFailure() << "no Companions tab";
    if (!tapWhenShown(ui::byId("companion-mirel"), 30s)) {
      return ::testing::AssertionFailure() << whatTakes(ui::byId("companion-mirel"));
    }
    if (!waitUntil([&] {
          answerPrompts();
          return hands_->findVisible(ui::byId("voiceText.field")) != nullptr;
        }, 60s)) {
      return ::testing::AssertionFailure() << "the call shows no \"Ask Anything\" field";
    }
    for (const std::string& text : texts) {
      if (!tapOnScreen(ui::byId("voiceText.field"))) return ::testing::AssertionFailure() << whatTakes(ui::byId("voiceText.field"));
      ui::View* input = nullptr;
      if (!waitUntil([&] {
            input = hands_->find([](const ui::View& v) { return dynamic_cast<const ui::TextInput*>(&v) != nullptr; },
                                 hands_->findVisible(ui::byId("voiceText.field")));
            return input && input->window() && input->window()->firstResponder() == input;
          }, 5s)) {
        return ::testing::AssertionFailure() << "the field did not take the keyboard";
      }
      ui::WindowDriver(*input->window()).type(text);
      if (!tapOnScreen(ui::byId("voiceText.send"))) return ::testing::AssertionFailure() << whatTakes(ui::byId("voiceText.send"));
    }
    const auto connections = voicePeer_->connections();
    if (std::any_of(connections.begin(), connections.end(), [](const auto& c) { return c.open; })) {
      return ::testing::AssertionFailure() << "a connection opened while the server refused them";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(CompanionsPageEarlyTextTest, TextSentBeforeTheConnectionOpensReachesTheCompanionInOrderOnceItOpens) {
  ASSERT_TRUE(sendBeforeTheCallConnects({"first question", "second question"}));
  // The server takes the next attempt.
  voicePeer_->setFaults({});
  std::vector<devbackend::RealtimeVoicePeer::Connection> calls;
  auto positionOf = [](const devbackend::RealtimeVoicePeer::Connection& c, const std::string& text) {
    return std::find(c.transcripts.begin(), c.transcripts.end(), text) - c.transcripts.begin();
  };
  ASSERT_TRUE(waitUntil([&] {
    calls = voicePeer_->connections();
    return std::any_of(calls.begin(), calls.end(), [&](const auto& c) {
      return c.open && positionOf(c, "second question") < static_cast<std::ptrdiff_t>(c.transcripts.size());
    });
  }, 60s)) << "the text sent before the connection opened never reached the companion; heard: " << [&] {
    std::string heard;
    for (const auto& c : calls) {
      for (const auto& t : c.transcripts) heard += "[" + t + "] ";
    }
    return heard;
  }();
  for (const auto& c : calls) {
    if (!c.open) continue;
    EXPECT_LT(positionOf(c, "first question"), positionOf(c, "second question")) << "the texts came out of order";
    EXPECT_EQ(std::count(c.transcripts.begin(), c.transcripts.end(), "first question"), 1);
  }
  for (const auto& alert : app_->window().system().alerts) {
    EXPECT_NE(alert.title, "Error") << "a text that was sent was reported as not sent: " << alert.message;
  }
}

TEST_F(CompanionsPageEarlyTextTest, ACallEndedBeforeItsConnectionOpensSaysTheTextWasNotSent) {
  ASSERT_TRUE(sendBeforeTheCallConnects({"are you there"}));
  shell::MainViewModel& main = *app_->mainScreen().mainViewModel();
  ASSERT_TRUE(tapOnScreen(ui::byId("voiceToggle"))) << whatTakes(ui::byId("voiceToggle"));
  ASSERT_TRUE(waitUntil([&] { return !main.presentation().isVoicePresented().value(); }, 30s))
      << "the toggle did not end the call";
  auto& alerts = app_->window().system().alerts;
  auto reported = [&] {
    return std::any_of(alerts.begin(), alerts.end(), [](const auto& a) {
      return a.title == "Error" && a.message.find("are you there") != std::string::npos;
    });
  };
  EXPECT_TRUE(waitUntil(reported, 10s)) << "the lost text was not reported";
  // Nothing reaches a later connection of the ended call.
  voicePeer_->setFaults({});
  settle(2);
  for (const auto& c : voicePeer_->connections()) {
    EXPECT_EQ(std::count(c.transcripts.begin(), c.transcripts.end(), "are you there"), 0);
  }
}

// In phone and tablet sizes, every tile of the grid lies inside the grid's
// scroll view, a tap at its centre reaches it, and the portraits are the
// pictures the build draws into the companions' bundle, not placeholders.
TEST_F(CompanionsPageTest, EveryTileOfTheGridShowsItsPortraitInsideTheGridAndTakesItsTap) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("companion-mirel")) != nullptr; }, 30s))
      << whatTakes(ui::byId("companion-mirel"));
  for (const testing::Look& look : {testing::phoneLook(), testing::tabletLook()}) {
    SCOPED_TRACE(look.name);
    setLook(look);
    settle(1);
    ui::View* grid = shown(ui::byId("companionGrid"));
    ASSERT_NE(grid, nullptr);
    ui::View* scroll = hands_->find([](const ui::View& v) { return dynamic_cast<const ui::ScrollView*>(&v); }, grid);
    ASSERT_NE(scroll, nullptr);
    const ui::Rect limit = hands_->frameInWindow(*scroll);
    const auto tiles = hands_->findAll([](const ui::View& v) { return v.accessibilityIdentifier().starts_with("companion-"); }, grid);
    ASSERT_EQ(tiles.size(), 4u) << "every configured companion has its tile";
    for (ui::View* tile : tiles) {
      const ui::Rect f = hands_->frameInWindow(*tile);
      EXPECT_TRUE(f.minX() >= limit.minX() && f.maxX() <= limit.maxX() && f.minY() >= limit.minY() &&
                  f.maxY() <= limit.maxY())
          << tile->accessibilityIdentifier() << " lies outside the grid";
      ui::View* hit = app_->window().hitTest({f.midX(), f.midY()});
      EXPECT_TRUE(hit && hit->isDescendant(tile)) << whatTakes(*tile);
    }
    for (const ui::LayoutFinding& finding : ui::layoutAudit(app_->window())) {
      if (finding.kind == ui::LayoutFindingKind::missingArtwork) ADD_FAILURE() << ui::describe(finding);
    }
  }
}


// Beside the open sidebar the grid's tiles keep their touches: the
// toolbar's companion call bar, hidden while the grid shows, lies over the
// grid's bottom row under the toolbar's frame and takes none of them. The
// route is the explorer's: the Companions tab, then the sidebar button.
TEST_F(CompanionsPageTest, BesideTheOpenSidebarTheGridsTilesUnderTheToolbarTakeTheirTaps) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("companion-mirel")) != nullptr; }, 30s))
      << whatTakes(ui::byId("companion-mirel"));
  auto& sidebars = *app_->mainScreen().mainViewModel()->sidebarsManager();
  ASSERT_TRUE(waitUntil([&] { return sidebars.rightbarShownPercent.value() == 2; })) << "the pager did not reach the page";
  settle(1);
  ASSERT_TRUE(tapOnScreen(ui::byAccessibilityLabel("Open sidebar"))) << whatTakes(ui::byAccessibilityLabel("Open sidebar"));
  ASSERT_TRUE(waitUntil([&] { return sidebars.sidebarShownPercent.value() == 1; })) << "the sidebar did not open";
  settle(1);
  ui::View* column = hands_->findVisible(ui::byId("sidebar"));
  ASSERT_NE(column, nullptr);
  const double beside = hands_->frameInWindow(*column).maxX();
  ui::View* grid = hands_->find(ui::byId("companionGrid"));
  ASSERT_NE(grid, nullptr);
  ui::View* toolbar = hands_->find(ui::byId("toolbarView"));
  ASSERT_NE(toolbar, nullptr);
  const ui::Rect bar = hands_->frameInWindow(*toolbar);
  const ui::Rect window = app_->window().bounds();
  int checked = 0;
  int underTheToolbar = 0;
  for (ui::View* call : hands_->findAll(ui::byId("call"), grid)) {
    const ui::Rect f = hands_->frameInWindow(*call);
    if (!hands_->isVisible(*call)) continue;
    const ui::Point c{f.midX(), f.midY()};
    if (c.x <= beside || !window.contains(c)) continue;
    ++checked;
    underTheToolbar += bar.contains(c);
    ui::Window* front = app_->windows().windowAt(c);
    ui::View* hit = front ? front->hitTest(c) : nullptr;
    EXPECT_TRUE(hit && hit->isDescendant(call)) << "at " << c.x << "," << c.y << ": " << whatTakes(*call);
  }
  EXPECT_GE(checked, 2) << "the grid shows its tiles beside the sidebar";
  EXPECT_GE(underTheToolbar, 1) << "a tile's call button lies under the toolbar's frame";
}

}  // namespace
}  // namespace zorb::root
