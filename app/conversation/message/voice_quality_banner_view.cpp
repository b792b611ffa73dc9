/*
 * Builds two banners with the same frame, each hidden through a local `shown` state. The voice
 * banner words its question from the previous voice session and logs a thumbs up or down through
 * MessageServices; either thumb, like closing, also clears the flag that asks for the banner. It
 * watches the selected conversation as well and closes itself once that one has messages. The
 * update banner uses no services: it opens a store page through the window and is dismissed by its
 * close button.
 */
#include "app/conversation/message/voice_quality_banner_view.h"

#include <chrono>

#include "app/chat/conversations_manager.h"
#include "app/conversation/message/banner_choice.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::message {

using namespace ui::nodes;
using ui::Node;

namespace {

ui::ShapeSpec circle() {
  ui::ShapeSpec s;
  s.kind = ui::ShapeKind::circle;
  return s;
}

// A function-local static is built on the first call and then shared, so the color is not created
// at program start.
const ui::Color& pressedStateColor() {
  static const ui::Color color = ui::Color::dynamic(ui::Color::black().opacity(0.5), ui::Color::white());
  return color;
}

Node thumbButton(const std::string& symbol, const std::string& id, std::function<void()> action) {
  return appui::ButtonView(
             std::move(action),
             [symbol](bool pressed) {
               // The pressed tint stays in the tree at opacity 0, so a press changes values and
               // not the structure. The clip follows the tint to keep it inside the circle, and
               // the stroke comes last so that the clip does not cut it.
               return ImageNode(ui::Image::systemNamed(symbol))
                   .fontWeight(ui::FontWeight::medium)
                   .frame(48, 48)
                   .background(appui::BackgroundHighlightView(0.5, 0.1)
                                   .overlay(ColorNode(pressedStateColor().opacity(0.1)).opacity(pressed ? 1 : 0))
                                   .clipShape(circle())
                                   .overlay(appui::StrokeBorder::standard(circle())))
                   .opacity(pressed ? 0.5 : 1)
                   .scaleEffect(pressed ? 0.98 : 1);
             },
             {.downDuration = 0.1, .upDuration = 0.5})
      .accessibilityIdentifier(id);
}

}  // namespace

// The avatar's name wins over the voice's name. voiceQualityEventProperties tests them in the same
// order, so the name logged is the one the user was asked about; a change here has to be made
// there too.
std::string voiceQualityQuestion(const PreviousVoiceSession& session) {
  if (session.avatarName) return "How was your chat with " + *session.avatarName + "?";
  if (session.voiceName) return "How was your chat with " + *session.voiceName + "?";
  return "How was your voice chat?";
}

// An empty result means that no event is logged. This is the case without a conversation id, and
// also with neither name, although the question still appears in its general form. With both names
// set, the object holds avatar_name and conversation_id but no voice_name.
std::optional<foundation::Json> voiceQualityEventProperties(const PreviousVoiceSession& session) {
  if (!session.conversationId) return std::nullopt;
  foundation::Json properties = foundation::Json::object();
  if (session.avatarName) {
    properties["avatar_name"] = *session.avatarName;
  } else if (session.voiceName) {
    properties["voice_name"] = *session.voiceName;
  } else {
    return std::nullopt;
  }
  properties["conversation_id"] = *session.conversationId;
  return properties;
}

