#include "app/session/screens/typewriter_text.h"

#include <chrono>

#include "app/session/screens/screen_lifetime.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/main_loop.h"

namespace zorb::session::screens {

using namespace ui::nodes;

std::vector<std::string> typewriterCharacters(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + n > text.size()) n = 1;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        n = 1;
        break;
      }
    }
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

ui::Node TypewriterText(runtime::MainLoop& loop, std::string text, double interval) {
  runtime::MainLoop* mainLoop = &loop;
  return Component([mainLoop, text = std::move(text), interval](ui::BuildContext& ctx) {
    auto displayed = ctx.state<std::string>(std::string());
    auto showUnderscore = ctx.state<bool>(true);
    const auto alive = screenLifetime(ctx);
    const ui::Font font = ui::Font::custom("ModernGothicMonoTrial-Regular", appui::scaledMetric(ctx, 17));
    // The platform repeats the blink forever, reversing; the host here plays
    // its first half.
    ui::Animation blink = ui::Animation::easeInOut(0.5);
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 0},
                  {Text(displayed.get()).font(font).accessibilityIdentifier("typewriter.text"),
                   Text("_").font(font).opacity(showUnderscore.get() ? 1 : 0).animation(blink, showUnderscore.get())
                       .accessibilityIdentifier("typewriter.underscore")})
        .opacity(0.5)
        .onAppear([mainLoop, text, interval, displayed, showUnderscore, alive] {
          if (!displayed.get().empty()) return;
          displayed.set(std::string());
          const auto characters = typewriterCharacters(text);
          for (std::size_t i = 0; i < characters.size(); ++i) {
            const auto at = std::chrono::duration_cast<runtime::MainLoop::Duration>(
                std::chrono::duration<double>(static_cast<double>(i) * interval));
            mainLoop->asyncAfter(at, [displayed, alive, c = characters[i]] {
              if (alive.expired()) return;
              displayed.set(displayed.get() + c);
            });
          }
          ui::withAnimation(ui::Animation::defaultAnimation(), [&] { showUnderscore.set(!showUnderscore.get()); });
        });
  });
}

}  // namespace zorb::session::screens
