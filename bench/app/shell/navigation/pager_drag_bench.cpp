// One step of a pager drag on the main screen: the pager's position turned
// into the containers' slide and dimming and the shown fractions, the top
// bar's selection and indicator drawn again, and the screen laid out.
// Measured in one run with a base store (100 conversations, the selected
// one 20 turns long) and with ten times both:
//  - "drag_step_ratio": a step with the larger store over the base (the
//    goal: at most 1.2, as swiping must not redo work that grows with the
//    conversations).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversations_manager.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell {
namespace {

using Steady = std::chrono::steady_clock;
using Between = appui::HorizontalPagerIntermediateDetentID::IntermediateDetentID;

// Each turn adds a user message and a zorb reply, so 20 turns give 40 messages. Every message
// names the one before it as its parent, which makes one unbranched chain; the first has an empty
// parent.
models::Conversation conversation(int index, int turns, models::Date now) {
  models::Conversation::Fields f;
  f.conversationID = "c" + std::to_string(index);
  f.title = "Conversation " + std::to_string(index);
  f.createTime = now;
  std::vector<models::Message> messages;
  std::string parent;
  for (int t = 0; t < turns; ++t) {
    for (auto sender : {models::Sender::user, models::Sender::zorb}) {
      models::Message m;
      // The size is read before the push, so ids count from zero: "c0-0", "c0-1" and so on.
      m.localID = f.conversationID.value() + "-" + std::to_string(messages.size());
      m.parentLocalID = parent;
      m.sender = sender;
      m.message = sender == models::Sender::user ? "A question about foxes" : "A long answer about foxes and their dens.";
      parent = m.localID;
      messages.push_back(std::move(m));
    }
  }
  return models::Conversation(f, messages, now);
}

// Holds everything one main screen needs, from settings to the laid-out app, so that two sizes can
// live side by side in one process. Members are linked by raw pointers and a captured `this`, so
// an instance has to stay where it was built.
class Screen {
 public:
  Screen(int conversations, int turns) : clock_(runtime::Clock::WallTime(std::chrono::seconds(1'800'000'000))), loop_(clock_) {
    // The process id keeps parallel runs apart, and the conversation count keeps apart the two
    // screens of one run (100 and 1000).
    folder_ = std::filesystem::temp_directory_path() /
              ("pager-drag-bench-" + std::to_string(::getpid()) + "-" + std::to_string(conversations));
    std::filesystem::create_directories(folder_);
    defaults_ = foundation::UserDefaults::open(folder_ / "settings.json").value();
    chat::UserManagerDependencies u;
    u.loop = &loop_;
    u.store = defaults_.get();
    users_ = chat::UserManager::create(std::move(u));
    // The backend factory returns a null pointer, so the conversations are the ones put in below.
    store_ = chat::ConversationsManager::create(loop_, [] { return std::shared_ptr<backend::ZorbBackendProtocol>(); });
    const auto now = models::Date::now(clock_);
    std::vector<models::Conversation> list;
    // Only the first conversation takes `turns`; the rest have two turns each, four messages. With
    // 1000 and 200 that makes 400 messages in the first and 3996 in the others together.
    for (int i = 0; i < conversations; ++i) list.push_back(conversation(i, i == 0 ? turns : 2, now));
    store_->list().replaceConversations(list);
    // The long conversation is the selected one, so its length can show up in the cost of a step.
    store_->list().select(list.front().localID);
    MainViewModelDependencies d;
    d.loop = &loop_;
    d.userManager = users_;
    d.conversationsManager = store_;
    model_ = MainViewModel::create(std::move(d));
    MainViewControllerDependencies c;
    c.mainViewModel = model_;
    c.isSignedIn = [] { return true; };
    // Reads `barModel_` and `credentials_` through `this`. Both have default initialisers, so they
    // are ready before the constructor's body runs.
    c.makeNavigationBar = [this](const std::shared_ptr<MainViewModel>& m) {
      navigation::NavigationBarDependencies b;
      b.mainViewModel = m;
      b.navigationBarViewModel = barModel_;
      b.credentials = &credentials_;
      return navigation::NavigationBarViewController::create(std::move(b));
    };
    controller_ = std::make_shared<MainViewController>(std::move(c));
    app_ = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &loop_});
    app_->setRoot(controller_);
    app_->advance(0.5);
  }

  // The app goes first because the controller is its root, then this class's own hold on the
  // controller. The error code overload keeps a failed removal from throwing out of the
  // destructor.
  ~Screen() {
    app_.reset();
    controller_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Seconds per drag step, over `steps` positions from Ask towards Lumora.
  double dragSteps(int steps) {
    // `steps` must be above zero, as it divides the elapsed time.
    const auto start = Steady::now();
    for (int i = 0; i < steps; ++i) {
      // Runs from 0.00 to 0.99 and starts over: 200 steps make two sweeps with a jump back at step
      // 100, while 20 steps stop at 0.19.
      const double percent = (i % 100) / 100.0;
      controller_->applyPagerProgress({Between{appui::HorizontalPagerDetentID::mainChat,
                                               appui::HorizontalPagerDetentID::lumora, percent, 390}});
      // Layout is inside the timed loop, so work that a new position leaves for layout counts
      // towards the step.
      app_->layout();
    }
    return std::chrono::duration<double>(Steady::now() - start).count() / steps;
  }

 private:
  std::filesystem::path folder_;
  // The clock stands before the loop because the loop is constructed from it, and members are
  // built in declaration order.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_;
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::shared_ptr<chat::UserManager> users_;
  std::shared_ptr<chat::ConversationsManager> store_;
  std::shared_ptr<MainViewModel> model_;
  std::shared_ptr<chat::NavigationBarViewModel> barModel_ = std::make_shared<chat::NavigationBarViewModel>();
  runtime::CurrentValueSubject<std::optional<session::Credentials>> credentials_{session::Credentials::authed({})};
  std::shared_ptr<MainViewController> controller_;
  std::unique_ptr<ui::TestApp> app_;
};

void BM_PagerDragStep(benchmark::State& state) {
  Screen base(100, 20);
  Screen large(1000, 200);
  double baseStep = 0, largeStep = 0;
  for (auto _ : state) {
    // These first rounds warm up both screens; their times are dropped.
    base.dragSteps(20);
    large.dragSteps(20);
    baseStep = base.dragSteps(200);
    largeStep = large.dragSteps(200);
  }
  state.counters["drag_step_base_us"] = baseStep * 1e6;
  state.counters["drag_step_ten_times_us"] = largeStep * 1e6;
  // Both figures are mean wall time per step, so 50 µs against 55 µs gives 1.1.
  state.counters["drag_step_ratio"] = largeStep / baseStep;
}
// One iteration is enough, since each figure already averages 200 steps; a further one would
// overwrite both. The reported time also includes the warm-up, so the counters are the figures to
// read.
BENCHMARK(BM_PagerDragStep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::shell

BENCHMARK_MAIN();
