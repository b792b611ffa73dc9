/*
 * Tests that draw the voice permission sheet in each listed permission state and screen look, tap
 * it through a refused prompt, and count its row icons at two text sizes. A permission store feeds
 * a view model, the sheet is built on that model as the root of a test app, and the app is
 * advanced before views are looked up by identifier or text. Store, loop and model are declared
 * before the app, so they are destroyed after it.
 */
#include "app/voice/permissions/zorb_speech_permission_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::voice {
namespace {

using permissions::Permission;
using permissions::PermissionStatus;

// One device and theme to draw in. `screen` and `tablet` are applied separately, the size to the
// window and the flag to the traits, so a new entry has to set both to match.
struct Look {
  const char* name;
  bool dark;
  ui::Size screen;
  bool tablet;
};
constexpr Look kLooks[] = {
    {"phone_light", false, {390, 844}, false},
    {"phone_dark", true, {390, 844}, false},
    {"tablet_light", false, {1024, 1366}, true},
    {"tablet_dark", true, {1024, 1366}, true},
};

// `subtitle` also picks the layout checks: null means the two-row layout. It therefore has to be
// null exactly when `needsSpeech` is true, since the expected button width goes by `needsSpeech`
// and the row checks go by `subtitle`.
struct Case {
  const char* name;
  bool needsSpeech;
  PermissionStatus mic, speech;
  const char* button;
  const char* subtitle;  // microphone-only layout
};
// In "mic_speech_denied" the microphone is granted and speech is denied, and the two texts part
// ways: the button offers settings while the subtitle keeps its ordinary wording. The dictation
// rows expect "Next" even when both permissions are already granted.
constexpr Case kCases[] = {
    {"mic_undetermined", false, PermissionStatus::undetermined, PermissionStatus::undetermined, "Continue",
     "Allow microphone to speak to Zorb"},
    {"mic_denied", false, PermissionStatus::denied, PermissionStatus::undetermined, "Open Settings",
     "Open settings to enable microphone"},
    {"mic_speech_denied", false, PermissionStatus::granted, PermissionStatus::denied, "Open Settings",
     "Allow microphone to speak to Zorb"},
    {"dictation_undetermined", true, PermissionStatus::undetermined, PermissionStatus::undetermined, "Next", nullptr},
    {"dictation_mic_granted", true, PermissionStatus::granted, PermissionStatus::undetermined, "Next", nullptr},
    {"dictation_granted", true, PermissionStatus::granted, PermissionStatus::granted, "Next", nullptr},
};

TEST(PermissionSheetRenderTest, EveryLayoutAndStateDrawsWithItsTexts) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  // Without a measurer the pointer keeps its default. The same pointer is passed to the app below,
  // so layout and PNG output measure text alike, and `fonts` has to stay alive for the whole loop.
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  for (const auto& c : kCases) {
    for (const auto& look : kLooks) {
      // Six cases in four looks give 24 rounds through the same checks, so the trace is what tells
      // which round failed. A failing ASSERT ends the whole test, while a failing EXPECT lets the
      // remaining rounds run.
      SCOPED_TRACE(std::string(c.name) + " " + look.name);
      permissions::PermissionStore store;
      // Both statuses are stored before the model is built, so it starts from the state under test
      // and not from a later change.
      store.setStatus(Permission::microphone, c.mic);
      store.setStatus(Permission::speechRecognition, c.speech);
      ZorbSpeechPermissionViewModel model(loop, store, c.needsSpeech);
      ui::TraitCollection traits = look.tablet ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
      ui::TestApp app({.screen = look.screen, .traits = traits, .measurer = options.fonts});
      app.setRoot(ZorbSpeechPermissionView(model));
      app.advance(1);
      const ui::View* button = app.find(ui::byId("permission.button"));
      ASSERT_NE(button, nullptr);
      ASSERT_NE(app.find(ui::byText(c.button)), nullptr);
      // On the 390-point phone the expected width is 350 in the microphone-only layout and 310 in
      // the two-row one.
      const ui::Rect buttonFrame = app.frameInWindow(*button);
      // The button spans the sheet less its side padding (and, in the
      // two-row layout, the content's own).
      EXPECT_NEAR(buttonFrame.width(), look.screen.width - (c.needsSpeech ? 80 : 40), 1.0);
      if (c.subtitle) {
        EXPECT_NE(app.find(ui::byText(c.subtitle)), nullptr);
        // The subtitle alone would not rule out the other layout, so the absence of a microphone
        // row is checked as well.
        EXPECT_EQ(app.find(ui::byId("permission.microphone")), nullptr);
      } else {
        const ui::View* micRow = app.find(ui::byId("permission.microphone"));
        const ui::View* speechRow = app.find(ui::byId("permission.speech"));
        ASSERT_NE(micRow, nullptr);
        ASSERT_NE(speechRow, nullptr);
        // Rows stacked 16 apart above the button, inside the side padding.
        EXPECT_NEAR(app.frameInWindow(*speechRow).minY() - app.frameInWindow(*micRow).maxY(), 16, 1.0);
        EXPECT_LT(app.frameInWindow(*speechRow).maxY(), buttonFrame.minY());
        // With 20 points of padding on either side, a row on the 390-point phone runs from 20 to
        // 370 and is 350 wide.
        EXPECT_NEAR(app.frameInWindow(*micRow).minX(), 20, 1.0);
        EXPECT_NEAR(app.frameInWindow(*micRow).width(), look.screen.width - 40, 1.0);
      }
      // Case and look both go into the name, as in permission_mic_denied_phone_dark.png, so no
      // round overwrites another's picture.
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / (std::string("permission_") + c.name + "_" + look.name + ".png"),
                                             options));
    }
  }
}

