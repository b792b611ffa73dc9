// The voice input bars and the voice settings sheet drawn to PNG files under
// the build folder, light and dark, phone and tablet, with their frames
// checked: the size the bar reports, the hit-test frames under their keys,
// the toggle's size per state, the sheet's rows, the stored personality's
// pencil on its tile's corner, and the personality editor's sections.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/screen/custom_personality_tiles.h"
#include "app/voice/screen/voice_chat_input_view.h"
#include "app/voice/screen/voice_settings_view.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice {
namespace {

using namespace ui::nodes;

// Every scene is crossed with every look, and each pair gets its own rig, user manager and app, so
// nothing sent in one reaches the next. A scene's setup changes the rig before the views are
// built; the app then runs on the rig's loop, the frames are checked according to the scene's
// kind, and the window is written out. The bars also publish their size and hit-test regions into
// VoiceBarSources, and those are compared with the laid-out frames.
struct BarsLook {
  const char* name;
  bool dark;
  ui::Size screen;
  bool tablet;
};
// The name ends up in the PNG's file name, so it must stay unique or one look overwrites another's
// picture. The tablet flag selects the pad traits; the screen size alone does not.
constexpr BarsLook kBarsLooks[] = {
    {"phone_light", false, {390, 844}, false},
    {"phone_dark", true, {390, 844}, false},
    {"tablet_light", false, {1024, 1366}, true},
    {"tablet_dark", true, {1024, 1366}, true},
};

// The test stores "Ember" and "calm" as the selected voice and personality, so those entries must
// stay in step with the values set there.
constexpr const char* kConfig = R"({
  "voices": [{"id": "1", "name": "Ember", "description": "Warm and bright"},
             {"id": "2", "name": "Flint", "description": "Calm and low"}],
  "personalities": [{"id": "calm", "title": "Calm", "prompt": "p", "icon": "moon"},
                    {"id": "coach", "title": "Coach", "prompt": "p", "icon": "star"}],
  "allowCustomPrompt": true
})";

// Chooses both the root view that is built and the group of checks that runs. The two bar kinds
// share one group and differ in tag and view id.
enum class Kind { voiceBar, companionBar, sheet, editor };

struct BarsScene {
  const char* name;
  Kind kind;
  // May be empty, which leaves the rig at the defaults the test has set. Otherwise it runs after
  // the user manager is installed and before any view exists.
  std::function<void(testing::VoiceScreenRig&, testing::VoiceBarSources&)> setup;
  std::optional<double> detent;  // the sheet's share of the screen height
};

