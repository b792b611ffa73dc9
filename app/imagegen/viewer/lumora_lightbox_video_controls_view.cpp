/*
 * Builds the lightbox's overlay controls from state that mirrors the video model. Values travel in
 * a loop: the model's subjects are received into component state at the end of the builder, the
 * tree is built from that state, and a tap sends to the model instead of changing the state
 * itself. A control therefore changes its look when the model's value comes back, not at the tap.
 * The waveform of the selected chip is a component of its own, whose bar heights are stepped by a
 * display link that its state owns.
 */
#include "app/imagegen/viewer/lumora_lightbox_video_controls_view.h"

#include <random>
#include <string>

#include "app/conversation/artifacts/preview_decorations.h"
#include "app/ui/button_view.h"
#include "app/ui/passthrough_hosting_controller.h"
#include "platform/ui/animation/display_link.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// Black at half opacity in the light appearance, white in the dark one.
ui::Color adaptiveForegroundColor() {
  return ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white());
}

// Hands over a factory, not a view, so the toggle, the chips and the speaker button can each have
// a blur view of their own.
ui::Node thinMaterial() {
  return Hosted([] { return std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemThinMaterial); });
}

// Turns a subject into the form `onReceive` takes: a function that subscribes when called and
// returns the function that ends that subscription. The publisher is made up front, so the
// returned closure does not hold the `channel` reference itself.
template <class T, class F>
std::function<std::function<void()>()> mirror(const runtime::CurrentValueSubject<T>& channel, F receive) {
  return [publisher = runtime::Publisher<T>(channel), receive]() -> std::function<void()> {
    // `std::function` needs a copyable closure, so the subscription sits behind a shared pointer
    // that the cancelling closure keeps alive.
    auto s = std::make_shared<runtime::Cancellable>(publisher.sink(receive));
    return [s] { s->cancel(); };
  };
}

// `scale` is the resting size, applied outside the press effect so that the two combine.
ui::Node pressed(ui::Node content, bool isPressed, double scale = 1) {
  return appui::pressedEffect(std::move(content).foregroundColor(ui::Color::system(ui::SystemColor::label)), isPressed)
      .scaleEffect(scale);
}

appui::ButtonViewOptions buttonOptions() { return {.downDuration = 0.1, .upDuration = 0.5}; }

// The waveform's half-second beat on the views' clock, kept in the
// component's state: it goes (and its link ends) with the waveform. Its
// ticks come only while the waveform can be seen, so bars scrolled out of
// sight, hidden or in no window ask for no frames, and move again once a
// layout pass finds them seen.
struct WaveformBeat {
  // Empty until the first build that has a window; `watch` must not be called before it is set.
  std::shared_ptr<ui::DisplayLink> link;
  // Weak, so that the beat does not keep alive the view it watches.
  std::weak_ptr<ui::View> watched;

  ~WaveformBeat() {
    if (link) link->invalidate();
  }
  // Called on each build in a window, so the same view again is a no-op. If the watched view has
  // died, the lock gives null, which equals no view, and the new one is registered even at a
  // reused address.
  void watch(ui::View& view) {
    if (watched.lock().get() == &view) return;
    watched = view.sharedSelf();
    link->runWhileSeen(watched);
  }
};

}  // namespace

ui::Node WaveformView(bool speakerOn) {
  (void)speakerOn;  // handed in by the chip; the bars do not depend on it
  return Component([](ui::BuildContext& ctx) {
    auto values = ctx.state<std::vector<double>>(std::vector<double>(4, 0.3));
    // This initial value is made on each build, which costs little: a fresh beat has no link yet.
    auto beat = ctx.state<std::shared_ptr<WaveformBeat>>(std::make_shared<WaveformBeat>());
    const auto& b = beat.get();
    // The link runs on the window's timeline, so without a window none can be made. Until the
    // first build that has one, the bars keep their starting height of 0.3 × 20 = 6.
    if (ui::Window* window = ctx.window()) {
      if (!b->link) {
        auto random = std::make_shared<std::mt19937>(std::random_device{}());
        // The link gets its owner weakly because the beat holds the link; a strong pointer would
        // keep both alive for good. For the same reason the tick captures the heights and the
        // generator, but not `b`. The last argument is a rate: 1.0 / 0.5 gives 2 ticks a second.
        b->link = ui::DisplayLink::make<WaveformBeat>(
            window->timeline(), std::weak_ptr<WaveformBeat>(b),
            [values, random](WaveformBeat&, double) {
              std::uniform_real_distribution<double> pick(0.2, 1.0);
              std::vector<double> next = values.get();
              for (double& v : next) v = pick(*random);
              // The heights are set once as a whole vector, so the bars change in one update
              // instead of one by one.
              values.set(next);
            },
            1.0 / VideoControlsMetrics::kWaveformTick);
        b->link->start();
      }
      ui::View* own = ctx.view();
      // The component's own view is preferred, but it may be null or not yet in a window during a
      // build; the host view stands in until a later build finds it there.
      b->watch(own && own->window() ? *own : static_cast<ui::View&>(ctx.hostView()));
      // Back in a window: it waits to be seen there.
      b->link->lookAgain();
    }
    // Four bars of 2.0 and three gaps of 2.3 come to 14.9, which fits the 28 (0.7 × 40) that a
    // chip gives the waveform.
    constexpr double kSpacing = 2.3;
    constexpr double kWidth = 2.0;
    std::vector<ui::Node> bars;
    const auto current = values.get();
    for (std::size_t i = 0; i < current.size(); ++i) {
      // Each bar starts 0.1 after the one before it. The fourth ends 0.3 + 0.5 = 0.8 after its
      // tick, so it is still moving when the next tick comes at 0.5, and the row never moves in
      // unison.
      bars.push_back(Capsule()
                         .frame(kWidth, current[i] * 20)
                         .animation(ui::Animation{.curve = ui::Animation::Curve::easeInOut,
                                                  .duration = 0.5,
                                                  .delay = static_cast<double>(i) * 0.1},
                                    current[i])
                         .accessibilityIdentifier("bar"));
    }
    return HStack({.spacing = kSpacing}, bars);
  }).accessibilityIdentifier("waveform");
}

