// Client CPU of one keystroke in the composer's real text view: the letter
// typed at the end of the text goes through the text view (its delegate,
// the field's model and the composition), the window's layout (the field's
// height, the view's content size and the scroll to the caret) and the
// drawing of the text view, on real fonts. Run in one view holding a text
// of 5,000 characters and then, after a paste of 45,000 more, of 50,000;
// reports the per-keystroke times ("short_us", "long_us") and their
// ratio ("long_over_short"), which must stay at most 2: a keystroke costs
// what it changes, not the length of the text.
//
// Each text arrives whole first, as a paste does (its layout, once), and
// the first keystroke after it is timed apart ("short_settle_us",
// "long_settle_us").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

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

using SteadyClock = std::chrono::steady_clock;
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
    const auto pasted = SteadyClock::now();
    view_->insertText(text);
    app_.advance(0);
    sink += keystroke('z');
    const auto start = SteadyClock::now();
    for (int i = 0; i < keystrokes; ++i) sink += keystroke(static_cast<char>('a' + i % 26));
    const auto end = SteadyClock::now();
    benchmark::DoNotOptimize(sink);
    return {.settle = std::chrono::duration<double>(start - pasted).count(),
            .perKeystroke = std::chrono::duration<double>(end - start).count() / keystrokes};
  }
 private:
  const ui::FreeTypeTextMeasurer& fonts_;
  runtime::VirtualClock clock_;
  ui::TestApp app_;
  std::shared_ptr<CompositionManager> composer_;
  appui::ResizableTextView* view_ = nullptr;
};

void BM_ComposerTextViewKeystroke(benchmark::State& state) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) {
    state.SkipWithError("no fonts");
    return;
  }
  KeystrokeTimes shortTimes, longTimes;
  for (auto _ : state) {
    // One view: 5,000 characters (and the keystrokes), then 45,000 more.
    Composer composer(**fonts);
    if (!composer.ready()) {
      state.SkipWithError("no text view");
      return;
    }
    shortTimes = composer.measure(prose(5000), 100);
    longTimes = composer.measure(prose(45000), 100);
  }
  state.counters["short_us"] = shortTimes.perKeystroke * 1e6;
  state.counters["long_us"] = longTimes.perKeystroke * 1e6;
  state.counters["long_over_short"] = longTimes.perKeystroke / shortTimes.perKeystroke;
  state.counters["short_settle_us"] = shortTimes.settle * 1e6;
  state.counters["long_settle_us"] = longTimes.settle * 1e6;
}
BENCHMARK(BM_ComposerTextViewKeystroke)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::input
