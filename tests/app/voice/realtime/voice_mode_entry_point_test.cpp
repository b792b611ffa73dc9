// Voice-mode entry points from raw values, and the audio set-up errors.
#include "app/voice/realtime/voice_mode_entry_point.h"

#include <gtest/gtest.h>

#include "app/voice/realtime/zorb_speech_error.h"

namespace zorb::voice {
namespace {

// Tables of inputs and expected results drive each test, with one loop per table. Entry points are
// checked from string to value and, where a value exists, back to the string. Audio errors are
// checked the same way, through toError and back through zorbSpeechError. The format check is also
// watched through its log callback, so the returned error and the logged line have to agree.
TEST(VoiceModeEntryPoint, RawValuesMatchExactly) {
  static const struct {
    const char* raw;
    std::optional<VoiceModeEntryPoint> entryPoint;
  } cases[] = {
      {"topbar", VoiceModeEntryPoint::topbar},
      {"preset", VoiceModeEntryPoint::preset},
      {"swipe", VoiceModeEntryPoint::swipe},
      {"inputbar", VoiceModeEntryPoint::inputbar},
      {"newConversation", VoiceModeEntryPoint::newConversation},
      {"changedConversation", VoiceModeEntryPoint::changedConversation},
      {"widget", VoiceModeEntryPoint::widget},
      {"appLaunch", VoiceModeEntryPoint::appLaunch},
      {"avatar", VoiceModeEntryPoint::avatar},
      {"pushNotification", VoiceModeEntryPoint::pushNotification},
      {"Widget", std::nullopt},
      {"", std::nullopt},
      {"widget ", std::nullopt},
      {"new_conversation", std::nullopt},
  };
  // Matching is exact: "Widget" fails on case and "widget " on its trailing space, and both must
  // give nullopt rather than the nearest value.
  for (const auto& c : cases) {
    EXPECT_EQ(voiceModeEntryPointFromRawValue(c.raw), c.entryPoint) << c.raw;
    if (c.entryPoint) {
      EXPECT_EQ(rawValue(*c.entryPoint), c.raw);
    }
  }
  // Pins the enum to one byte at compile time, so a wider underlying type stops the build.
  static_assert(sizeof(VoiceModeEntryPoint) == 1);
}

TEST(ZorbSpeechError, AZeroRateOrChannelCountIsTheZeroSampleRateError) {
  static const struct {
    double rate;
    std::uint32_t channels;
    std::optional<ZorbSpeechError> error;
  } cases[] = {
      {48000, 1, std::nullopt},
      {0, 1, ZorbSpeechError::inputFormatZeroSampleRate},
      {48000, 0, ZorbSpeechError::inputFormatZeroSampleRate},
      {0, 0, ZorbSpeechError::inputFormatZeroSampleRate},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    // The callback receives a string_view, so each line is copied into a string that can still be
    // read after the call returns.
    const auto error = checkInputFormat(c.rate, c.channels, "<format>", [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(lines.size(), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_EQ(lines[0], "Incorrect inputFormat <format>");
    }
  }
}

TEST(ZorbSpeechError, EachCaseHasItsReportTextAndRoundTripsAsAnErrorValue) {
  static const struct {
    ZorbSpeechError error;
    const char* text;
  } cases[] = {
      {ZorbSpeechError::inputFormatZeroSampleRate, "We encountered an error setting up your microphone"},
      {ZorbSpeechError::inputFormatZeroChannelCount, "We encountered an error setting up your microphone"},
      {ZorbSpeechError::failedToStartEngine, "We encountered an error setting up audio device"},
      {ZorbSpeechError::permissionDenied, "Microphone permission required"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(audioSetupErrorText(c.error), c.text);
    EXPECT_EQ(zorbSpeechError(toError(c.error)), c.error);
  }
  // An Error that did not come from toError must convert to nothing, not to one of the enum's
  // cases.
  EXPECT_FALSE(zorbSpeechError(Error("other", "x", 0)));
}

}  // namespace
}  // namespace zorb::voice
