/*
 * Builds the card and its rows as components that keep their progress in state cells, so a timer
 * step changes a cell and the next build draws the result. The card owns two cells, expanded or
 * not and how many rows are revealed, and passes each row a binding that looks up the agent's id
 * in the set shared with the caller. A row walks through the intro states and picks the intro or
 * the progress grid by the current one. Delayed steps hang on the window's timeline and hold their
 * run weakly, so they end with the view that started them. The text helpers take plain values and
 * touch no state.
 */
#include "app/conversation/reasoning/zorb_brontal_agents_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/conversation/reasoning/zorb_brontal_grid_views.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/timeline_view.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

using namespace ui::nodes;
using ui::Node;
using InitializingState = ZorbBrontalInitializingState;

namespace {

// Serves both as the step count of the staggered reveal and as the value the reveal jumps to when
// it is skipped. It may exceed the number of agents, because the card clamps it before indexing.
constexpr int kMaxAgents = 16;

// Falls back to default-constructed services when the environment has none, so callers can
// dereference the result at once. Optional members such as `brontalTitle` still need a test before
// the call.
std::shared_ptr<PlumbexServices> agentServicesIn(ui::BuildContext& ctx) {
  auto services = ctx.environmentObject<PlumbexServices>();
  return services ? services : std::make_shared<PlumbexServices>();
}

// Works byte by byte, so it is meant for ASCII letters. The cast to unsigned char is required:
// std::toupper has undefined behaviour for a negative char, which bytes above 127 can be.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A seed for the flicker, never 0.
std::uint64_t freshSeed() {
  std::random_device device;
  // Both ends are included, so 0 is excluded by starting at 1. With a seed of 0 each generator
  // step would return 1 whatever the state, and every flickering dot would draw the same -0.2.
  std::uniform_int_distribution<std::uint64_t> any(1, UINT64_MAX);
  return any(device);
}

// The row's intro: its steps wait on the window's timeline and go with the
// row (dropping the run cancels its timer).
struct IntroRun {
  // Holds the one pending step; each step stores its successor here, so the chain never has two
  // timers waiting.
  ui::TimerHandle next;
  // Rewritten on every build. The first delayed step reads it here because the `isFinished` it
  // could capture would be the value from the build in which the row appeared.
  std::shared_ptr<bool> finished;
};

// The reveal of the card's rows and the minute timer: one pending step each.
struct CardRun {
  // The card and the minute text each create a run of their own, so cancelling the minute timer
  // leaves the reveal alone.
  ui::TimerHandle next;
  // The repeating step, reached through a weak pointer to the run.
  std::function<void(int left)> step;
};

// The dot follows `isFinished` and the word follows the message state; the two are separate inputs
// and neither is derived from the other.
Node statusView(bool isFinished, const models::Message::State& state) {
  std::vector<Node> row;
  if (!isFinished) {
    row.push_back(PulsingContainerView(0.5, 1.0, 2,
                                       Circle().fill(ui::Color::system(ui::SystemColor::systemGreen)).frame(8, 8))
                      .accessibilityIdentifier("BrontalStatusDot"));
  }
  row.push_back(Text(brontalStatusText(state)));
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8}, std::move(row));
}

// Shows a minute count held in state and refreshes it from the services' clock. The text starts
// from 0 and gets its real value when the view appears.
Node minutesRemainingView(models::Date estimate) {
  return Component([estimate](ui::BuildContext& ctx) -> Node {
    auto services = agentServicesIn(ctx);
    auto minutes = ctx.state<long long>(0);
    auto run = ctx.state<std::shared_ptr<CardRun>>(std::make_shared<CardRun>()).get();
    ui::Window* window = ctx.window();
    auto update = [services, minutes, estimate] {
      minutes.set(brontalMinutesRemaining(estimate, plumbexNow(*services)));
    };
    return Text(brontalMinutesRemainingText(minutes.get()))
        .accessibilityIdentifier("BrontalMinutes")
        .onAppear([update, run, window] {
          // Computes the count right away; otherwise the starting 0 would stand until the first
          // timer step a minute later.
          update();
          if (!window) return;
          // The step is stored inside the run it refers to, so capturing the shared pointer would
          // form a cycle that keeps the run and its timer alive after the view is gone.
          std::weak_ptr<CardRun> weak = run;
          run->step = [weak, window, update](int) {
            auto r = weak.lock();
            if (!r) return;
            update();
            // Each step arms the next one after updating, which makes the single-shot timer
            // repeat. The int argument belongs to the card's reveal and is ignored here, hence the
            // 0.
            r->next = window->timeline().schedule(60, [weak] {
              if (auto again = weak.lock()) again->step(0);
            });
          };
          run->next = window->timeline().schedule(60, [weak] {
            if (auto r = weak.lock()) r->step(0);
          });
        })
        .onDisappear([run] { run->next.cancel(); });
  });
}

}  // namespace