ui::Node VoiceQualityBannerView(appui::TrafficBannerOptions options) {
  return Component([options](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<MessageServices>();
    // `options.shown` is the starting value; from then on this state decides. Once it is false the
    // builder returns before the subscription below is attached.
    auto shown = ctx.state<bool>(options.shown);
    if (!shown.get()) return EmptyNode();
    // Copied for this build, so the question and the logged event describe the same session.
    // Without a main screen a default one is used.
    const PreviousVoiceSession session =
        services && services->mainScreen ? services->mainScreen->previousVoiceSession : PreviousVoiceSession{};

    // Separate from `shown`: that state hides this view, while this call tells the rest of the
    // app. The hook may be unset, and then nothing is called.
    auto clearFlag = [services] {
      if (services && services->setShowVoiceQualityBanner) services->setShowVoiceQualityBanner(false);
    };
    auto report = [services, session](const std::string& name) {
      if (!services) return;
      // Properties that cannot be built skip the event alone; the thumb buttons still clear the
      // flag afterwards.
      if (auto properties = voiceQualityEventProperties(session)) {
        services->logEvent(name, *properties, telemetry::allTrackers());
      }
    };
    auto close = [shown, clearFlag] {
      ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { shown.set(false); });
      clearFlag();
    };

    Node question = Text(voiceQualityQuestion(session))
                        .font(ui::Font::preferred(ui::TextStyle::callout).withWeight(ui::FontWeight::medium))
                        .tint(appui::ColorPalette::linkBlue())
                        .maxWidth(1e300, ui::Alignment::leading())
                        .accessibilityIdentifier("voiceQualityBanner.question");
    Node thumbs = HStack({.alignment = ui::VerticalAlignment::center},
                         {thumbButton("hand.thumbsup", "voiceQualityBanner.up",
                                      [report, clearFlag] {
                                        report("voice_mode_thumbs_up");
                                        clearFlag();
                                      }),
                          thumbButton("hand.thumbsdown", "voiceQualityBanner.down", [report, shown, clearFlag] {
                            report("voice_mode_thumbs_down");
                            ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { shown.set(false); });
                            clearFlag();
                          })});
    Node closeButton = Button(ImageNode(ui::Image::systemNamed("xmark"))
                                  .font(ui::Font::preferred(ui::TextStyle::caption1).withWeight(ui::FontWeight::medium))
                                  .frame(24, 24)
                                  .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape(circle()))
                                  .overlay(appui::StrokeBorder::standard(circle())),
                              close)
                           .buttonStyle(appui::PlainButtonStyle())
                           .accessibilityIdentifier("voiceQualityBanner.close");
    // The button's top centre sits on the banner's top-trailing corner,
    // then moves 4 points left and 8 up.
    constexpr double kCloseSide = 24;
    // The overlay first puts the button's top trailing corner on the banner's. Moving right by 24
    // / 2 - 4 = 8 and up by 8 gives the final place, so kCloseSide has to match the 24 point frame
    // of the button.
    Node banner = appui::bannerFrame(HStack({.alignment = ui::VerticalAlignment::center,
                                      .spacing = appui::scaledMetric(ctx, options.horizontalSpacing)},
                                     {question, thumbs}),
                              appui::scaledMetric(ctx, options.horizontalPadding),
                              appui::scaledMetric(ctx, options.verticalPadding), options.cornerRadius)
                      .overlay(closeButton.offset(kCloseSide / 2 - 4, -8), ui::Alignment::topTrailing())
                      .accessibilityIdentifier("voiceQualityBanner");
    // Without a loop or a stream of changes the banner is returned as it is and does not close by
    // itself.
    runtime::Executor* loop = services ? services->mainLoop() : nullptr;
    auto changes = services ? services->selectedConversationChanges() : std::nullopt;
    if (!loop || !changes) return banner;
    return banner.onReceive([loop, changes, close]() -> std::function<void()> {
      auto sub = std::make_shared<runtime::Cancellable>(changes->sink([loop, close](const models::Conversation& c) {
        // An empty conversation leaves the banner up, one or two messages close it at once, and
        // three or more close it after 5 seconds. Selecting a new chat therefore keeps the
        // question on screen until the first message is in.
        const std::size_t count = c.messages.size();
        if (count >= 3) {
          // Not cancelled when the banner goes first: clearing the flag
          // again changes nothing.
          loop->postAfter(std::chrono::seconds(5), close);
        } else if (count > 0) {
          close();
        }
      }));
      return [sub] { sub->cancel(); };
    });
  });
}

ui::Node UpdateBannerView(models::UpdateBannerConfig config, UpdateBannerOptions options) {
  return Component([config = std::move(config), options = std::move(options)](ui::BuildContext& ctx) {
    // Dismissal lives in this state alone and is not stored or reported here, so a banner created
    // anew with `shown` set appears again.
    auto shown = ctx.state<bool>(options.frame.shown);
    if (!shown.get()) return EmptyNode();
    std::weak_ptr<ui::View> window;
    if (ui::Window* w = ctx.window()) window = w->sharedSelf();
    const std::string address = options.storePageAddress;
    Node update = Button(Text("Update")
                             .fontWeight(ui::FontWeight::bold)
                             .foregroundColor(appui::ColorPalette::linkBlue()),
                         [window, address] {
                           // An address that does not parse ends the tap without effect, and so
                           // does a window that is gone. `shown` is not touched, so the banner
                           // stays up after Update.
                           if (!foundation::Url::parse(address)) return;
                           // The weak pointer was taken from a ui::Window, which is what makes the
                           // static cast valid.
                           if (auto w = std::static_pointer_cast<ui::Window>(window.lock())) {
                             w->system().openURL(address);
                           }
                         })
                      .accessibilityIdentifier("updateBanner.update");
    Node close = Button(ImageNode(ui::Image::systemNamed("xmark")),
                        [shown] { ui::withAnimation(ui::Animation::spring(0.3, 1), [&] { shown.set(false); }); })
                     .buttonStyle(appui::PlainButtonStyle())
                     .accessibilityIdentifier("updateBanner.close");
    // The message may grow without limit and takes the width left over, which pushes Update and
    // the close button to the trailing end.
    return appui::bannerFrame(HStack({.alignment = ui::VerticalAlignment::center,
                               .spacing = appui::scaledMetric(ctx, options.frame.horizontalSpacing)},
                              {ImageNode(ui::Image::systemNamed("arrow.up")),
                               Text(updateBannerMessage(config))
                                   .font(ui::Font::preferred(ui::TextStyle::callout))
                                   .maxWidth(1e300, ui::Alignment::leading())
                                   .accessibilityIdentifier("updateBanner.message"),
                               update, close}),
                       appui::scaledMetric(ctx, options.frame.horizontalPadding),
                       appui::scaledMetric(ctx, options.frame.verticalPadding), options.frame.cornerRadius)
        .accessibilityIdentifier("updateBanner");
  });
}

}  // namespace zorb::conversation::message
