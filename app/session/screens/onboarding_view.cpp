/*
 * Composes the onboarding screen from a drawn backdrop, a column with logo, sign-in buttons and
 * terms, and a prompt and a Skip button laid over it. OnboardingView holds the states and the
 * helpers turn them into nodes. Appearance animates the picture and the logo, and a delayed
 * callback then lets the tagline or the prompt in. The model's notifications publisher swaps this
 * foreground for the permissions view, while a gate, read on appearance and again on updates
 * without credentials, decides together with the birth year whether Skip is offered.
 */
#include "app/session/screens/onboarding_view.h"

#include <chrono>
#include <cmath>
#include <random>

#include "app/session/screens/login_buttons.h"
#include "app/session/screens/push_notifications_permissions_view.h"
#include "app/session/screens/screen_lifetime.h"
#include "app/session/screens/typewriter_text.h"
#include "app/session/zorb_model.h"
#include "app/ui/banners/traffic_banner_view.h"
#include "app/ui/button_view.h"
#include "app/ui/dynamic_colors.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/combine_latest.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/pixel_buffer.h"

namespace zorb::session::screens {

using namespace ui::nodes;
using telemetry::LogLevel;

namespace {

using Alive = std::weak_ptr<const bool>;

// Works on its own copy, so the animation passed in keeps its delay.
ui::Animation delayed(ui::Animation a, double delay) {
  a.delay = delay;
  return a;
}

using ui::hierarchical::primary;

// The platform's default spacing between the items of a stack.
constexpr double kDefaultStackSpacing = 8;

}  // namespace

// A context without a config source goes through the same parse with an empty value, so both cases
// share one fallback. The model may be null; then the lines go unlogged and the result is the
// same.
std::optional<models::TrafficBanner> authTrafficBanner(const OnboardingContext& context) {
  foundation::Json value = context.dynamicConfig ? context.dynamicConfig("traffic_banner_ios_config") : foundation::Json();
  ZorbModel* model = context.model.get();
  auto config = models::TrafficBannerConfig::fromDynamicConfig(value, [model](int level, std::string_view line) {
    if (model) model->host().log(line, static_cast<LogLevel>(level));
  });
  if (!config) {
    if (model) model->host().log("FALLING BACK to empty traffic config", LogLevel::warning);
    return std::nullopt;
  }
  return config->banner("auth");
}

// The gate comes first: when it is off, no birth year makes Skip appear. A missing year, at either
// level of the optional, does not block. Only years are compared: with a minimum of 13 in 2025, a
// birth year of 2012 gives 13 and passes, also before the birthday, and 2013 gives 12 and fails.
bool skipEligible(bool allowAuthless, const std::optional<std::optional<int>>& anonUserBirthYear, int currentYear,
                  int minimumAge) {
  if (!allowAuthless) return false;
  if (!anonUserBirthYear || !*anonUserBirthYear) return true;
  return currentYear - **anonUserBirthYear >= minimumAge;
}

// 13 serves both when there is no model to ask and as the fallback handed to the host's settings.
int minimumAge(const OnboardingContext& context) {
  if (!context.model) return 13;
  return static_cast<int>(context.model->host().parameterInt("settings", "minimum_age", 13));
}

// `websiteHost` is put before the paths as it stands, so it must not end in a slash, or the links
// would contain two in a row.
ui::AttributedString termsText(const std::string& websiteHost) {
  ui::AttributedString s("By continuing you agree to the ");
  ui::TextAttributes terms;
  terms.link = websiteHost + "/legal/terms-of-service";
  s.append(ui::AttributedString("Terms of Service", terms));
  s.append(ui::AttributedString(" and "));
  ui::TextAttributes privacy;
  privacy.link = websiteHost + "/legal/privacy-policy";
  s.append(ui::AttributedString("Privacy Policy", privacy));
  s.append(ui::AttributedString("."));
  return s;
}

// Drawn on the first call and kept for the rest of the process, so the returned reference stays
// valid and later builds of the screen cost nothing. The fixed seed makes the stars fall in the
// same places on every run of a build.
const ui::Image& onboardingBackdropImage() {
  static const ui::Image image = [] {
    constexpr int w = 390, h = 844;
    ui::PixelBuffer pixels(w, h);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int y = 0; y < h; ++y) {
      const double t = static_cast<double>(y) / h;
      for (int x = 0; x < w; ++x) {
        // Four bytes per pixel, row after row: x = 10, y = 2 starts at byte (2 × 390 + 10) × 4 =
        // 3160.
        std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        // Deep blue overhead, a violet glow toward a dark horizon.
        const double glow = std::exp(-std::pow((t - 0.72) / 0.12, 2));
        // The glow above is a bell curve that peaks at 72 % of the height and has fallen to about
        // 0.37 at 60 % and 84 %. The darkening starts at 80 % and grows to about 0.6 at the bottom
        // edge, which takes some 18 off red and green and 24 off blue.
        const double ground = t > 0.8 ? (t - 0.8) * 3 : 0;
        // Clamped before the cast, because converting a negative double to an unsigned byte is
        // undefined. In the bottom row red comes to about 8 + 0 - 18 = -10 and must become 0.
        p[0] = static_cast<std::uint8_t>(std::clamp(8 + 60 * glow - 30 * ground, 0.0, 255.0));
        p[1] = static_cast<std::uint8_t>(std::clamp(10 + 30 * glow - 30 * ground, 0.0, 255.0));
        p[2] = static_cast<std::uint8_t>(std::clamp(30 + 70 * glow + 20 * (1 - t) - 40 * ground, 0.0, 255.0));
        p[3] = 255;
      }
    }
    // Scatters 260 grey stars over the upper 70 %, so y ends at 590 and the horizon stays free of
    // them. They are drawn after the gradient and replace its colour, but leave the alpha of 255
    // it has set. Position and brightness come from one generator in turn, so reordering these
    // draws changes the whole sky.
    for (int i = 0; i < 260; ++i) {
      const int x = static_cast<int>(unit(random) * w);
      const int y = static_cast<int>(unit(random) * h * 0.7);
      const auto v = static_cast<std::uint8_t>(150 + unit(random) * 105);
      std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = p[1] = p[2] = v;
    }
    return ui::Image::fromPixels(std::move(pixels), 1, "HomeDark");
  }();
  return image;
}