ui::Node LumoraLightboxVideoControlsView(std::shared_ptr<LumoraLightboxVideoViewModel> model) {
  return Component([model](ui::BuildContext& ctx) {
    // Until the receivers at the end deliver, the controls are built as for a fresh model: picture
    // side, speaker on, no tracks.
    auto hasVideo = ctx.state<bool>(false);
    auto isShowingVideo = ctx.state<bool>(false);
    auto speakerOn = ctx.state<bool>(true);
    auto videoIncludesAudio = ctx.state<bool>(false);
    auto localAudioURLs = ctx.state<std::vector<LocalAudio>>({});
    auto selectedAudioURL = ctx.state<std::optional<LocalAudio>>(std::nullopt);
    const double length = VideoControlsMetrics::kButtonLength;

    // Captures by reference because it runs only during this build. The closures it gives to the
    // button outlive the build and so copy what they need.
    auto sideButton = [&](bool video) {
      const bool chosen = isShowingVideo.get() == video;
      return appui::ButtonView(
                 [model, video] { model->isShowingVideo.send(video); },
                 [chosen, video, length](bool isPressed) {
                   ui::Node icon = ImageNode(ui::Image::named(video ? "zorb-video" : "zorb-image", {20, 20}))
                                       .fontWeight(ui::FontWeight::medium)
                                       .frame(length, length);
                   if (chosen) {
                     icon = icon.background(Circle()
                                                .fill(adaptiveForegroundColor().withAlphaComponent(0.09))
                                                .accessibilityIdentifier("selected_mode"));
                   }
                   return pressed(icon, isPressed);
                 },
                 buttonOptions())
          .accessibilityIdentifier(video ? "video" : "image");
    };
    // The paddings are applied outside the touchable mark, so the margin around the toggle still
    // lets touches through. The bottom margin is 12 + 8 = 20.
    ui::Node toggle = appui::passthroughAllowHitTest(
                          HStack({.spacing = 0}, {sideButton(true), sideButton(false)})
                              .background(thinMaterial().clipShape({ui::ShapeKind::capsule})),
                          "VideoToggle", true)
                          .accessibilityIdentifier("VideoToggle")
                          .padding(12)
                          .padding(ui::Edge::bottom, 8);

    const auto tracks = localAudioURLs.get();
    const auto selected = selectedAudioURL.get();
    const bool on = speakerOn.get();
    std::vector<ui::Node> column;
    if (!videoIncludesAudio.get() && on) {
      std::vector<ui::Node> chips;
      // Counts down without letting the unsigned index wrap, and does nothing for an empty list.
      // Three tracks give i = 2, 1, 0 and so the labels 3, 2, 1 from the top.
      for (std::size_t i = tracks.size(); i-- > 0;) {
        const LocalAudio track = tracks[i];
        const bool isSelected = selected && selected->id == track.id;
        // Looks at the list's copy of the track, not the selection's, so the spinner ends as soon
        // as a list arrives with the file.
        const bool awaited = isSelected && !track.localAudioURL;
        chips.push_back(
            appui::ButtonView(
                [model, track, speakerOn] {
                  // The view's mirror as it reads now: a chip on its way out
                  // may be tapped after the speaker went off.
                  if (!speakerOn.get()) model->speakerOn.send(true);
                  // Comes after the speaker is switched on: the model reads the speaker's value
                  // when it makes the new player and would otherwise start it muted.
                  model->selectAudioTrack(track);
                },
                [=](bool isPressed) {
                  ui::Node content;
                  if (awaited) {
                    content = conversation::artifacts::CircleProgressView(2.5, true)
                                  .padding(8)
                                  .frame(length, length)
                                  .accessibilityIdentifier("spinner")
                                  .transition(ui::AnyTransition::scale(0.7).combined(ui::AnyTransition::opacity()));
                  } else {
                    std::vector<ui::Node> row;
                    if (isSelected && on) {
                      row.push_back(WaveformView(on).frame(0.7 * length, length).padding(ui::Edge::leading, 8));
                    }
                    row.push_back(Text(std::to_string(i + 1)).fontWeight(ui::FontWeight::medium).frame(length, length));
                    // The negative spacing pulls the number towards the bars: 8 + 28 + 40 - 10
                    // makes a selected chip 66 wide, against 40 for the others.
                    content = HStack({.spacing = -10}, row)
                                  .transition(ui::AnyTransition::scale(1.2).combined(ui::AnyTransition::opacity()));
                  }
                  ui::Node background = Rectangle().fill(ui::Color::clear()).background(thinMaterial());
                  // The tint is added before the capsule clip below, so that one clip cuts both
                  // the material and the tint.
                  if (isSelected) background = background.overlay(ColorNode(adaptiveForegroundColor().withAlphaComponent(0.15)));
                  return pressed(content.background(background.clipShape({ui::ShapeKind::capsule})), isPressed,
                                 isSelected ? 1.0 : 0.9);
                },
                buttonOptions())
                .id(track.id)
                .accessibilityIdentifier("chip-" + track.id));
      }
      column.push_back(appui::passthroughAllowHitTest(VStack({.alignment = ui::HorizontalAlignment::trailing,
                                                              .spacing = VideoControlsMetrics::kChipSpacing},
                                                             chips),
                                                      "AudioTrack", true)
                           .accessibilityIdentifier("AudioTrack")
                           .padding(12)
                           .transition(ui::AnyTransition::of(ui::TransitionKind::moveTrailing)
                                           .combined(ui::AnyTransition::opacity())));
    }
    // Sends the opposite of the state this build has drawn.
    column.push_back(appui::passthroughAllowHitTest(
                         appui::ButtonView([model, on] { model->speakerOn.send(!on); },
                                           [on, length](bool isPressed) {
                                             ui::Node icon =
                                                 ImageNode(ui::Image::systemNamed(on ? "speaker.wave.2" : "speaker.slash", 16))
                                                     .accessibilityIdentifier(on ? "speaker.wave.2" : "speaker.slash")
                                                     .frame(length, length)
                                                     .background(thinMaterial().clipShape({ui::ShapeKind::circle}));
                                             return pressed(icon, isPressed);
                                           },
                                           buttonOptions()),
                         "SpeakerOnButton", true)
                         .accessibilityIdentifier("SpeakerOnButton")
                         .padding(12)
                         .padding(ui::Edge::bottom, 8));

    ui::Node base = ColorNode(ui::Color::clear());
    if (hasVideo.get()) base = base.overlay(toggle, ui::Alignment::bottomLeading());
    // A video with its own sound has no chips, so the column then holds the speaker button alone.
    if (isShowingVideo.get() && (!tracks.empty() || videoIncludesAudio.get())) {
      base = base.overlay(VStack({.alignment = ui::HorizontalAlignment::trailing, .spacing = 0}, column),
                          ui::Alignment::bottomTrailing());
    }
    const auto trackSpring = ui::Animation::spring(0.3, 1.0);
    // Clipping keeps chips that slide in or out over the trailing edge from being drawn outside
    // the controls.
    return base.clipped()
        .animation(trackSpring, tracks)
        .animation(trackSpring, selected)
        .animation(trackSpring, on)
        .animation(ui::Animation::spring(0.15, 1.0), isShowingVideo.get())
        .onReceive(mirror(model->hasVideo, [hasVideo](bool v) { hasVideo.set(v); }))
        .onReceive(mirror(model->isShowingVideo, [isShowingVideo](bool v) { isShowingVideo.set(v); }))
        .onReceive(mirror(model->speakerOn, [speakerOn](bool v) { speakerOn.set(v); }))
        .onReceive(mirror(model->localAudioURLs, [localAudioURLs](const std::vector<LocalAudio>& v) { localAudioURLs.set(v); }))
        .onReceive(mirror(model->selectedAudioURL,
                          [selectedAudioURL](const std::optional<LocalAudio>& v) { selectedAudioURL.set(v); }))
        .onReceive(mirror(model->videoIncludesAudio, [videoIncludesAudio](bool v) { videoIncludesAudio.set(v); }));
  });
}

}  // namespace zorb::imagegen
