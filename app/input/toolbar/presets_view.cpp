/*
 * Builds the horizontally scrolling row of preset tiles, with a companion tile in front when the
 * gate and the user's settings permit one. The presets are loaded once when the row is created,
 * from the dynamic config or the built-in defaults, while the companion is looked up again at each
 * evaluation. A tap on a preset is logged, resets the composer's editing state and then runs the
 * preset's action through hooks in the environment. The image-creation tile also listens for feed
 * previews and swaps its icon for a small stack of cards. Sizes in the tiles follow the user's
 * text size through one common factor.
 */
#include "app/input/toolbar/presets_view.h"

#include "app/models/message_attachment.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/card_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/ui_platform_image.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::input {

using namespace ui::nodes;
using Action = models::Preset::Action;

namespace {

// The log hook is optional; without it the line is dropped.
void warn(const PresetsEnvironment& env, std::string_view line, telemetry::LogLevel level) {
  if (env.log) env.log(line, level);
}

// The card colour of the tiles: grey 245 on light, white at 9 % on dark.
ui::Color cardBackgroundColor() {
  return ui::Color::dynamic(ui::Color::gray(245.0 / 255.0), ui::Color::gray(1, 0.09));
}

// Ratio of the current body text size to the default one, so 1 at the default setting. With a
// default of 17 points and a current size of 23 it is about 1.35, and a 24-point icon box becomes
// about 32 points.
double textScale(ui::BuildContext& ctx) {
  return ui::pointSize(ui::TextStyle::body, ctx.traits().preferredContentSizeCategory) /
         ui::defaultPointSize(ui::TextStyle::body);
}

ui::Node staticIcon(const models::Preset& preset) {
  const auto icon = preset.displayIcon();
  // The default title size, not the current one: the image is requested at a fixed size, and the
  // frame `PresetView` puts around it is what scales.
  const double side = ui::defaultPointSize(ui::TextStyle::title3);
  ui::Node image = icon.isCustom ? ImageNode(ui::Image::named(icon.name, {side, side}))
                                 : ImageNode(ui::Image::systemNamed(icon.name, side));
  return image.fontWeight(ui::FontWeight::medium)
      .foregroundColor(ui::Color::system(ui::SystemColor::label))
      .opacity(0.5)
      .accessibilityIdentifier("presetIcon:" + icon.name);
}

// The icon of a preset; the image-creation one turns into the feed's
// previews once they are known.
ui::Node presetIcon(const models::Preset& preset, const PresetsEnvironment* env) {
  using Previews = std::optional<std::vector<imagegen::FeedPreviewURL>>;
  // Only the image-creation preset with a preview subject gets the subscribing component; the
  // others take the plain icon and hold no state.
  const bool follows = env && env->initialFeedPreviewURLs && preset.action == models::Preset::Action::createImage;
  if (!follows) return staticIcon(preset);
  // The needed members are copied out because `env` itself is not captured and may end after this
  // call. `subject` and `loop` remain raw pointers, so what they point to must outlive the
  // component.
  auto* subject = env->initialFeedPreviewURLs;
  auto* loop = env->loop;
  auto makeVideo = env->makeVideoPlayer;
  return Component([preset, subject, loop, makeVideo](ui::BuildContext& ctx) {
    auto previews = ctx.state<Previews>(std::nullopt);
    // An empty list counts as no previews and keeps the icon. The flag is also the animation's
    // value, so the spring is tied to the change between icon and stack.
    const bool stack = previews.get() && !previews.get()->empty();
    ui::Node shown = (stack ? PresetPreviewStack(*previews.get(), makeVideo) : staticIcon(preset))
                         .transition(ui::AnyTransition::scale(0.5).combined(ui::AnyTransition::opacity()))
                         .animation(ui::Animation::spring(0.5, 1), stack);
    return VStack({shown}).onReceive([subject, loop, previews] {
      // Once this handler returns, the cleanup closure holds the only strong reference to the
      // token. A list still waiting on the loop finds the token expired when that closure has been
      // destroyed, and leaves the state alone.
      auto alive = std::make_shared<bool>(true);
      std::weak_ptr<bool> weak = alive;
      auto sub = std::make_shared<runtime::Cancellable>(subject->sink([previews, loop, weak](const Previews& value) {
        // Absent at once, the new list a turn later: the stack comes in anew.
        previews.set(std::nullopt);
        // Without a loop there is no later turn to wait for, so the list is set directly after the
        // reset.
        if (!loop) {
          previews.set(value);
          return;
        }
        loop->post([previews, value, weak] {
          if (weak.lock()) previews.set(value);
        });
      }));
      return [sub, alive] { sub->cancel(); };
    });
  });
}

}  // namespace

