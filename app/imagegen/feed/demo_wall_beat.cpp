#include "app/imagegen/feed/demo_wall_beat.h"

#include <algorithm>
#include <utility>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

DemoWallBeat::Follower::~Follower() {
  if (auto owner = beat.lock()) owner->rest();
}

DemoWallBeat::~DemoWallBeat() {
  if (link_) link_->invalidate();
}

void DemoWallBeat::watch(ui::Timeline& timeline, ui::View& view) {
  ZORB_ASSERT_UI_THREAD();
  owned_ = true;
  watchView(timeline, view);
}

void DemoWallBeat::watchFor(const Follower& follower, ui::Timeline& timeline, ui::View& view) {
  if (owned_) return;
  const bool watcherGone = std::none_of(followers_.begin(), followers_.end(), [this](const std::weak_ptr<Follower>& f) {
    auto live = f.lock();
    return live && live.get() == watcher_;
  });
  if (watcherGone) watcher_ = &follower;
  if (watcher_ == &follower) watchView(timeline, view);
}

void DemoWallBeat::watchView(ui::Timeline& timeline, ui::View& view) {
  if (!link_) {
    link_ = ui::DisplayLink::make<DemoWallBeat>(
        timeline, weak_from_this(), [](DemoWallBeat& beat, double) { beat.tick(); }, kFramesPerSecond);
    rest();
    link_->start();
  }
  if (watched_.lock().get() != &view) {
    watched_ = view.sharedSelf();
    link_->runWhileSeen(watched_, ui::nodes::liesUnderACover);
  }
  // Waiting out of a window and now in this one: it waits to be seen here.
  link_->lookAgain();
}

std::shared_ptr<DemoWallBeat::Follower> DemoWallBeat::follow(std::function<void()> onBeat) {
  auto follower = std::make_shared<Follower>();
  follower->onBeat = std::move(onBeat);
  follower->beat = weak_from_this();
  followers_.push_back(follower);
  return follower;
}

void DemoWallBeat::setAnimating(Follower& follower, bool animating) {
  if (follower.animating == animating) return;
  follower.animating = animating;
  rest();
}

bool DemoWallBeat::isBeating() const {
  return link_ && link_->isRunning() && !link_->isPaused() && !link_->isWaitingForSight();
}

void DemoWallBeat::tick() {
  ++beats_;
  // By index: a follower's beat only marks its view for building again,
  // but one may start following meanwhile.
  for (std::size_t i = 0; i < followers_.size(); ++i) {
    auto follower = followers_[i].lock();
    if (follower && follower->animating && follower->onBeat) follower->onBeat();
  }
}

void DemoWallBeat::rest() {
  std::erase_if(followers_, [](const std::weak_ptr<Follower>& f) { return f.expired(); });
  const bool moving = std::any_of(followers_.begin(), followers_.end(), [](const std::weak_ptr<Follower>& f) {
    auto follower = f.lock();
    return follower && follower->animating;
  });
  if (link_ && link_->isPaused() == moving) link_->setPaused(!moving);
}

namespace {

// A follower's hold on its beat, kept in its component's state: the beat of
// its own when none was given, and its place among the beat's followers.
// Filled in place on the first evaluation in a window (the state hands out
// its value as const), so that the evaluations of later beats make nothing.
struct BeatHold {
  mutable std::shared_ptr<DemoWallBeat> own;
  mutable std::shared_ptr<DemoWallBeat::Follower> follower;
};

}  // namespace

ui::Node OnDemoWallBeat(std::shared_ptr<DemoWallBeat> beat, std::function<ui::Node(double now)> content,
                        std::function<bool(double now)> animating, std::function<void(bool seen)> sight) {
  using namespace ui::nodes;
  return Component([beat = std::move(beat), content = std::move(content), animating = std::move(animating),
                    sight = std::move(sight)](ui::BuildContext& ctx) {
    auto frame = ctx.state<long>(0);
    const BeatHold& hold = ctx.state(BeatHold{}).get();
    ui::Window* window = ctx.window();
    if (!beat && !hold.own) hold.own = std::make_shared<DemoWallBeat>();
    const std::shared_ptr<DemoWallBeat>& clock = beat ? beat : hold.own;
    if (window) {
      if (!hold.follower) hold.follower = clock->follow([frame] { frame.set(frame.get() + 1); });
      // Unless its owner watches the beat, it watches this view once it
      // has one in the window (the hosting view until then).
      ui::View* own = ctx.view();
      clock->watchFor(*hold.follower, window->timeline(),
                      own && own->window() ? *own : static_cast<ui::View&>(ctx.hostView()));
    }
    const double now = window ? window->timeline().now() : 0;
    if (sight) {
      // Out of any window (a screen kept out of it: the pages under a
      // full-screen cover, the main screen while the sign-in screen shows)
      // nothing of it can be seen, and its time there reads 0: a tile taken
      // for seen opened its decoder to catch up with its clip and held it
      // until the screen came back. A view not made yet, or not yet in the
      // window its host is in, counts as seen.
      const ui::View* own = ctx.view();
      sight(window && (!own || !own->window() || (ui::DisplayLink::canBeSeen(*own) && !liesUnderACover(*own))));
    }
    ui::Node built = content(now);
    if (hold.follower) clock->setAnimating(*hold.follower, !animating || animating(now));
    return built;
  });
}

}  // namespace zorb::imagegen
