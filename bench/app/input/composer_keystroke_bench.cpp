// Client CPU of one input-bar update per keystroke: the typed text reaches
// the composition, then the bar derives its button mode, whether the text may
// be sent (its character count) and its layout with the placeholder. Run for
// a long composition (40,000 characters) and for ten times that length
// (400,000 bytes, past the sending limit in bytes, so the characters are
// counted), and
// reports the ratio of the two per-keystroke times ("long_over_short"),
// which must stay at most 12: the update may grow with the text, never
// faster than it.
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

// Seconds per keystroke for `keystrokes` keystrokes at the end of `base`.
double perKeystroke(const std::string& base, int keystrokes) {
  runtime::VirtualClock clock;
  auto composer = CompositionManager::create({.clock = clock, .assets = nullptr});
  std::string text = base;
  double sink = 0;
  const auto start = Steady::now();
  for (int i = 0; i < keystrokes; ++i) {
    text.push_back('a' + static_cast<char>(i % 26));
    composer->resizableTextFieldModel().currentText.send(text);
    const auto& c = composer->composition();
    const auto mode = sendButtonMode({.hasContent = !c.isEmpty()});
    const bool canSend = !composer->textExceedsMaxInputLength();
    const auto layout =
        InputBarLayout::make({.credentials = CredentialsKind::authed, .mode = mode, .canSend = canSend}, {});
    sink += layout.sendButtonOpacity + static_cast<double>(layout.placeholder.size());
  }
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(Steady::now() - start).count() / keystrokes;
}

void BM_KeystrokeUpdate(benchmark::State& state) {
  const std::string shortText = composition(40000);
  const std::string longText = composition(400000);
  double shortTime = 0, longTime = 0;
  for (auto _ : state) {
    shortTime = perKeystroke(shortText, 200);
    longTime = perKeystroke(longText, 200);
  }
  state.counters["short_us"] = shortTime * 1e6;
  state.counters["long_us"] = longTime * 1e6;
  state.counters["long_over_short"] = longTime / shortTime;
}
BENCHMARK(BM_KeystrokeUpdate)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::input

BENCHMARK_MAIN();