TEST(PermissionSheetRenderTest, TapsRunTheFlowAndTheSheetRedraws) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  permissions::PermissionStore store;
  // Makes the store answer the microphone prompt with a refusal. It has to be set before the tap
  // that triggers the prompt.
  store.setPromptAnswer(Permission::microphone, false);
  ZorbSpeechPermissionViewModel model(loop, store, false);
  ui::TestApp app({.loop = &loop});
  app.setRoot(ZorbSpeechPermissionView(model));
  app.advance(1);
  ASSERT_NE(app.find(ui::byText("Continue")), nullptr);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("permission.button"))));
  // Work queued by the tap has to finish on the loop before the app is advanced, or the sheet
  // could still show the old texts when it is searched.
  loop.runUntilIdle();
  app.advance(1);
  EXPECT_EQ(model.micPermissionStatus.value(), ZorbSpeechPermissionStatus::denied);
  EXPECT_NE(app.find(ui::byText("Open Settings")), nullptr);
  EXPECT_NE(app.find(ui::byText("Open settings to enable microphone")), nullptr);
  ASSERT_TRUE(app.tap(*app.find(ui::byId("permission.button"))));
  // The same button now leads to the settings. The count covers both taps, so it also shows that
  // the first one did not open them.
  EXPECT_EQ(store.settingsOpenCount(), 1);
}

TEST(PermissionSheetRenderTest, RowsDropTheirIconsAboveExtraLargeText) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  permissions::PermissionStore store;
  ZorbSpeechPermissionViewModel model(loop, store, true);
  // One model serves both rounds and only the text size changes, so the drop from two icons, one
  // for each row, to none comes from the traits alone.
  for (auto [category, icons] : {std::pair{ui::ContentSizeCategory::large, 2},
                                 std::pair{ui::ContentSizeCategory::extraExtraLarge, 0}}) {
    ui::TraitCollection traits = ui::TraitCollection::phone();
    traits.preferredContentSizeCategory = category;
    ui::TestApp app({.traits = traits});
    app.setRoot(ZorbSpeechPermissionView(model));
    app.advance(1);
    // The cast avoids comparing the unsigned size with the signed `icons`.
    EXPECT_EQ(static_cast<int>(app.findAll(ui::byId("permission.icon")).size()), icons);
  }
}

}  // namespace
}  // namespace zorb::voice