// A name that is present wins even when it is empty. The index is used as given, from 0, and two
// digits are the minimum: 3 gives "AGENT 03" and 123 gives "AGENT 123".
std::string brontalAgentLabel(const ZorbBrontalAgent& agent, int index) {
  if (agent.name) return *agent.name;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", index);
  return std::string("AGENT ") + digits;
}

// Every state other than the three tested reads as running, so a new case added to the message
// state would show RUNNING until it is handled here.
std::string brontalStatusText(const models::Message::State& state) {
  using Case = models::Message::State::Case;
  if (state.is(Case::failed)) return "FAILED";
  if (state.is(Case::cancelled)) return "CANCELLED";
  if (state.is(Case::finished)) return "DONE";
  return "RUNNING";
}

long long brontalMinutesRemaining(models::Date estimate, models::Date now) {
  const double seconds = estimate.timeIntervalSinceReferenceDate() - now.timeIntervalSinceReferenceDate();
  // An estimate already passed, or a difference that is NaN or infinite, counts as no time left.
  // The finiteness test also keeps such values away from the integer cast below.
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  // Truncates rather than rounds: 119 seconds give 1 and 59 seconds give 0. The cap keeps the
  // value within long long, since casting a double that does not fit is undefined.
  return static_cast<long long>(std::min(seconds / 60, 1e15));
}

std::string brontalMinutesRemainingText(long long minutes) {
  // Only 1 takes the singular, so 0 reads "~0 mins remaining".
  return "~" + std::to_string(minutes) + " min" + (minutes == 1 ? "" : "s") + " remaining";
}

Node PulsingContainerView(double minOpacity, double maxOpacity, double duration, Node content) {
  return TimelineView([=](double now) {
    // Maps the sine from -1 ... 1 to 0 ... 1. With a duration of 2 the phase is 0.5 at time 0, 1
    // at 0.5 s and 0 at 1.5 s. A duration of 0 or less skips the division and holds the content at
    // `maxOpacity`.
    const double phase = duration > 0 ? std::sin(2 * M_PI * now / duration) * 0.5 + 0.5 : 1;
    return content.opacity(minOpacity + (maxOpacity - minOpacity) * phase);
  });
}

