/*
 * Builds the share sheet from the model's state and wires the model, the trim bar and the audio
 * player together. Bar changes reach the model through subscriptions that last while the sheet is
 * on screen. The model's trim and the player's play head come back by way of the bar's current
 * position, which is passed to the model again; equality tests and the dragging flag keep that
 * circle from feeding itself. Button actions that take time run as detached tasks on the loop.
 */
#include "app/companions/screens/character_share_sheet.h"

#include "app/companions/screens/character_share_button.h"
#include "app/companions/screens/share_sheet_button.h"
#include "app/voice/playback/playback_controls_view.h"
#include "app/ui/button_view.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

namespace {

using ShareState = AnimationReviewController::ShareState;

// The sheet's flows keep the model alive to their end, even when the sheet
// closes meanwhile.
runtime::Task<void> closing(std::shared_ptr<CharacterShareSheetModel> model) { co_await model->close(); }
// The pointer is taken by value so that it lives in the coroutine's frame; a reference could
// dangle once the button's action that started the task was destroyed.
runtime::Task<void> saving(std::shared_ptr<CharacterShareSheetModel> model) { co_await model->save(); }
runtime::Task<void> preparing(std::shared_ptr<CharacterShareSheetModel> model) { co_await model->prepareAudio(); }

// Keeps the model in step with the trim bar and the audio player while the
// sheet is on screen; answers what cancels the subscriptions.
std::function<void()> followTrimBar(const CharacterShareSheetParts& parts) {
  auto model = parts.model;
  auto bar = parts.trimBar;
  auto subscriptions = std::make_shared<std::vector<runtime::Cancellable>>();
  // The first value is dropped so that subscribing does not itself count as a play or a pause, and
  // repeats are dropped so that a second false does not pause the review again.
  subscriptions->push_back(
      bar->isPlaying.dropFirst().removeDuplicates().sink([model](bool playing) { model->playbackChanged(playing); }));
  // The bar is held weakly because its own subjects hold these closures: a strong pointer would
  // keep the bar alive until the subscriptions were cancelled.
  subscriptions->push_back(bar->currentPosition.sink([model, weak = std::weak_ptr(bar)](double position) {
    auto bar = weak.lock();
    if (!bar) return;
    const bool dragging = bar->isDragging.value();
    // A drag during playback stops it first. Sending false goes through the play-state
    // subscription to the model, which pauses the review and stops both voices before the position
    // below seeks.
    if (dragging && bar->isPlaying.value()) {
      if (bar->player()) bar->player()->pause();
      bar->isPlaying.send(false);
    }
    // The flag tells the user's moves from playback's own: a head of 0.5 sent by the audio player
    // arrives with dragging false and updates the caption, while a drag to 0.5 also seeks the
    // review.
    model->positionChanged(position, dragging);
  }));
  // The model moves the play head with the trim; equal values are the
  // bar echoing what the model already holds.
  subscriptions->push_back(bar->start.sink([model, weak = std::weak_ptr(bar)](double start) {
    if (start == model->trimStart()) return;
    model->trimStartChanged(start);
    if (auto bar = weak.lock()) bar->currentPosition.send(model->currentPosition());
  }));
  subscriptions->push_back(bar->end.sink([model, weak = std::weak_ptr(bar)](double end) {
    if (end == model->trimEnd()) return;
    // The head is compared because the model leaves it in place for its first end change. A later
    // move of the end from 0.8 to 0.6 puts the head at 0.6, which is then sent to the bar.
    const double before = model->currentPosition();
    model->trimEndChanged(end);
    if (auto bar = weak.lock(); bar && model->currentPosition() != before) bar->currentPosition.send(model->currentPosition());
  }));
  if (parts.audioPlayer) {
    subscriptions->push_back(parts.audioPlayer->reachedEnd().sink([weak = std::weak_ptr(bar)](bool) {
      auto bar = weak.lock();
      if (!bar) return;
      if (bar->player()) bar->player()->pause();
      // This also goes through the play-state subscription, so the model pauses the review and
      // stops the voices as for any other pause of the bar.
      bar->isPlaying.send(false);
    }));
  }
  return [subscriptions] { subscriptions->clear(); };
}

ui::Node closeButton(std::shared_ptr<CharacterShareSheetModel> model, runtime::MainLoop* loop,
                     std::function<void()> dismiss) {
  return Button(ImageNode(ui::Image::named("xmark", {24, 24}))
                    .foregroundColor(ui::Color::white())
                    .shadow(ui::Color::black().opacity(0.5), 8)
                    .frame(40, 40)
                    .contentShape({ui::ShapeKind::rectangle}),
                [model, loop, dismiss] {
                  // The task holds the model itself, so ending the review and starting the new
                  // call go on after the sheet has gone. Without a loop the sheet is just
                  // dismissed.
                  if (loop) runtime::spawnDetached(*loop, closing(model));
                  ui::withAnimation(ui::Animation{ui::Animation::Curve::easeInOut}, [&] {
                    if (dismiss) dismiss();
                  });
                })
      .buttonStyle(appui::PlainButtonStyle())
      .padding(ui::Edge::leading, 12)
      .accessibilityIdentifier("closeShareSheet");
}

}  // namespace