// A missing config provider is treated like an unusable config: an empty JSON value goes through
// the same parser, and if it yields no config the defaults are used. A config that parses is taken
// as it is, even if its list is empty.
std::vector<models::Preset> Presets::load(const PresetsEnvironment& env) {
  foundation::Json value = env.dynamicConfig ? env.dynamicConfig("presets_config") : foundation::Json();
  auto config = models::PresetsConfig::fromDynamicConfig(value, [&env](int level, std::string_view line) {
    // Parser levels from `kLogError` upwards become errors and lower ones warnings, because the
    // log hook takes the telemetry level type.
    warn(env, line, level >= models::kLogError ? telemetry::LogLevel::error : telemetry::LogLevel::warning);
  });
  if (config) return config->presets;
  warn(env, "FALLING BACK to default presets", telemetry::LogLevel::warning);
  return models::Preset::defaults();
}

// Conditions are joined: kids mode off, the NSFW setting on, and a known birth year that meets the
// minimum age. A missing age check counts as a refusal, just like a missing birth year.
bool Presets::adultContentAllowed(const PresetCompanionSettings& settings) {
  if (settings.enableKidsMode || !settings.enableNSFWVoice) return false;
  // An unknown age never meets an age requirement.
  if (!settings.birthYear || !settings.birthYearMeetsMinimumAge) return false;
  return settings.birthYearMeetsMinimumAge(static_cast<std::int64_t>(kMinimumAdultAge), *settings.birthYear);
}

std::optional<PresetCompanion> Presets::companionTile(const PresetsEnvironment& env) {
  // The settings are requested only once the gate is on. A missing gate hook hides the tile, the
  // same as a gate that is off.
  if (!env.gate || !env.gate("ios_show_avatar_presets") || !env.companionSettings) return std::nullopt;
  const PresetCompanionSettings settings = env.companionSettings();
  if (!settings.lastConversationAvatar || !settings.enableCharacters) return std::nullopt;
  const auto& candidate = *settings.lastConversationAvatar;
  // An absent flag is treated like a set one. Only an explicit `false` shows the companion to
  // everyone; `true` or no value needs `adultContentAllowed`.
  const bool safe = candidate.nsfw.has_value() && !*candidate.nsfw;
  if (!safe && !adultContentAllowed(settings)) return std::nullopt;
  return candidate;
}

void Presets::tap(const PresetsEnvironment& env, const models::Preset& preset) {
  if (env.logEvent) {
    env.logEvent("preset_selected", {{"action", telemetry::AnalyticsValue(preset.title)}}, telemetry::allTrackers());
  }
  // Must come before the switch, so that an action starts from a composition with editing off and
  // no tool overrides. The photos action then adds its attachment to that reset state.
  if (env.composer) {
    env.composer->changeComposition([](models::Composition& c) {
      c.properties.isEditing = false;
      c.properties.isEditingImage = false;
      c.properties.toolOverrides = {};
    });
  }
  // Calling an empty `std::function` throws, so unset hooks are skipped; the tap has then still
  // been logged and the composer reset.
  auto call = [](const std::function<void()>& hook) {
    if (hook) hook();
  };
  switch (preset.action) {
    case Action::openVoice:
      call(env.startNewAudioConversation);
      break;
    case Action::openCustomizeZorb:
      call(env.showCustomizeZorb);
      break;
    case Action::cameraTemplate:
      if (env.toolbar) env.toolbar->presentCamera.send({});
      break;
    case Action::photosTemplate:
      if (env.composer) {
        // Each tap creates a new random local id, so tapping twice appends two tiles with separate
        // identities.
        models::MessageAttachment tile{
            .localID = foundation::Uuid::random().uuidString(),
            .source = models::MessageAttachmentSource::templateTile(models::MessageAttachmentSource::TemplateKind::photos)};
        // The lambda refers to the local `tile`, so it has to run before `changeComposition`
        // returns; deferring it would need a copy.
        env.composer->changeComposition([&tile](models::Composition& c) { c.attachments.push_back(tile); });
      }
      break;
    case Action::filesTemplate:
      if (env.toolbar) env.toolbar->presentFiles.send({});
      break;
    case Action::createImage:
      call(env.showImagePage);
      break;
    case Action::editImage:
      if (env.toolbar) env.toolbar->editImage.send({});
      break;
  }
}

