#include "app/conversation/reasoning/vane_user_view.h"

#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/ui/app_environment.h"
#include "app/ui/lazy_image.h"
#include "platform/foundation/url.h"
#include "platform/ui/core/font_metrics.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

using namespace ui::nodes;

namespace {

using ui::hierarchical::primary;

// The picture at `url` once loaded, drawn by `draw`; nothing before or
// after a failure, nor for text that is not a URL.
ui::Node loadedPicture(ui::BuildContext& ctx, const std::string& url, std::function<ui::Node(ui::Node)> draw) {
  auto parsed = foundation::Url::parse(url);
  appui::ImagePipeline pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
  if (!parsed.ok() || !pipeline) return EmptyNode();
  return appui::LazyImage({.url = *parsed}, std::move(pipeline), [draw](const appui::LazyImageState& s) {
    if (!s.image) return EmptyNode();
    return draw(ImageNode(*s.image).resizable().aspectRatio(std::nullopt, true));
  });
}

std::string withoutNormal(std::string address) {
  for (std::size_t at = address.find("_normal"); at != std::string::npos; at = address.find("_normal", at)) {
    address.erase(at, 7);
  }
  return address;
}

}  // namespace

std::optional<std::string> VaneUserView::avatarAddress(const models::VaneUser& user) {
  if (!user.profile_image_url) return std::nullopt;
  return withoutNormal(*user.profile_image_url);
}

std::optional<std::string> VaneUserView::verifiedBadgeAddress(const models::VaneUser& user,
                                                               const PlumbexServices& services) {
  if (!user.verified_type) return std::nullopt;
  switch (*user.verified_type) {
    case models::VaneUser::VerifiedType::blue:
      return services.blueBadgeURL;
    case models::VaneUser::VerifiedType::grey:
      return services.grayBadgeURL;
    case models::VaneUser::VerifiedType::business:
      return services.goldBadgeURL;
  }
  return std::nullopt;
}

ui::Node VaneUserView::body() const {
  return Component([self = *this](ui::BuildContext& ctx) -> ui::Node {
    auto services = ctx.environmentObject<PlumbexServices>();
    if (!services) services = std::make_shared<PlumbexServices>();
    const ui::FontMetrics metrics(ui::TextStyle::body);
    const double bannerHeight = metrics.scaledValue(self.bannerHeight, ui::contentSizeCategory(ctx));
    const double avatarSize = metrics.scaledValue(self.avatarSize, ui::contentSizeCategory(ctx));
    const models::VaneUser& user = self.vaneUser;

    std::vector<ui::Node> bannerLayers = {Rectangle().fill(primary().withAlphaComponent(0.03))};
    if (user.profile_banner_url) {
      bannerLayers.push_back(loadedPicture(ctx, *user.profile_banner_url, [bannerHeight](ui::Node image) {
        return image.frame(std::nullopt, bannerHeight);
      }));
    }
    const bool business = user.verified_type == models::VaneUser::VerifiedType::business;
    const ui::ShapeSpec shape = business
                                    ? ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 4, .continuous = true}
                                    : ui::ShapeSpec{.kind = ui::ShapeKind::circle};
    ui::Node avatar = EmptyNode();
    if (auto address = avatarAddress(user)) {
      avatar = loadedPicture(ctx, *address, [avatarSize, shape](ui::Node image) {
        return image.frame(avatarSize, avatarSize)
            .clipShape(shape)
            .overlay(ShapeNode(shape).stroke(ui::Color::system(ui::SystemColor::systemBackground), 3))
            .accessibilityIdentifier("VaneUserAvatar");
      });
    }
    ui::Node header = ZStack(std::move(bannerLayers))
                          .frame(std::nullopt, bannerHeight)
                          .maxWidth()
                          .overlay(avatar.offset(20, 30), ui::Alignment::bottomLeading())
                          .accessibilityIdentifier("VaneUserBanner");

    auto badge = [&](const std::string& url, const char* id) {
      return loadedPicture(ctx, url, [id](ui::Node image) { return image.frame(18, 18).accessibilityIdentifier(id); });
    };
    std::vector<ui::Node> nameRow = {
        Text(user.name).font(ui::Font::preferred(ui::TextStyle::headline).withWeight(ui::FontWeight::bold))};
    if (auto verified = verifiedBadgeAddress(user, *services)) nameRow.push_back(badge(*verified, "VerifiedBadge"));
    if (user.affiliation && user.affiliation->badgeUrl) {
      nameRow.push_back(badge(*user.affiliation->badgeUrl, "AffiliationBadge"));
    }
    ui::Node names = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                            {HStack({.alignment = ui::VerticalAlignment::center, .spacing = 2}, std::move(nameRow)),
                             Text("@" + user.username)
                                 .font(ui::Font::preferred(ui::TextStyle::subheadline))
                                 .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))})
                         .padding()
                         .padding(ui::Edge::top, 16)
                         .padding(ui::Edge::bottom, 4);
    return VStack({.alignment = ui::HorizontalAlignment::leading}, {std::move(header), std::move(names)});
  });
}

}  // namespace zorb::conversation
