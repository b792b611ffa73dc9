#include "app/conversation/response/typewriter_text_view.h"

#include <chrono>
#include <memory>

#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/reply_text_view.h"
#include "app/models/text_utils.h"
#include "app/ui/shimmer_view.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

// The newest run of one view; a run stops at its next pause once cancelled.
struct RunSlot {
  std::shared_ptr<bool> cancelled;
  std::shared_ptr<bool> next() {
    if (cancelled) *cancelled = true;
    cancelled = std::make_shared<bool>(false);
    return cancelled;
  }
};

std::chrono::microseconds seconds(double s) {
  return std::chrono::microseconds(static_cast<std::int64_t>(std::max(0.0, s) * 1e6));
}

void runToward(runtime::MainLoop* loop, ui::State<std::string> visible, std::string target, double add,
               double subtract, std::shared_ptr<bool> cancelled) {
  if (!loop) return;
  const TypewriterStep step = typewriterStep(visible.get(), target);
  if (step.kind == TypewriterStep::Kind::done) return;
  const bool adding = step.kind == TypewriterStep::Kind::add;
  loop->asyncAfter(seconds(adding ? add : subtract), [=] {
    if (*cancelled) return;
    visible.set(adding ? visible.get() + step.next : droppingLastCharacter(visible.get()));
    runToward(loop, visible, target, add, subtract, cancelled);
  });
}

}  // namespace

std::string droppingLastCharacter(const std::string& text) {
  const std::size_t count = models::graphemeCount(text);
  return count == 0 ? std::string() : models::graphemePrefix(text, count - 1);
}

TypewriterStep typewriterStep(const std::string& visible, const std::string& target) {
  if (visible == target) return {};
  // A beginning counts whole characters: "e" does not begin "é" written
  // as e and a combining accent.
  const std::size_t shown = models::graphemeCount(visible);
  if (models::graphemePrefix(target, shown) == visible) {
    const std::string upToNext = models::graphemePrefix(target, shown + 1);
    if (upToNext.size() <= visible.size()) return {};
    return {TypewriterStep::Kind::add, upToNext.substr(visible.size())};
  }
  return {TypewriterStep::Kind::remove, {}};
}

ui::Node TypewriterTextView(std::string string, double addDuration, double subtractDuration) {
  return Component([string = std::move(string), addDuration, subtractDuration](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    auto visible = ctx.state<std::string>("");
    auto runs = ctx.state<std::shared_ptr<RunSlot>>(std::make_shared<RunSlot>()).get();
    runtime::MainLoop* loop = services->mainLoop();

    std::string shown = visible.get();
    for (int i = 0; i < 50; ++i) shown += "\u200B";
    const ui::Font font = ui::Font::preferred(ui::TextStyle::body, ctx.traits().preferredContentSizeCategory);
    Node text = Text(inlineMarkdownText(shown, font)).fixedSize(false, true).animation(std::nullopt);
    if (visible.get() == string && services->gate("ios_shimmering_enabled")) {
      text = appui::shimmering(text, true, {}, {ui::Color::black(), ui::Color::white().withAlphaComponent(0.25), ui::Color::black()},
                               0.8, appui::ShimmerMode::mask(), appui::Shimmer::Direction::horizontal);
    }
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 6}, {Group({text})})
        .accessibilityIdentifier("TypewriterText")
        .onAppear([loop, visible, string, addDuration, subtractDuration, runs] {
          runToward(loop, visible, string, addDuration, subtractDuration, runs->next());
        })
        .onChange<std::string>(string, [loop, visible, addDuration, subtractDuration, runs](const std::string&,
                                                                                           const std::string& target) {
          auto cancelled = runs->next();
          ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { visible.set(""); });
          if (!loop) return;
          loop->asyncAfter(std::chrono::milliseconds(200), [=] {
            if (*cancelled) return;
            runToward(loop, visible, target, addDuration, subtractDuration, cancelled);
          });
        });
  });
}

}  // namespace zorb::conversation::reply