namespace {

// The main column: logo block (with the tagline hanging below it) and the
// bottom block of buttons and terms.
ui::Node mainColumn(ui::BuildContext& ctx, const std::shared_ptr<OnboardingContext>& context, bool logoAppeared,
                    bool showTagline, ui::Binding<bool> showAll) {
  const double topPadding = appui::scaledMetric(ctx, 64);
  const double fathomTopPadding = appui::scaledMetric(ctx, 36);
  const double minimumTopHeight = appui::scaledMetric(ctx, 250);
  const double logoWidth = appui::scaledMetric(ctx, 150);
  // Template rendering ignores the picture's own colours, which lets the foreground colour tint
  // it. The logo fades in while it rises by 10, both driven by the same flag.
  ui::Node logo = ImageNode(ui::Image::named("LockupVertical", {150, 150})
                                .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                      .resizable()
                      .aspectRatio(std::nullopt)
                      .frame(logoWidth, std::nullopt)
                      .foregroundColor(primary())
                      .opacity(logoAppeared ? 1 : 0)
                      .offset(0, logoAppeared ? -10 : 0)
                      .accessibilityIdentifier("onboarding.logo");
  // Until its time the tagline is an empty node, so the typewriter does not exist before the text
  // may be shown.
  ui::Node tagline = showTagline ? TypewriterText(context->model->loop(), "Fathom the Cosmos", 0.03)
                                       .padding(ui::Edge::top, fathomTopPadding)
                                       .fixedSize(false, true)
                                       .accessibilityIdentifier("onboarding.tagline")
                                 : EmptyNode();
  // The tagline's top centre sits on the bottom centre of the block (the
  // frame at least minimumTopHeight high), taking no room in the column.
  ui::Node logoBlock = logo.frame(std::nullopt, std::nullopt, 1e300, minimumTopHeight, std::nullopt, std::nullopt)
                           .overlay(ColorNode(ui::Color::clear()).frame(std::nullopt, 0).overlay(tagline, ui::Alignment::top()),
                                    ui::Alignment::bottom())
                           .padding(ui::Edge::top, topPadding)
                           .accessibilityIdentifier("onboarding.logoBlock");
  // The tint is for the two links, which at 0.75 stand out from the surrounding text at 0.5.
  ui::Node terms = Text(termsText(context->websiteHost))
                       .font(ui::Font::preferred(ui::TextStyle::caption1))
                       .foregroundColor(primary().opacity(0.5))
                       .tint(primary().opacity(0.75))
                       .multilineTextAlignment(ui::TextAlignment::center)
                       .fixedSize(false, true)
                       .padding(ui::Edge::horizontal, 36)
                       .accessibilityIdentifier("onboarding.terms");
  // The unbounded maximum height lets this block take the room left under the logo, and the bottom
  // alignment then keeps the buttons and the terms at the lower edge on screens of any height.
  ui::Node bottom = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 26},
                           {LoginButtons(context, showAll).padding(ui::Edge::horizontal, 20), terms})
                        .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::bottom())
                        .padding(ui::Edge::bottom, 24)
                        .accessibilityIdentifier("onboarding.bottomBlock");
  // The cap keeps the column from stretching across wide screens.
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, {logoBlock, bottom})
      .maxWidth(500)
      .accessibilityIdentifier("onboarding.column");
}

