// Client CPU of one keystroke in the composer's real text view: the letter
// typed at the end of the text goes through the text view (its delegate,
// the field's model and the composition), the window's layout (the field's
// height, the view's content size and the scroll to the caret) and the
// drawing of the text view, on real fonts. Compares a view holding a text
// of 50,000 characters with one holding 5,000: reports the medians of the
// per-keystroke processor times ("short_us", "long_us") and their ratio
// ("long_over_short"), which must stay at most 2: a keystroke costs what it
// changes, not the length of the text.
//
// Each of seven repetitions makes both views anew, in turns (which goes
// first alternates), after one unmeasured repetition that warms both alike.
// In each, the text arrives whole first, as a paste does (its layout, once),
// and the first keystroke after it is timed apart ("short_settle_us",
// "long_settle_us", medians too); then 50 keystrokes are timed.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input/composition_manager.h"
#include "app/ui/resizable_text_view.h"
#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/text/utf16.h"

namespace zorb::input {
namespace {

// The processor time of this thread, in seconds: on a machine busy with
// other work, the time the keystrokes wait for a processor is left out.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
using namespace ui::nodes;

// Prose of mixed scripts in paragraphs of a few hundred characters, its
// first `characters` characters (all in the basic plane: one UTF-16 unit
// each).
std::string prose(std::size_t characters) {
  static const std::u16string sentence = ui::toUtf16("The quick brown fox, 素早い茶色の狐, jumps over the lazy dog again. ");
  std::u16string text;
  for (int i = 1; text.size() < characters; ++i) {
    text += sentence;
    if (i % 6 == 0) text += u'\n';
  }
  text.resize(characters);
  return ui::toUtf8(text);
}

struct KeystrokeTimes {
  double settle = 0;
  double perKeystroke = 0;
};

class Composer {
 public:
  explicit Composer(const ui::FreeTypeTextMeasurer& fonts)
      : fonts_(fonts), app_({.screen = {390, 844}, .safeArea = {}, .measurer = &fonts}) {
    composer_ = CompositionManager::create({.clock = clock_, .assets = nullptr});
    auto model = std::shared_ptr<appui::ResizableTextFieldModel>(composer_, &composer_->resizableTextFieldModel());
    app_.setRoot(VStack({appui::ResizableTextField(model, {.minHeight = 44}), Spacer()}));
    app_.advance(0.1);
    view_ = static_cast<appui::ResizableTextView*>(app_.find(ui::byType(appui::ResizableTextView::kClassName)));
    view_->becomeFirstResponder();
    app_.advance(0.1);
  }
  bool ready() const { return view_ != nullptr; }

  // One keystroke: the letter typed, the window laid out, the view drawn.
  double keystroke(char letter) {
    view_->insertText(std::string(1, letter));
    app_.window().layoutIfNeeded();
    ui::CairoContext ctx(static_cast<int>(view_->bounds().width()), static_cast<int>(view_->bounds().height()), 1,
                         &fonts_);
    ui::ViewRenderer::draw(*view_, ctx);
    return view_->contentSize().height + static_cast<double>(composer_->composition().text.size());
  }

  // A paste of `text` after what the view holds, then keystrokes.
  KeystrokeTimes measure(const std::string& text, int keystrokes) {
    double sink = 0;
    const double pasted = threadSeconds();
    view_->insertText(text);
    app_.advance(0);
    sink += keystroke('z');
    const double start = threadSeconds();
    for (int i = 0; i < keystrokes; ++i) sink += keystroke(static_cast<char>('a' + i % 26));
    const double end = threadSeconds();
    benchmark::DoNotOptimize(sink);
    return {.settle = start - pasted, .perKeystroke = (end - start) / keystrokes};
  }
 private:
  const ui::FreeTypeTextMeasurer& fonts_;
  runtime::VirtualClock clock_;
  ui::TestApp app_;
  std::shared_ptr<CompositionManager> composer_;
  appui::ResizableTextView* view_ = nullptr;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

constexpr int kRepetitions = 7;
constexpr int kKeystrokes = 50;

void BM_ComposerTextViewKeystroke(benchmark::State& state) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) {
    state.SkipWithError("no fonts");
    return;
  }
  const std::string shortText = prose(5000), longText = prose(50000);
  // A new view holding `text`, its keystrokes timed; nullopt without a
  // text view.
  auto run = [&](const std::string& text) -> std::optional<KeystrokeTimes> {
    Composer composer(**fonts);
    if (!composer.ready()) return std::nullopt;
    return composer.measure(text, kKeystrokes);
  };
  std::vector<KeystrokeTimes> shortRuns, longRuns;
  for (auto _ : state) {
    for (int repetition = -1; repetition < kRepetitions; ++repetition) {
      const bool shortFirst = repetition % 2 == 0;
      std::optional<KeystrokeTimes> a = run(shortFirst ? shortText : longText);
      std::optional<KeystrokeTimes> b = run(shortFirst ? longText : shortText);
      if (!a || !b) {
        state.SkipWithError("no text view");
        return;
      }
      if (repetition < 0) continue;  // the warm-up
      shortRuns.push_back(shortFirst ? *a : *b);
      longRuns.push_back(shortFirst ? *b : *a);
    }
  }
  auto medianOf = [](const std::vector<KeystrokeTimes>& runs, double KeystrokeTimes::*field) {
    std::vector<double> values;
    for (const KeystrokeTimes& t : runs) values.push_back(t.*field);
    return median(values);
  };
  const double shortKeystroke = medianOf(shortRuns, &KeystrokeTimes::perKeystroke);
  const double longKeystroke = medianOf(longRuns, &KeystrokeTimes::perKeystroke);
  state.counters["repetitions"] = kRepetitions;
  state.counters["short_us"] = shortKeystroke * 1e6;
  state.counters["long_us"] = longKeystroke * 1e6;
  state.counters["long_over_short"] = longKeystroke / shortKeystroke;
  state.counters["short_settle_us"] = medianOf(shortRuns, &KeystrokeTimes::settle) * 1e6;
  state.counters["long_settle_us"] = medianOf(longRuns, &KeystrokeTimes::settle) * 1e6;
}
BENCHMARK(BM_ComposerTextViewKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::input