// Both ends of the progress range are excluded: 0.4 counts as loading if the other flags hold,
// while 0 and 1 do not.
bool Presets::companionLoading(bool hasAvatarModel, bool isDownloading, double progress,
                               bool isLoadingAllRequiredResources) {
  return hasAvatarModel && isDownloading && progress > 0 && progress < 1 && isLoadingAllRequiredResources;
}

PresetPreviewPlacement PresetPreviewPlacement::of(std::size_t index) {
  // Shifting by half a step puts the first two cards on either side of the centre. Index 0 gives d
  // = -0.5, so x -10, y -4 and 2.5 degrees; index 1 gives 10, 4 and -2.5. Index 2 goes on outwards
  // with 30, 12 and -7.5.
  const double d = static_cast<double>(index) - 0.5;
  return {d * 20, d * 8, d * -5, index == 0};
}

ui::Node PresetPreviewStack(const std::vector<imagegen::FeedPreviewURL>& previews,
                            const std::function<ui::Node(const std::string& url)>& makeVideoPlayer) {
  return Component([previews, makeVideoPlayer](ui::BuildContext& ctx) {
    const bool dark = ctx.traits().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    // Angles are kept in degrees and multiplied by this factor where `rotationEffect` takes them,
    // since it works in radians.
    constexpr double kDegree = 3.14159265358979 / 180;
    std::vector<ui::Node> cards;
    for (std::size_t i = 0; i < previews.size(); ++i) {
      const auto& preview = previews[i];
      // `place.faded` acts through the mask's overlay: a transparent overlay leaves the gradient
      // in effect, and an opaque black one covers it so the card shows whole.
      const auto place = PresetPreviewPlacement::of(i);
      // This fill stays as the card when the image is not a `UIPlatformImage` or no video player
      // factory is given, so the number and placement of cards do not depend on what can be drawn.
      ui::Node content = ColorNode(ui::Color::system(ui::SystemColor::secondarySystemFill));
      if (const auto* image = std::get_if<imagegen::FeedPreviewURL::Image>(&preview.content)) {
        if (const auto* picture = dynamic_cast<const appui::UIPlatformImage*>(image->image.get())) {
          content = ImageNode(picture->image()).resizable().aspectRatio(std::nullopt, true);
        }
      } else if (const auto* video = std::get_if<imagegen::FeedPreviewURL::Video>(&preview.content)) {
        if (makeVideoPlayer) content = makeVideoPlayer(video->url);
      }
      // The first card fades towards its top-trailing corner; the rest show whole.
      ui::Node mask = LinearGradient(std::vector<ui::GradientView::Stop>{{0, ui::Color::black()},
                                                                        {0.75, ui::Color::black().withAlphaComponent(0.2)}},
                                     ui::UnitPoint::bottomLeading(), ui::UnitPoint::topTrailing())
                          .overlay(ColorNode(ui::Color::black().withAlphaComponent(place.faded ? 0 : 1)));
      const ui::ShapeSpec corner{ui::ShapeKind::roundedRectangle, 4, true};
      ui::Node card = content.mask(mask).clipShape(corner);
      if (dark) card = card.overlay(RoundedRectangle(4, true).stroke(ui::Color::white(), 1).allowsHitTesting(false));
      // The order matters. The shadow is added after the clip, which would otherwise cut it off,
      // and the offset follows the rotation, so cards move along the stack's axes rather than
      // their own tilted ones. The preview's id is the card's identity and should be unique within
      // the list.
      cards.push_back(card.shadow(ui::Color::black().withAlphaComponent(0.05), 4, 0, 1)
                          .padding(ui::Edge::vertical, 1)
                          .rotationEffect(place.degrees * kDegree)
                          .offset(place.x, place.y)
                          .id(preview.id)
                          .accessibilityIdentifier("presetPreview:" + preview.id));
    }
    // The whole stack is turned by a further 2 degrees, so the first two cards end up at 4.5 and
    // -0.5 degrees.
    return ZStack(std::move(cards)).rotationEffect(2 * kDegree).accessibilityIdentifier("presetPreviews");
  });
}