// Scene names do more than label files: several checks compare against them, so renaming
// "settings_custom" or "companion_call" here alone would silently skip that scene's checks. The 14
// scenes and 4 looks give 56 pictures.
std::vector<BarsScene> barsScenes() {
  return {
      {"bar_text_chat", Kind::voiceBar, {}},
      {"bar_voice_mode", Kind::voiceBar, [](auto& rig, auto&) { rig.voicePresented.send(true); }},
      {"bar_follow_ups", Kind::voiceBar,
       [](auto& rig, auto&) {
         rig.voicePresented.send(true);
         rig.voice->status().followUpSuggestions().send(
             {std::make_shared<FollowUpSuggestion>("Tell me more", std::make_shared<FollowUpProperties>())});
         rig.voice->status().playbackDone().send(true);
       }},
      {"bar_controls_on", Kind::voiceBar,
       [](auto& rig, auto&) {
         rig.voicePresented.send(true);
         rig.voice->switches().muted().send(true);
         rig.voice->switches().deafen().send(true);
         rig.voice->switches().enableCamera().send(true);
       }},
      {"bar_temporary_chat", Kind::voiceBar, [](auto&, auto& bar) { bar.temporary.send(true); }},
      {"bar_read_aloud", Kind::voiceBar, [](auto&, auto& bar) { bar.ttsOpen.send(true); }},
      {"companion_text", Kind::companionBar, [](auto& rig, auto&) { rig.companionID = "ara"; }},
      {"companion_call", Kind::companionBar,
       [](auto& rig, auto&) {
         rig.companionID = "ara";
         rig.companionsPage.send(true);
         rig.voicePresented.send(true);
       }},
      {"settings_assistant", Kind::sheet, {}},
      {"settings_assistant_medium", Kind::sheet, {}, 0.5},
      {"settings_companion", Kind::sheet, [](auto& rig, auto&) { rig.characterPresented.send(true); }},
      {"settings_companion_medium", Kind::sheet, [](auto& rig, auto&) { rig.characterPresented.send(true); }, 0.5},
      {"settings_custom", Kind::sheet,
       [](auto& rig, auto&) {
         models::VoicePersonality bard;
         bard.id = "custom-1";
         bard.isCustom = true;
         bard.title = "Bard";
         bard.prompt = "soft / tell tales";
         bard.icon = "circle";
         rig.env->user.userManager->set(chat::keys::customVoicePersonalities, {bard});
         // Replaces the "calm" selection made before setup ran, so the custom tile is the selected
         // one. The id has to equal bard.id above, and the frame checks find the tile and its
         // pencil by that same id.
         rig.env->user.userManager->set(chat::keys::voicePersonalityID, std::optional<std::string>("custom-1"));
         rig.env->user.userManager->set(chat::keys::assetBundleVersionLoaded, std::optional<std::string>("f1cfb4d30"));
         rig.companionID = "mirel";
         rig.env->companions.enableAvatars = [] { return true; };
         rig.env->companions.companionPrompts = [](const std::string&) { return VoiceCompanionPromptsInfo{true, true, true, true}; };
         rig.env->companions.customCompanionsView = [](const std::string&, double spacing) {
           return HStack({.spacing = spacing}, {Text("Mirel").padding(12), Text("Mirel the Poet").padding(12)})
               .padding(ui::Edge::horizontal, 12);
         };
       }},
      {"personality_editor", Kind::editor, {}},
  };
}

// A missing view records a failure and yields an empty rectangle, so the caller's remaining checks
// still run. ASSERT_NE cannot be used here because it returns without a value.
ui::Rect frameOf(ui::TestApp& app, const char* id) {
  const ui::View* v = app.find(ui::byId(id));
  EXPECT_NE(v, nullptr) << id;
  return v ? app.frameInWindow(*v) : ui::Rect{};
}

void expectSameRect(const ui::Rect& a, const ui::Rect& b) {
  EXPECT_NEAR(a.minX(), b.minX(), 1);
  EXPECT_NEAR(a.minY(), b.minY(), 1);
  EXPECT_NEAR(a.width(), b.width(), 1);
  EXPECT_NEAR(a.height(), b.height(), 1);
}

