/*
 * Builds a fixed column of icon, heading and hint, where only the hint's wording depends on the
 * session. The services come from the environment on each build, and `signedIn` reduces them to
 * the one flag that picks the hint.
 */
#include "app/conversation/response/rate_limit_notice_view.h"

#include "app/conversation/response/reply_services.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;

namespace {

// The order of the tests matters: the services may be null and the `isSignedIn` callable may be
// unset, so each is checked before it is used. Either case counts as signed out.
bool signedIn(const std::shared_ptr<ReplyServices>& services) {
  return services && services->isSignedIn && services->isSignedIn();
}

}  // namespace

ui::Node RateLimitView(const models::Message&) {
  return Component([](ui::BuildContext& ctx) {
    const bool isSignedIn = signedIn(ctx.environmentObject<ReplyServices>());
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = appui::scaledMetric(ctx, 16)},
                  {ImageNode(ui::Image::systemNamed("exclamationmark.triangle", 22)).font(ui::Font::preferred(ui::TextStyle::title1)),
                   Text(kMessageLimitReached).fontWeight(ui::FontWeight::medium),
                   Text(isSignedIn ? kTryAgainInAnHour : kSignInToContinue)})
        .multilineTextAlignment(ui::TextAlignment::center)
        .foregroundColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.75))
        .padding(ui::Edge::vertical, appui::scaledMetric(ctx, 16))
        .padding(ui::Edge::horizontal, appui::scaledMetric(ctx, 24))
        .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300);
  });
}

}  // namespace zorb::conversation::reply