// Steps through dormant, flashing, initializing, initialized and showActualProgress. Whether the
// intro has begun is kept by the caller through the binding, so it outlives the state of this row.
Node ZorbBrontalAgentView(bool isFinished, bool isExpanded, int index, ZorbBrontalAgent agent,
                          ui::Binding<bool> hasStartedAnimation) {
  return Component([=](ui::BuildContext& ctx) -> Node {
    auto state = ctx.state<InitializingState>(InitializingState::dormant);
    auto startDate = ctx.state<std::optional<double>>(std::nullopt);
    // Kept in state so that rebuilds reuse one seed; a new seed per build would make the flicker
    // jump within a tick.
    const std::uint64_t seed = ctx.state<std::uint64_t>(freshSeed()).get();
    auto run = ctx.state<std::shared_ptr<IntroRun>>(std::make_shared<IntroRun>(IntroRun{{}, std::make_shared<bool>(false)}))
                   .get();
    *run->finished = isFinished;
    ui::Window* window = ctx.window();
    const int rows = isExpanded ? 4 : 1;

    std::vector<Node> column;
    if (isExpanded) {
      std::vector<Node> label = {
          Text(brontalAgentLabel(agent, index))
              .font(isFinished ? ui::Font::preferred(ui::TextStyle::caption1) : ui::Font::preferred(ui::TextStyle::callout))
              .opacity(isFinished ? 0.5 : 1)};
      if (state.get() == InitializingState::initializing) {
        label.push_back(PulsingContainerView(0.25, 0.5, 2,
                                             Text("Initializing...").font(ui::Font::preferred(ui::TextStyle::footnote)))
                            .transition(ui::AnyTransition::opacity())
                            .accessibilityIdentifier("BrontalInitializing"));
      }
      column.push_back(HStack({.alignment = ui::VerticalAlignment::center, .spacing = 16}, std::move(label))
                           .transition(ui::AnyTransition::scale(0.25, ui::UnitPoint::topLeading())
                                           .combined(ui::AnyTransition::opacity())));
    }
    Node grid;
    if (state.get() == InitializingState::showActualProgress) {
      // A finished run fills the grid even if the agent's last reported progress was lower.
      const double progress = isFinished ? 1 : agent.progress;
      grid = TimelineView(
                 [=](double now) {
                   // The sine has a period of one second and is shifted to 0 ... 1, the range the
                   // progress grid expects for its lead dot.
                   return ZorbBrontalProgressView(isFinished, progress, rows, std::sin(2 * M_PI * now) * 0.5 + 0.5);
                 },
                 1 / 0.6)
                 .accessibilityIdentifier("BrontalProgressGrid");
    } else {
      // The state is copied out before the drawing closure is made; a change of state rebuilds the
      // component and so makes a closure with the new values.
      const InitializingState current = state.get();
      const std::optional<double> started = startDate.get();
      grid = TimelineView(
                 [=](double now) {
                   // Flashing, the grid breathes between full and half
                   // opacity, half a second each way.
                   const double breathe =
                       current == InitializingState::flashing ? 0.75 + 0.25 * std::cos(M_PI * now / 0.5) : 1;
                   // `now` and `started` must come from the same clock, because the sweep is
                   // computed from their difference. Four columns are lit before the sweep adds
                   // more.
                   return ZorbBrontalInitializingView(current, rows, 4, now, started, seed).opacity(breathe);
                 },
                 20)
                 .accessibilityIdentifier("BrontalIntroGrid");
    }
    column.push_back(grid.padding(ui::Edge::trailing, -3));

    auto startIntro = [=] {
      // The intro needs an unfinished run, an agent at exactly 0 progress and an id not yet
      // marked.
      if (!isFinished && agent.progress == 0 && !hasStartedAnimation.get()) {
        // Marked before any timer is set, so a row that appears again, even halfway through the
        // intro, takes the other branch and goes straight to progress.
        hasStartedAnimation.set(true);
        state.set(InitializingState::flashing);
        if (!window) return;
        std::weak_ptr<IntroRun> weak = run;
        auto& timeline = window->timeline();
        run->next = timeline.schedule(1.5, [weak, state, startDate, &timeline] {
          auto r = weak.lock();
          // The weak lock ends the chain when the row is gone, and the flag ends it when the run
          // finished during the flashing, so the progress already shown is not replaced.
          if (!r || *r->finished) return;
          state.set(InitializingState::initializing);
          r->next = timeline.schedule(3.5, [weak, state, startDate, &timeline] {
            auto r = weak.lock();
            if (!r) return;
            // Set before the state changes: the sweep adds columns only when a start date is
            // present, so a build that sees `initialized` must find the date too.
            startDate.set(timeline.now());
            state.set(InitializingState::initialized);
            // The sweep adds a column every 0.02 s, so this second lights about 50 on top of the
            // first four: 54 columns, or 297 points at a pitch of 5.5.
            r->next = timeline.schedule(1, [state] {
              ui::withAnimation(ui::Animation::spring(0.9, 1), [&] { state.set(InitializingState::showActualProgress); });
            });
          });
        });
      } else {
        state.set(InitializingState::showActualProgress);
      }
    };
    return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 5}, std::move(column))
        .padding(ui::Edge::vertical, isExpanded ? 7 : 1.25)
        .onAppear(startIntro)
        .onChange<bool>(isFinished, [state](const bool&, const bool& now) {
          // Cuts the intro short when the run finishes, whichever step it has reached.
          if (now) state.set(InitializingState::showActualProgress);
        });
  });
}

