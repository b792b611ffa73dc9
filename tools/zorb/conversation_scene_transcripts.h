// The conversation scenes' transcripts: one root content controller per
// look (the chat page as the main view controller places it), each kept on
// screen for the whole run so that its transcript follows the store as in
// the app, with the jump-to-bottom button where the toolbar puts it.
//
// Main loop only; the transcripts borrow the loop and the scene's run,
// which outlive them.
//
//   auto transcripts = std::make_unique<Transcripts>(loop, chat, model, run);
//   Result<void> written = transcripts->draw("finished");  // as "conversation-finished"
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/conversation/standins/main_view_model.h"
#include "app/conversation/standins/toolbar_sizes.h"
#include "platform/runtime/result.h"
#include "tools/zorb/scene.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::conversation {
class ContentViewController;
class ConversationViewController;
}  // namespace zorb::conversation
namespace zorb::session {
class ZorbModel;
}
namespace zorb::ui {
class TestApp;
}

namespace zorb::tools {

// One root content controller per look (the chat page as the main view
// controller places it), each kept on screen for the whole run so that its
// transcript follows the store as in the app.
class Transcripts {
 public:
  Transcripts(runtime::MainLoop& loop, const std::shared_ptr<chat::ChatViewModel>& chat,
              const std::shared_ptr<session::ZorbModel>& session, const SceneRun& run);
  ~Transcripts();
  // Whether every look mounted its transcript.
  bool mounted() const { return controllers_.size() == apps_.size(); }

  Result<void> draw(const std::string& state);
  void scrollToTop();
  // Lets each transcript lay out what it has (the throttled changes and
  // their layout run on the loop meanwhile).
  void settle();
  const std::vector<std::shared_ptr<conversation::ConversationViewController>>& controllers() const {
    return controllers_;
  }

 private:
  const SceneRun& run_;
  std::shared_ptr<conversation::MainViewModel> main_ = std::make_shared<conversation::MainViewModel>();
  std::shared_ptr<conversation::ToolbarSizes> toolbar_ = std::make_shared<conversation::ToolbarSizes>();
  std::vector<std::shared_ptr<conversation::ConversationViewController>> controllers_;
  std::vector<std::shared_ptr<conversation::ContentViewController>> roots_;
  std::vector<std::unique_ptr<ui::TestApp>> apps_;
};

}  // namespace zorb::tools