ui::Node PresetView(const models::Preset& preset, std::function<void()> action, double horizontalSpacing,
                    double padding, double length, const PresetsEnvironment* env) {
  // The component may be evaluated after the caller's pointer is gone, so it keeps its own copy of
  // the environment. With a null `env` the tile shows the static icon.
  std::shared_ptr<const PresetsEnvironment> shared = env ? std::make_shared<PresetsEnvironment>(*env) : nullptr;
  return Component([preset, action = std::move(action), horizontalSpacing, padding, length, shared](ui::BuildContext& ctx) {
    const double scale = textScale(ctx);
    ui::Node content =
        HStack({.alignment = ui::VerticalAlignment::center, .spacing = horizontalSpacing * scale},
               {presetIcon(preset, shared.get()).frame(length * scale, length * scale, ui::Alignment::leading()),
                Text(preset.title)
                    .font(ui::Font::preferred(ui::TextStyle::subheadline))
                    .fontWeight(ui::FontWeight::medium)
                    .foregroundColor(ui::Color::system(ui::SystemColor::label))
                    .lineLimit(1)})
            .padding(padding * scale);
    // The icon and text are hidden from accessibility and the card carries the title as its label,
    // so the tile is read as one element.
    return appui::CardView(24, false, cardBackgroundColor(), content.accessibilityHidden())
        .contentShape(ui::ShapeSpec{ui::ShapeKind::roundedRectangle, 24, true})
        .onTapGesture(action)
        .accessibilityLabel(preset.title)
        .accessibilityIdentifier("preset:" + preset.title);
  });
}

ui::Node CompanionPresetView(CompanionPresetOptions options) {
  return Component([options = std::move(options)](ui::BuildContext& ctx) {
    // Becomes true on this tile's tap, and nothing in the view sets it back. Loading ends when the
    // progress reaches 1 or is no longer reported.
    auto isDownloading = ctx.state<bool>(false);
    const double scale = textScale(ctx);
    const std::optional<double> progress = options.loadingProgress ? options.loadingProgress() : std::nullopt;
    // The presence of a progress value stands for two inputs, the avatar model and the required
    // resources. After a tap, a progress of 0.4 shows "Loading..."; with no value the 0 passed
    // instead is never used as real progress.
    const bool loading = Presets::companionLoading(progress.has_value(), isDownloading.get(), progress.value_or(0),
                                                   progress.has_value());
    const double iconSide = ui::defaultPointSize(ui::TextStyle::title3);
    ui::Node label = loading ? Text("Loading...").font(ui::Font::preferred(ui::TextStyle::subheadline))
                             : Text("Talk to " + options.character.name)
                                   .font(ui::Font::preferred(ui::TextStyle::subheadline))
                                   .fontWeight(ui::FontWeight::medium)
                                   .lineLimit(1);
    // The shimmer option lowers the label's opacity and applies only while loading.
    if (loading && options.shimmer) label = label.opacity(0.6);
    const ui::ShapeSpec tileShape{ui::ShapeKind::roundedRectangle, options.cornerRadius, true};
    const ui::ShapeSpec avatarShape{ui::ShapeKind::roundedRectangle, 16, true};
    ui::Node avatar = ImageNode(ui::Image::named(options.character.imageName, {48, 48}))
                          .frame(48, 48)
                          .overlay(RoundedRectangle(16, true).stroke(ui::Color::gray(1, 0.15), 2).padding(0.5));
    if (loading) {
      // Dereferencing is valid here because `loading` can only be true when `progress` has a
      // value.
      avatar = avatar.overlay(ProgressView(*progress).tint(ui::Color::system(ui::SystemColor::systemBlue)));
    }
    // Clipped first, so the rounded corners and the progress overlay turn with the picture. The
    // offset then moves it 10 points right and 12 up.
    avatar = avatar.clipShape(avatarShape).rotationEffect(-5 * 3.14159265358979 / 180).offset(10, -12);
    // The waveform image is fully transparent and serves only to reserve a line above the label.
    // The avatar is laid over the stack after the tile's clip, so the part raised above the top
    // edge is not cut off.
    ui::Node stack =
        VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = options.verticalSpacing * scale},
               {ImageNode(ui::Image::named("zorb-waveform", {iconSide, iconSide})).opacity(0),
                label.foregroundColor(ui::Color::system(ui::SystemColor::label))})
            .padding(ui::Edge::horizontal, options.horizontalPadding * scale)
            .padding(ui::Edge::vertical, options.verticalPadding * scale)
            .background(appui::BackgroundHighlightView(0.5, 0.1))
            .clipShape(tileShape)
            .overlay(appui::StrokeBorder::standard(tileShape).allowsHitTesting(false))
            .overlay(avatar, ui::Alignment::topLeading());
    auto action = options.action;
    return stack.contentShape(tileShape)
        .onTapGesture([isDownloading, action] {
          // Set before the action runs, so progress the action starts can show as loading at the
          // next evaluation.
          isDownloading.set(true);
          if (action) action();
        })
        .accessibilityLabel(options.character.name)
        .accessibilityIdentifier("companionPreset:" + options.character.id);
  });
}

