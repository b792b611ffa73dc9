#include "tools/zorb/conversation_scene_transcripts.h"

#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/conversation/jump_down_button.h"
#include "app/conversation/screen/content_view_controller.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/testing/test_app.h"
#include "tools/zorb/scene_rendering.h"

namespace zorb::tools {

namespace {

// The toolbar's layer of the chat screen: the jump-to-bottom button where
// the toolbar puts it, centred above the bottom safe area.
class JumpToolbar : public ui::ViewController {
 public:
  explicit JumpToolbar(std::shared_ptr<conversation::JumpDownButton> jump) : jump_(std::move(jump)) {}
  void viewDidLoad() override {
    ui::ViewController::viewDidLoad();
    view()->addSubview(jump_);
  }
  void viewDidLayoutSubviews() override {
    ui::ViewController::viewDidLayoutSubviews();
    const ui::Rect bounds = view()->bounds();
    const double length = conversation::JumpDownButton::kLength;
    jump_->setFrame({(bounds.width() - length) / 2,
                     bounds.height() - view()->safeAreaInsets().bottom - length - jump_->model()->bottomPadding(),
                     length, length});
  }

 private:
  std::shared_ptr<conversation::JumpDownButton> jump_;
};

}  // namespace

Transcripts::Transcripts(runtime::MainLoop& loop, const std::shared_ptr<chat::ChatViewModel>& chat,
                         const std::shared_ptr<session::ZorbModel>& session, const SceneRun& run)
    : run_(run) {
  for (const ScreenLook& look : run.looks) {
    auto app = std::make_unique<ui::TestApp>(testAppOptions(look, *run.fonts));
    auto slot = std::make_shared<std::shared_ptr<conversation::ConversationViewController>>();
    auto main = main_;
    auto toolbar = toolbar_;
    conversation::ContentViewController::Dependencies d{
        .loop = loop, .mainViewModel = main_, .makeChatViewModel = [chat] { return chat; }};
    d.makeContentParts = [&loop, session](conversation::ContentViewController&) {
      conversation::screen::ContentViewParts parts{.loop = loop, .session = session};
      // The empty-conversation header over the transcript, as in the app.
      parts.checkGate = [](const std::string& gate) {
        return gate == conversation::screen::kUIKitChatGate || developmentGate(gate);
      };
      return parts;
    };
    d.completeChatScreen = [&loop, chat, main, toolbar, slot](conversation::ChatViewController::Dependencies& screen) {
      screen.toolbar = toolbar;
      screen.makeTranscript = [&loop, chat, main, toolbar, slot] {
        *slot = conversation::ConversationViewController::create({.loop = loop,
                                                                   .mainViewModel = main,
                                                                   .chatViewModel = chat,
                                                                   .toolbar = toolbar,
                                                                   .replyCells = {.checkGate = developmentGate,
                                                                                  .markdown = sceneMarkdown(loop)}});
        return *slot;
      };
      // The pictures show the chat page; the pages beside it stay blank.
      screen.makeFeed = [] { return std::make_shared<ui::ViewController>(); };
      screen.makeCompanions = [] { return std::make_shared<ui::ViewController>(); };
      screen.makeCameraPopover = [] { return std::make_shared<ui::ViewController>(); };
      screen.makeToolbar = [&loop, chat] {
        return std::make_shared<JumpToolbar>(
            std::make_shared<conversation::JumpDownButton>(conversation::JumpDownModel::create(loop, chat, false)));
      };
    };
    auto root = std::make_shared<conversation::ContentViewController>(std::move(d));
    app->setRoot(root);
    app->window().backgroundColor = ui::Color::system(ui::SystemColor::systemBackground);
    app->advance(1);
    if (*slot) {
      // No top bar here: the rows start below the status bar.
      (*slot)->setNavigationBarHeight((*slot)->view()->safeAreaInsets().top);
      controllers_.push_back(*slot);
    }
    roots_.push_back(root);
    apps_.push_back(std::move(app));
  }
}

Transcripts::~Transcripts() {
  apps_.clear();
  roots_.clear();
  controllers_.clear();
}

Result<void> Transcripts::draw(const std::string& state) {
  for (std::size_t i = 0; i < apps_.size(); ++i) {
    apps_[i]->advance(1);
    if (auto written = run_.draw("conversation-" + state, i, apps_[i]->window()); !written) return written;
  }
  return {};
}

void Transcripts::scrollToTop() {
  for (auto& c : controllers_) c->scrollView()->setContentOffset({0, 0});
}

void Transcripts::settle() {
  for (auto& app : apps_) app->advance(0.5);
}

}  // namespace zorb::tools