TEST(VoiceBarsRenderTest, EveryStateDrawsWithItsFramesInPlace) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  // Without fonts the pointer keeps its default. The same pointer is given to the app as its
  // measurer, so text is laid out and drawn with the same fonts; the fonts object must outlive the
  // loops because only a raw pointer is passed on.
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const auto& scene : barsScenes()) {
    for (const auto& look : kBarsLooks) {
      const std::string name = scene.name;
      SCOPED_TRACE(name + " " + look.name);
      testing::VoiceScreenRig rig{std::string(kConfig)};
      testing::VoiceBarSources bar;
      bar.attach(*rig.env);
      chat::UserManagerDependencies d;
      d.store = rig.defaults.get();
      auto users = chat::UserManager::create(std::move(d));
      users->set(chat::keys::voiceModeSelectedVoice, std::string("Ember"));
      users->set(chat::keys::voicePersonalityID, std::optional<std::string>("calm"));
      rig.env->user.userManager = users;
      // The getters hold the manager and read it at each call, so a personality stored later by a
      // scene's setup is the one they return.
      rig.env->user.voicePersonalityID = [users] { return users->get(chat::keys::voicePersonalityID); };
      rig.env->user.voiceModeSelectedVoice = [users] { return users->get(chat::keys::voiceModeSelectedVoice); };
      // Voice mode starts off, so a scene that wants it on has to send true itself.
      rig.voicePresented.send(false);
      // Calling an empty std::function would throw, hence the test. It has to come after the user
      // manager is installed, because "settings_custom" writes its personality through that
      // manager.
      if (scene.setup) scene.setup(rig, bar);

      ui::TraitCollection traits = look.tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
      // Sharing the rig's loop means that advancing the app also advances what the rig has
      // scheduled.
      ui::TestApp app({.screen = look.screen, .traits = traits, .measurer = options.fonts, .loop = &rig.loop});
      ui::Node content;
      // The strings are shared so that the getter and setter of each binding work on the same text
      // and keep it alive for as long as the view holds them.
      auto title = std::make_shared<std::string>("Bard"), style = std::make_shared<std::string>("soft"),
           prompt = std::make_shared<std::string>("Tell long tales of the sea.");
      if (scene.kind == Kind::editor) {
        CustomPersonalitySheetValues v;
        v.newPersonality = false;
        v.title = ui::Binding<std::string>([title] { return *title; }, [title](std::string t) { *title = std::move(t); });
        v.voiceStyle = ui::Binding<std::string>([style] { return *style; }, [style](std::string t) { *style = std::move(t); });
        v.prompt = ui::Binding<std::string>([prompt] { return *prompt; }, [prompt](std::string t) { *prompt = std::move(t); });
        v.onDelete = [] {};
        content = CustomPersonalitySheetView(std::move(v));
      } else if (scene.kind == Kind::sheet) {
        content = VoiceSettingsView(rig.env, std::make_shared<VoiceSettingsViewModel>(nullptr));
        // The spacer pushes the sheet to the bottom: a detent of 0.5 on the 844-point phone gives
        // a sheet 422 points high. Without a detent the height is not fixed here.
        if (scene.detent) content = VStack({Spacer(), content.frame(std::nullopt, look.screen.height * *scene.detent)});
      } else {
        // The tag prefixes the bar's hit-test keys, for example "CompanionToolbarInputBackground",
        // so it must match the tag the checks below build.
        VoiceInputBarOptions o{.hitTestTag = scene.kind == Kind::companionBar ? "Companion" : ""};
        content = VStack({Spacer(), scene.kind == Kind::companionBar ? CompanionCallInputView(o, rig.env)
                                                                     : VoiceChatInputView(o, rig.env)});
      }
      // The system background fills the whole window, safe areas included, so the picture follows
      // the light or dark traits behind the content as well.
      app.setRoot(ZStack({ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea(), content}));
      app.advance(2);

      if (scene.kind == Kind::editor) {
        // Name, voice style and instructions one under the other, the
        // instructions editor 200 high, Delete across the column.
        const ui::Rect name = frameOf(app, "personalitySheet.nameSection");
        const ui::Rect style = frameOf(app, "personalitySheet.voiceStyleSection");
        const ui::Rect instructions = frameOf(app, "personalitySheet.instructionsSection");
        const ui::Rect del = frameOf(app, "personalitySheet.delete");
        // These comparisons are strict, so sections that merely touch already fail.
        EXPECT_LT(name.maxY(), style.minY());
        EXPECT_LT(style.maxY(), instructions.minY());
        EXPECT_LT(instructions.maxY(), del.minY());
        EXPECT_NEAR(app.frameInWindow(*app.find(ui::byType("CustomizeZorbUITextView"))).height(), 200, 1);
        EXPECT_NEAR(del.width(), instructions.width(), 1);
      } else if (scene.kind != Kind::sheet) {
        const bool companion = scene.kind == Kind::companionBar;
        const std::string tag = companion ? "Companion" : "";
        // The reported size is the bar's own.
        const ui::Rect barFrame = frameOf(app, companion ? "companionCallInput" : "voiceChatInput");
        // The size is an optional that is dereferenced next, so an unreported one has to stop
        // here. ASSERT leaves the whole test, so the remaining scenes and looks are not drawn
        // either.
        ASSERT_TRUE(bar.barSize.value());
        EXPECT_NEAR(bar.barSize.value()->width, barFrame.width(), 0.5);
        EXPECT_NEAR(bar.barSize.value()->height, barFrame.height(), 0.5);
        // The field's background is drawn one point beyond the field above
        // and below and registered at the field's own frame.
        const ui::Rect field = frameOf(app, "voiceBar.field");
        // A region that was never registered makes at() throw, which fails the test instead of
        // comparing against an empty rectangle.
        expectSameRect(bar.hitTest.at(tag + "ToolbarInputBackground"), field);
        EXPECT_NEAR(frameOf(app, "voiceBar.inputFill").height(), field.height() + 2, 1);
        // Not every state shows the toggle. The state-specific checks further down decide where it
        // must be present and where it must be absent.
        if (app.find(ui::byId("voiceToggle"))) {
          // The toggle's region is the button with its outer padding.
          const ui::Rect region = bar.hitTest.at(tag + "AdvancedVoiceToggleButton");
          const ui::Rect toggle = frameOf(app, "voiceToggle");
          EXPECT_NEAR(region.minX(), toggle.minX(), 1);
          EXPECT_NEAR(region.minY(), toggle.minY(), 1);
          // The outer padding lies on the trailing and bottom sides only: the origins agree within
          // a point, while the region may reach further than the button but not stop short of it.
          EXPECT_GE(region.maxX() + 0.5, toggle.maxX());
          EXPECT_GE(region.maxY() + 0.5, toggle.maxY());
        }
        // Read back from the rig after setup, so any assistant bar scene that turns voice mode on
        // gets the next check without being named.
        const bool voiceOn = rig.voicePresented.value();
        if (!companion && voiceOn) {
          // In voice mode the toggle stands beside the field, 48 points tall.
          const ui::Rect toggle = frameOf(app, "voiceToggle");
          EXPECT_NEAR(toggle.height(), 48, 0.5);
          EXPECT_NEAR(toggle.minX() - field.maxX(), 9, 1);
        }
        // Being out of voice mode is not enough to choose this check, because the temporary chat
        // is also out of it and has no toggle to measure.
        if (!companion && !voiceOn && name == "bar_text_chat") {
          // In text chat it lies over the composer's bottom-trailing corner.
          const ui::Rect toggle = frameOf(app, "voiceToggle");
          EXPECT_LE(toggle.maxX(), field.maxX() + 0.5);
          EXPECT_GT(toggle.minX(), field.minX());
        }
        if (name == "bar_temporary_chat") {
          EXPECT_EQ(app.find(ui::byId("voiceToggle")), nullptr);
        }
        if (name == "bar_read_aloud") {
          EXPECT_TRUE(bar.hitTest.count("TextToSpeechBar"));
        }
        if (name == "companion_call") {
          EXPECT_NEAR(frameOf(app, "callControls.mic").width(), 48, 0.5);
          EXPECT_LT(frameOf(app, "callControls.camera").maxX(), field.minX());
        }
      } else {
        EXPECT_NE(app.find(ui::byId("voiceSettings.Select Audio Device")), nullptr);
        if (name == "settings_custom") {
          // The Custom tile first; the stored one's pencil centred 6 points
          // in from its bottom-trailing corner; the selected tile centred.
          const ui::Rect plus = frameOf(app, "personality.custom");
          const ui::Rect tile = frameOf(app, "personality.customTile.custom-1");
          const ui::Rect pencil = frameOf(app, "personality.edit.custom-1");
          EXPECT_LT(plus.maxX(), tile.minX());
          EXPECT_NEAR(pencil.midX(), tile.maxX() - 6, 1);
          EXPECT_NEAR(pencil.midY(), tile.maxY() - 6, 1);
          // With its centre 6 points inside the corner and a width of 24, the pencil reaches 18
          // points into the tile and sticks out 6 beyond its edge.
          EXPECT_NEAR(pencil.width(), 24, 0.5);
          EXPECT_TRUE(app.isVisible(*app.find(ui::byId("voiceSettings.section.Custom Companions"))));
        }
      }
      // The EXPECT checks above do not stop the test, so a layout with a wrong frame is still
      // drawn and can be looked at. Names come out like "voice_bar_text_chat_phone_light.png".
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / ("voice_" + name + "_" + look.name + ".png"), options));
    }
  }
}

}  // namespace
}  // namespace zorb::voice