// A banner wins over the account-link prompt, so at most one of them shows. Of `redirectID` only
// its presence matters; the value is not displayed.
ui::Node prompt(ui::BuildContext& ctx, const std::optional<models::TrafficBanner>& banner,
                const std::optional<std::string>& redirectID) {
  if (banner) {
    return appui::TrafficBannerView(*banner, {.shown = true, .horizontalSpacing = 12, .horizontalPadding = 14,
                                                     .verticalPadding = 9, .cornerRadius = 16})
        .padding(ui::EdgeInsets{7, 20, 7, 20});
  }
  if (redirectID) {
    ui::StrokeStyle outline;
    outline.lineWidth = 0.75;
    outline.miterLimit = 10;
    const ui::Color red = ui::Color::system(ui::SystemColor::systemRed);
    return Text("Please log in to connect your Voltara!")
        .foregroundColor(red)
        .font(ui::Font::preferred(ui::TextStyle::callout))
        .padding(ui::EdgeInsets{7, 16, 7, 16})
        .background(ZStack({RoundedRectangle(12, true).fill(red.opacity(0.1)),
                            RoundedRectangle(12, true).stroke(red, outline).opacity(0.75)}))
        .accessibilityIdentifier("onboarding.voltaraPrompt");
  }
  (void)ctx;
  return EmptyNode();
}

ui::Node skipButton(std::function<void()> action) {
  const ui::Color color = appui::dynamicColor(0x3C4653, 0xD6DAE3);
  return appui::ButtonView(
             std::move(action),
             [color](bool pressed) {
               // The opacity is applied before the background is added, so a press dims the word
               // and leaves the capsule as it is.
               return Text("Skip")
                   .fontWeight(ui::FontWeight::medium)
                   .foregroundColor(color)
                   .opacity(pressed ? 0.5 : 1)
                   .padding(ui::EdgeInsets{6, 12, 6, 12})
                   .background(Capsule().fill(color.opacity(0.1)));
             },
             appui::ButtonViewOptions{.downDuration = 0.1, .upDuration = 0.5})
      .accessibilityIdentifier("onboarding.skip")
      .padding(ui::EdgeInsets{20, 20, 0, 20});
}

void skipTapped(const std::shared_ptr<ZorbModel>& model) {
  // Sent before the account task starts, so the change to the signed-out mode does not wait for
  // any remote call.
  model->zorbState.send(ZorbState::authless({.shownFromShareLink = false, .loadShareContent = false}));
  // The task holds the model: the anonymous account's calls may end after
  // the screens, and the app, went.
  runtime::spawnDetached(model->loop(), [](std::shared_ptr<ZorbModel> m) -> runtime::Task<void> {
    // The model is a parameter and not a capture, because a coroutine copies its parameters into
    // its frame while captures stay in the lambda object, which is destroyed at the end of this
    // statement. A captured model would dangle after the first suspension.
    co_await m->showAuthless();
  }(model));
  model->host().logEvent("auth_skip_tapped", foundation::Json::object());
}

}  // namespace