ui::Node CharacterShareSheet(CharacterShareSheetParts parts) {
  return Component([parts](ui::BuildContext& ctx) {
    auto model = parts.model;
    auto bar = parts.trimBar;
    auto captions = parts.captions;
    ctx.observe(model);
    if (captions) ctx.observe(captions);
    if (parts.audioPlayer) ctx.observe(parts.audioPlayer);
    const bool loading = model->isLoading();
    const bool sharing = model->isSharing();
    const auto state = model->shareState();
    const auto blurReplace = ui::AnyTransition::opacity();

    // The engine's view, covered by the captured still once rendering began.
    // Sized by the screen, whatever the engine view would like.
    ui::Node engine = ColorNode(ui::Color::black()).ignoresSafeArea();
    if (parts.engineView) engine = engine.overlay(parts.engineView()).clipped();
    // Without a review controller the state is empty, and an empty optional differs from any
    // value, so a captured still is shown then too.
    if (model->renderedPreview() && state != ShareState::review) {
      engine = engine.overlay(ImageNode(*model->renderedPreview()).resizable().ignoresSafeArea().accessibilityIdentifier("renderedPreview"));
    }

    std::vector<ui::Node> bottom = {Spacer()};
    if (!sharing) {
      std::vector<ui::Node> controls;
      if (captions && captions->areCaptionsEnabled() && captions->visibleCaption()) {
        controls.push_back(Text(*captions->visibleCaption())
                               .font(ui::Font::systemFont(20, ui::FontWeight::semibold))
                               .foregroundColor(ui::Color::white())
                               .multilineTextAlignment(ui::TextAlignment::center)
                               .shadow(ui::Color::black().opacity(0.2), 4)
                               .shadow(ui::Color::black(), 48)
                               .padding(ui::Edge::horizontal, 48)
                               .transition(ui::AnyTransition::opacity())
                               .accessibilityIdentifier("liveCaption"));
      }
      // Named, so that the bar stays the same view (a drag on it goes on)
      // while the live caption above it comes and goes.
      controls.push_back(voice::PlaybackControlsView(*bar, kTrimBarPlaceholderClip, !loading)
                             .allowsHitTesting(model->isAudioReady())
                             .padding(ui::Edge::horizontal, 20)
                             .padding(ui::Edge::vertical, 24)
                             .accessibilityIdentifier("trimBar")
                             .id("trimBar"));
      bottom.push_back(VStack({.spacing = 32}, std::move(controls)).transition(blurReplace));
    }
    std::vector<ui::Node> saveRow;
    if (!sharing) {
      CharacterShareSaveState save{loading, state == ShareState::videoReady, model->exportProgress()};
      saveRow.push_back(CharacterShareSaveButton(save, [model, loop = parts.loop] {
        if (loop) runtime::spawnDetached(*loop, saving(model));
      }));
    }
    bottom.push_back(HStack({.spacing = 0}, std::move(saveRow)).padding(ui::Edge::horizontal, 20));

    ui::Node page = ZStack({engine, VStack({.spacing = 0}, std::move(bottom))})
                        .background(ColorNode(ui::Color::black()).ignoresSafeArea())
                        .overlay(closeButton(model, parts.loop, parts.dismiss), ui::Alignment::topLeading());
    if (!sharing) {
      const bool captionsOn = captions && captions->areCaptionsEnabled();
      const bool micOn = model->exportUserMic();
      // The bindings are constant, so a tap does not write them: it calls the model, and the
      // switch shows the new value at the next build. Without a caption controller the captions
      // switch shows as off.
      ui::Node switches =
          VStack({.spacing = 0},
                 {ShareSheetButton(ui::Binding<bool>::constant(captionsOn), ShareSheetButtonConfig::captions(),
                                   [model] { model->captionsToggled(); })
                      .opacity(captionsOn ? 1.0 : 0.5)
                      .accessibilityIdentifier("captionsSwitch"),
                  ShareSheetButton(ui::Binding<bool>::constant(micOn), ShareSheetButtonConfig::microphone(),
                                   [model] { model->microphoneToggled(); })
                      .opacity(micOn ? 1.0 : 0.5)
                      .accessibilityIdentifier("microphoneSwitch")})
              .disabled(loading)
              .allowsHitTesting(model->isAudioReady())
              .transition(blurReplace)
              .padding(ui::Edge::trailing, 6);
      page = page.overlay(std::move(switches), ui::Alignment::topTrailing());
    }
    if (captions) {
      ui::Binding<bool> alert([captions] { return captions->isCaptionsAlertVisible(); },
                              [captions](bool v) { captions->setCaptionsAlertVisible(v); });
      page = page.alert(kSpeechAccessTitle, alert,
                        {{"Open Settings", ui::AlertButton::Role::none, [captions] { captions->openSettings(); }},
                         {"Cancel", ui::AlertButton::Role::cancel, {}}},
                        kSpeechAccessMessage);
    }
    if (parts.exportSheet) {
      ui::Binding<bool> presented([model] { return model->preparedVideo().has_value(); },
                                  [model](bool shown) {
                                    // Closing can be reported both by the sheet and by the
                                    // content's dismiss action. The first report clears the
                                    // prepared clip, so this test keeps the review from being
                                    // restored a second time.
                                    if (!shown && model->preparedVideo()) model->exportSheetDismissed();
                                  });
      auto exportSheet = parts.exportSheet;
      page = page.sheet(presented, [model, exportSheet] {
        auto prepared = model->preparedVideo();
        // Guards a build that happens after the clip was cleared; reading the empty optional below
        // would be undefined behaviour.
        if (!prepared) return EmptyNode();
        // After a successful Save the appear callback is what ends the model's loading state;
        // without it the switches would still be disabled when the export sheet closes.
        return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                                   exportSheet(*prepared, [model] { model->exportSheetDismissed(); }))
            .onAppear([model] { model->exportSheetAppeared(); })
            .onDisappear([model] { model->exportSheetDisappeared(); });
      });
    }
    if (parts.audioPlayer) {
      // The head goes to the bar and not straight to the model; the bar's position subscription
      // passes it on, so bar and caption move together.
      page = page.onChange<double>(parts.audioPlayer->playerHeadPosition(), [bar](const double&, const double& head) {
        bar->currentPosition.send(head);
      });
    }
    return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                               page.onReceive([parts] { return followTrimBar(parts); })
                                   .onAppear([model, bar, waveform = parts.waveform, loop = parts.loop] {
                                     // Opening comes first because it loads the speech's range
                                     // into the model: the bar is then given, say, 0.2 to 0.8 and
                                     // not the model's initial 0 to 1.
                                     model->open();
                                     if (loop) runtime::spawnDetached(*loop, preparing(model));
                                     if (!waveform.empty()) bar->setTrimRange(waveform, model->trimStart(), model->trimEnd());
                                     bar->currentPosition.send(model->currentPosition());
                                   })
                                   .onDisappear([model] { model->sheetDisappeared(); }));
  });
}

}  // namespace zorb::companions