// Combines the title and status lines with the revealed rows into one button. It reads the agents
// afresh on each build, while the count of revealed rows lives in state and is advanced by the
// timeline.
Node ZorbBrontalAgentsView(ui::Binding<std::set<std::string>> ids, ZorbBrontalAgentsState agentsState, bool isFinished,
                           models::Message::State messageState) {
  return Component([=](ui::BuildContext& ctx) -> Node {
    auto services = agentServicesIn(ctx);
    auto isExpanded = ctx.state<bool>(true);
    auto prefix = ctx.state<int>(0);
    auto run = ctx.state<std::shared_ptr<CardRun>>(std::make_shared<CardRun>()).get();
    ui::Window* window = ctx.window();
    const bool expanded = isExpanded.get();
    const std::string title = services->brontalTitle ? services->brontalTitle() : std::string("Zorb");

    // The huge maximum width makes the title take all the room left over, which pushes the chevron
    // to the trailing edge.
    std::vector<Node> titleLine = {Text(upper(title)).maxWidth(1e300, ui::Alignment::leading())};
    // The chevron goes once the run has finished, because a tap can then no longer expand the
    // card.
    if (!isFinished) {
      titleLine.push_back(ImageNode(ui::Image::systemNamed("chevron.forward", 16))
                              .opacity(0.5)
                              .rotationEffect(expanded ? M_PI / 2 : 0)
                              .accessibilityIdentifier("BrontalChevron"));
    }
    std::vector<Node> statusLine = {statusView(isFinished, messageState).maxWidth(1e300, ui::Alignment::leading())};
    if (agentsState.estimatedCompletionDate) statusLine.push_back(minutesRemainingView(*agentsState.estimatedCompletionDate));
    std::vector<Node> card = {VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 7},
                                     {HStack({.alignment = ui::VerticalAlignment::center}, std::move(titleLine)),
                                      HStack({.alignment = ui::VerticalAlignment::center}, std::move(statusLine))})
                                  .padding(ui::Edge::horizontal, 16)
                                  .padding(ui::Edge::vertical, 16)};
    // `prefix` may run past the list: 16 with five agents reveals five, and an agent that joins
    // later shows at once if the count already covers it. With no agents neither the divider nor
    // the rows are added.
    const int revealed = std::min<int>(prefix.get(), static_cast<int>(agentsState.agents.size()));
    if (revealed > 0) {
      if (expanded) card.push_back(Divider().padding(ui::Edge::horizontal, 16).accessibilityIdentifier("BrontalDivider"));
      std::vector<Node> rows;
      for (int i = 0; i < revealed; ++i) {
        const ZorbBrontalAgent& agent = agentsState.agents[static_cast<std::size_t>(i)];
        const std::string id = agent.id;
        // Presents one agent's membership in the shared set as a bool.
        ui::Binding<bool> started([ids, id] { return ids.get().count(id) > 0; },
                                  [ids, id](bool on) {
                                    // Marks are only added: writing false does nothing, and
                                    // writing true for a known id leaves the set unsent, so
                                    // observers are not notified without a change.
                                    if (!on) return;
                                    auto set = ids.get();
                                    if (set.insert(id).second) ids.set(std::move(set));
                                  });
        // The agent's id is the row's identity, so its intro state and seed follow the agent
        // rather than its position. Ids should therefore be unique within the card.
        rows.push_back(ZorbBrontalAgentView(isFinished, expanded, i, agent, started).id(id));
      }
      card.push_back(VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, std::move(rows))
                         .padding(ui::Edge::horizontal, 16)
                         .padding(ui::Edge::top, expanded ? 10 : 0)
                         .padding(ui::Edge::bottom, expanded ? 10 : 16)
                         .accessibilityIdentifier("BrontalRows"));
    }
    // The same shape clips the content, the highlight and the border, so their edges coincide.
    const ui::ShapeSpec shape{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 16, .continuous = true};
    const ui::Font font = ui::Font::preferred(ui::TextStyle::callout).withDesign(ui::FontDesign::monospaced);
    Node button = appui::ButtonView(
        [isExpanded, isFinished] {
          // A finished card can only be set to collapsed; before that a tap flips the state.
          ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { isExpanded.set(isFinished ? false : !isExpanded.get()); });
        },
        [card, shape, font](bool pressed) {
          return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, card)
              .font(font)
              .foregroundColor(ui::Color::system(ui::SystemColor::label))
              .clipShape(shape)
              .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape(shape).overlay(appui::StrokeBorder::standard(shape)))
              .opacity(pressed ? 0.5 : 1)
              .scaleEffect(pressed ? 0.98 : 1);
        },
        {.downDuration = 0.1, .upDuration = 0.5});

    bool anyProgress = false;
    for (const auto& a : agentsState.agents) anyProgress = anyProgress || a.progress != 0;
    return button
        .onAppear([=] {
          // A card that first appears after the run has finished collapses without animation,
          // unlike one that sees the run finish.
          if (isFinished) isExpanded.set(false);
          if (anyProgress) {
            // Skips the staggering when work is already under way, for example when a conversation
            // is opened in mid-run.
            prefix.set(kMaxAgents);
            return;
          }
          if (!window) return;
          std::weak_ptr<CardRun> weak = run;
          auto& timeline = window->timeline();
          run->next = timeline.schedule(0.6, [weak, prefix, &timeline] {
            auto r = weak.lock();
            // A count other than 0 means rows were already revealed, so a second appearance does
            // not start the reveal over.
            if (!r || prefix.get() != 0) return;
            r->step = [weak, prefix, &timeline](int left) {
              auto r = weak.lock();
              if (!r || left == 0) return;
              prefix.set(prefix.get() + 1);
              r->next = timeline.schedule(0.15, [weak, left] {
                if (auto again = weak.lock()) again->step(left - 1);
              });
            };
            // Adds the first row at once and the rest one step apart: the fourth comes 1.05 s
            // after the card appears and the sixteenth at 2.85 s. The step that receives 0 ends
            // the chain.
            r->step(kMaxAgents);
          });
        })
        .onChange<bool>(isFinished, [isExpanded](const bool&, const bool& now) {
          if (now) ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { isExpanded.set(false); });
        });
  });
}

}  // namespace zorb::conversation