ui::Node OnboardingView(std::shared_ptr<OnboardingContext> context) {
  return Component([context](ui::BuildContext& ctx) {
    ctx.observe(context);
    auto imageScale = ctx.state<double>(1.1);
    auto logoAppeared = ctx.state<bool>(false);
    auto showText = ctx.state<bool>(false);
    auto showNotificationsRequest = ctx.state<bool>(false);
    auto showAllLoginOptions = ctx.state<bool>(false);
    auto allowAuthless = ctx.state<bool>(false);
    const Alive alive = screenLifetime(ctx);
    std::shared_ptr<ZorbModel> model = context->model;

    // The banner, the pending link and the year are read anew in each build, so a rebuild shows
    // their current values.
    const auto banner = authTrafficBanner(*context);
    const auto redirectID = model->host().pendingAccountLink().redirectID;
    const bool showsPrompt = banner.has_value() || redirectID.has_value();
    const int currentYear = context->currentYear ? context->currentYear() : systemCurrentYear();
    // Without a birth-year source the outer optional is empty, and the gate alone decides.
    const bool eligible =
        skipEligible(allowAuthless.get(),
                     context->anonUserBirthYear ? context->anonUserBirthYear() : std::optional<std::optional<int>>(),
                     currentYear, minimumAge(*context));

    ui::Node picture = ImageNode(onboardingBackdropImage())
                           .resizable()
                           .aspectRatio(std::nullopt, true)
                           .scaleEffect(imageScale.get())
                           .ignoresSafeArea()
                           .accessibilityIdentifier("onboarding.picture");

    ui::Node content;
    // Only the foreground is exchanged: the picture hangs behind the outer stack, so it stays in
    // place while the two contents fade.
    if (showNotificationsRequest.get()) {
      content = PushNotificationsPermissionsView(context).transition(ui::TransitionKind::opacity);
    } else {
      // The tagline gives way to a banner or prompt, and also to the full list of login options,
      // even after the text's time has come.
      const bool showTagline = showText.get() && !showAllLoginOptions.get() && !showsPrompt;
      ui::Node column = mainColumn(ctx, context, logoAppeared.get(), showTagline, showAllLoginOptions.binding());
      // An empty space of 240 and the stack's default spacing above the
      // prompt; laid out as a top-aligned overlay, so that the empty space
      // takes no touches from the buttons below it.
      ui::Node promptArea = showText.get() ? prompt(ctx, banner, redirectID)
                                                 .maxWidth(500)
                                                 .padding(ui::Edge::top, 240 + kDefaultStackSpacing)
                                                 .accessibilityIdentifier("onboarding.promptArea")
                                           : EmptyNode();
      ui::Node skip = eligible ? skipButton([model] { skipTapped(model); }) : EmptyNode();
      // The clear base fills the screen, and each overlay is aligned to it on its own, so the
      // prompt and Skip do not shift the column. Later overlays lie above earlier ones, which puts
      // Skip on top.
      content = ColorNode(ui::Color::clear())
                    .overlay(column)
                    .overlay(promptArea, ui::Alignment::top())
                    .overlay(skip, ui::Alignment::topTrailing())
                    .transition(ui::TransitionKind::opacity)
                    .accessibilityIdentifier("onboarding.foreground")
                    .onAppear([model, imageScale, logoAppeared, showText, alive] {
                      // The picture shrinks from 1.1 to 1.05 and so stays larger than its frame
                      // throughout, with no edge coming into view. These states belong to the
                      // screen and not to the foreground, so they already have their end values
                      // when the foreground returns from the permissions view.
                      ui::withAnimation(delayed(ui::Animation::easeInOut(0.75), 0.1), [&] { imageScale.set(1.05); });
                      ui::withAnimation(delayed(ui::Animation::easeIn(0.75), 0.1), [&] { logoAppeared.set(true); });
                      // The animations above end at 0.1 + 0.75 = 0.85 s, so the text follows a
                      // quarter of a second after the logo has settled.
                      model->loop().asyncAfter(std::chrono::milliseconds(1100), [showText, alive] {
                        if (!alive.expired()) showText.set(true);
                      });
                    });
    }

    // Shared by the appearance handler and the update subscription below; the latter can call it
    // late, hence the lifetime test.
    auto refreshGate = [model, allowAuthless, alive] {
      if (!alive.expired()) allowAuthless.set(model->host().checkGate("allow_authless"));
    };
    // The clear colour makes the stack fill the screen whatever the size of its content, and with
    // it the picture attached behind.
    return ZStack({ColorNode(ui::Color::clear()), content})
        .background(picture)
        .onAppear(refreshGate)
        .onReceive([model, showNotificationsRequest, alive] {
          // The subscription sits in a shared pointer because std::function needs a copyable
          // target. The returned function owns it and cancels it when called.
          auto token = std::make_shared<runtime::Cancellable>(model->showNotificationsRequest.sink([=](bool show) {
            if (alive.expired()) return;
            // The animation wraps the state change, so the two opacity transitions run as a
            // cross-fade of one second.
            ui::withAnimation(ui::Animation::easeInOut(1), [&] { showNotificationsRequest.set(show); });
          }));
          return std::function<void()>([token] { token->cancel(); });
        })
        .onReceive([context, model, refreshGate] {
          // Flags and credentials are watched together, since a change in either can mean that the
          // gate has to be read again.
          auto updates = runtime::combineLatest(runtime::Publisher<std::monostate>(context->featureFlagUpdates),
                                                runtime::Publisher<std::optional<Credentials>>(model->credentials));
          auto token = std::make_shared<runtime::Cancellable>(
              updates.sink([refreshGate](const std::tuple<std::monostate, std::optional<Credentials>>& pair) {
                // With credentials present the update is ignored and the gate keeps its last
                // value; after a sign-out the credentials are empty and it is read again.
                if (!std::get<1>(pair)) refreshGate();
              }));
          return std::function<void()>([token] { token->cancel(); });
        });
  });
}

}  // namespace zorb::session::screens
