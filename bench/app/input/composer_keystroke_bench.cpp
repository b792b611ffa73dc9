// Client CPU of one input-bar update per keystroke: the keystroke's edit
// reaches the text field and the composition, then the bar derives its
// button mode, whether the text may be sent (its character count) and its
// layout with the placeholder. Run for a long composition (40,000
// characters) and for ten times that length (400,000 bytes, past the sending
// limit in bytes, so the characters are counted), and reports the ratio of
// the two per-keystroke times ("long_over_short"), which must stay at most
// 12: the update may grow with the text, never faster than it.
//
// The text first reaches the field whole, as a paste does, and the first
// keystroke after it counts the characters and grows the text's buffers:
// work done once per text, of the text's size, timed apart
// ("short_settle_us", "long_settle_us") so that the ratio is that of
// keystrokes, not of 200 keystrokes plus one paste.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/input/composition_manager.h"
#include "app/input/input_bar_layout.h"
#include "app/input/send_button_mode.h"
#include "platform/runtime/clock.h"

namespace zorb::input {
namespace {

using Steady = std::chrono::steady_clock;

// A sentence of mixed scripts, repeated to at least `length` bytes.
std::string composition(std::size_t length) {
  static const std::string sentence = "The quick brown fox, 素早い茶色の狐, jumps. ";
  std::string text;
  while (text.size() < length) text += sentence;
  return text;
}

// One keystroke adding `letter` at the end of the composer's text, which
// the text view holds as `text`; returns a figure of the bar's state.
double keystroke(CompositionManager& composer, std::string& text, char letter) {
  text.push_back(letter);
  composer.resizableTextFieldModel().currentText.edit({.offset = text.size() - 1, .inserted = std::string(1, letter)});
  const auto& c = composer.composition();
  const auto mode = sendButtonMode({.hasContent = !c.isEmpty()});
  const bool canSend = !composer.textExceedsMaxInputLength();
  const auto layout =
      InputBarLayout::make({.credentials = CredentialsKind::authed, .mode = mode, .canSend = canSend}, {});
  return layout.sendButtonOpacity + static_cast<double>(layout.placeholder.size());
}

struct Times {
  double settle = 0;        // seconds for the pasted text and the first keystroke after it
  double perKeystroke = 0;  // seconds per keystroke after those
};

Times measure(const std::string& base, int keystrokes) {
  runtime::VirtualClock clock;
  auto composer = CompositionManager::create({.clock = clock, .assets = nullptr});
  std::string text = base;
  double sink = 0;
  const auto pasted = Steady::now();
  composer->resizableTextFieldModel().currentText.send(text);
  sink += keystroke(*composer, text, 'z');
  const auto start = Steady::now();
  for (int i = 0; i < keystrokes; ++i) sink += keystroke(*composer, text, static_cast<char>('a' + i % 26));
  const auto end = Steady::now();
  benchmark::DoNotOptimize(sink);
  return {.settle = std::chrono::duration<double>(start - pasted).count(),
          .perKeystroke = std::chrono::duration<double>(end - start).count() / keystrokes};
}

void BM_KeystrokeUpdate(benchmark::State& state) {
  const std::string shortText = composition(40000);
  const std::string longText = composition(400000);
  Times shortTimes, longTimes;
  for (auto _ : state) {
    shortTimes = measure(shortText, 200);
    longTimes = measure(longText, 200);
  }
  state.counters["short_us"] = shortTimes.perKeystroke * 1e6;
  state.counters["long_us"] = longTimes.perKeystroke * 1e6;
  state.counters["long_over_short"] = longTimes.perKeystroke / shortTimes.perKeystroke;
  state.counters["short_settle_us"] = shortTimes.settle * 1e6;
  state.counters["long_settle_us"] = longTimes.settle * 1e6;
}
BENCHMARK(BM_KeystrokeUpdate)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::input

BENCHMARK_MAIN();