ui::Node PresetsView(PresetsEnvironment env) {
  // The list is fixed for the life of the row; the companion tile is decided
  // on every evaluation.
  auto shared = std::make_shared<PresetsEnvironment>(std::move(env));
  // Shared by pointer, so repeated evaluations read the same list without parsing the config or
  // logging its warnings again.
  auto presets = std::make_shared<std::vector<models::Preset>>(Presets::load(*shared));
  return Component([shared, presets](ui::BuildContext& ctx) {
    const double scale = textScale(ctx);
    std::vector<ui::Node> tiles;
    if (auto companion = Presets::companionTile(*shared)) {
      // Tap closures hold the environment weakly and copy the id, so a tap that arrives after the
      // row is gone does nothing.
      std::weak_ptr<PresetsEnvironment> weak = shared;
      const std::string id = companion->id;
      tiles.push_back(CompanionPresetView(
          {.character = *companion,
           .action =
               [weak, id] {
                 auto e = weak.lock();
                 if (!e) return;
                 // Gives up the composer's focus before the call starts.
                 if (e->composer) e->composer->becomeFirstResponder(false);
                 if (e->startCompanionCall) e->startCompanionCall(id);
               },
           .shimmer = shared->gate && shared->gate("ios_shimmering_enabled")}));
    }
    for (std::size_t i = 0; i < presets->size(); ++i) {
      // A reference is enough while building, but the tap closure copies the preset because it can
      // run long after this loop.
      const models::Preset& preset = (*presets)[i];
      std::weak_ptr<PresetsEnvironment> weak = shared;
      // The bare numbers are the spacing, padding and icon box length before text scaling. The
      // identity comes from the index, for example "preset#0", so two presets with the same title
      // stay distinct.
      tiles.push_back(PresetView(
                          preset,
                          [weak, preset] {
                            if (auto e = weak.lock()) Presets::tap(*e, preset);
                          },
                          8, 16, 24, shared.get())
                          .id("preset#" + std::to_string(i)));
    }
    // The gap between tiles grows with the text size, while the 11-point side margin stays fixed.
    ui::Node row = HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8 * scale}, std::move(tiles))
                       .padding(ui::Edge::horizontal, 11);
    // Fixed only vertically: the row takes its content's height but accepts the width it is
    // offered, which leaves the tiles room to scroll.
    return ScrollView(ui::ScrollAxis::horizontal, row, false)
        .fixedSize(false, true)
        .accessibilityIdentifier("presetsView");
  });
}

}  // namespace zorb::input
