/*
 * Builds a gallery page of reply cells from messages made by hand. The reply helper makes a bare
 * message in a given state, replyCellsScreen adds the fields a sample needs, and cell wraps it in
 * a hosted node whose factory creates and configures a real ZorbMessageCell. The cells share one
 * set of markdown services and one timeline, both function statics that live until the process
 * exits.
 */
#include "app/conversation/cells/reply_cells_screen.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/conversation/cells/zorb_message_cell.h"
#include "app/markdown/content/reply_rendering.h"
#include "app/ui/ui_gallery_screens.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/timeline.h"

namespace zorb::conversation {

namespace {

using namespace ui::nodes;
using State = models::Message::State;

// The renderer services of the review's cells, made once and kept for the
// process: the cells' views hold them. None of the states drawn has a card,
// so a card would show as nothing.
const std::shared_ptr<const markdown::MarkdownContentServices>& reviewMarkdown() {
  // Declared before `rendering`, which holds its address: statics are destroyed in reverse order,
  // so the loop outlasts the renderer.
  static runtime::MainLoop loop;
  static const std::unique_ptr<markdown::ReplyRendering> rendering = [] {
    auto created = markdown::ReplyRendering::create(
        {.loop = &loop, .cardView = [](const models::ZorbCard&) { return EmptyNode(); }});
    // The samples cannot be built without the services, so a failure prints its description and
    // ends the program.
    if (!created) {
      std::fprintf(stderr, "zorb: %s\n", created.error().describe().c_str());
      std::abort();
    }
    return std::move(*created);
  }();
  return rendering->services();
}

ui::Node cell(models::Message message) {
  // Shared by the cells because it must outlive them. Nothing in this function advances it.
  static ui::ManualTimeline timeline;
  return Hosted(
      [message]() -> std::shared_ptr<ui::View> {
        auto c = ZorbMessageCell::make(timeline, {.markdown = reviewMarkdown(), .print = [](const std::string&) {}});
        c->configure(ZorbMessageCellViewModel(message, 1));
        return c;
      },
      {},
      [](const ui::ProposedSize& proposal, ui::View& v) -> std::optional<ui::Size> {
        // A missing width, or one above 4000 such as an unbounded proposal, becomes 358, while 320
        // stays 320. This keeps the cell from being measured at an endless width.
        double w = proposal.width.value_or(358);
        if (w > 4000) w = 358;
        return v.sizeThatFits({w, 0});
      });
}

models::Message reply(std::string id, State state) {
  models::Message m;
  m.localID = std::move(id);
  m.sender = models::Sender::zorb;
  m.state = std::move(state);
  return m;
}

}  // namespace

ui::Node replyCellsScreen() {
  models::Message thinking = reply("thinking", State::inProgress());
  thinking.thinkingMessage = "Comparing the three passes. The north one is steeper but shorter.";
  models::Message images = reply("images", State::inProgress());
  images.imageGenerationTargetAspectRatio = 1.0;
  // Three images at different stages and without an address, unlike the finished one in the voice
  // sample below.
  images.generatedImages = {{.id = "a", .progress = 0.4}, {.id = "b", .progress = 0.7}, {.id = "c", .progress = 0.1}};
  models::Message voice = reply("voice", State::finished());
  voice.finishedDueToSwitchToVoice = true;
  voice.generatedImages = {{.id = "a", .url = "https://img.example/a.png", .progress = 1}};
  // The failed samples share one state and differ, apart from their ids, just in the error's text
  // and code.
  return appui::reviewPage({
      appui::reviewSection("Loading", cell(reply("loading", State::loading()))),
      appui::reviewSection("Thinking", cell(thinking)),
      appui::reviewSection("Failed", cell(reply("failed", State::failed(Error("rpc", "Internal hiccup", 13))))),
      appui::reviewSection("Rate limit", cell(reply("limited", State::failed(Error("rpc", "Too many messages", 8))))),
      appui::reviewSection("Moderated", cell(reply("moderated", State::failed(Error("rpc", "Content Moderated", 3))))),
      appui::reviewSection("Images", cell(images)),
      appui::reviewSection("Ended by voice mode", cell(voice)),
  });
}

std::vector<ui::SampleScreen> replyCellSampleScreens() {
  // The entry holds the function and not a built page, so no cell or service is made until the
  // screen is called for.
  return {
      {"reply-cells", conversation::replyCellsScreen,
       "every reply cell kind in one list"},
  };
}

}  // namespace zorb::conversation
