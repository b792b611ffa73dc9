#include "app/session/screens/whats_new_sheet_view.h"

#include <algorithm>

#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::session::screens {

using namespace ui::nodes;

namespace {

const ui::ShapeSpec kImageShape{ui::ShapeKind::roundedRectangle, 16, true};

ui::Node actionButton(const std::string& title, std::function<void()> action) {
  appui::ButtonViewOptions options;  // no haptics
  options.downDuration = 0.1;
  options.upDuration = 0.5;
  return appui::ButtonView(
      std::move(action),
      [title](bool pressed) {
        return Text(title)
            .font(ui::Font::preferred(ui::TextStyle::body))
            .fontWeight(ui::FontWeight::bold)
            .foregroundColor(ui::Color::system(ui::SystemColor::systemBackground))
            .padding(ui::Edge::horizontal, 16)
            .padding(ui::Edge::vertical, 10)
            .background(Capsule().fill(ui::Color::system(ui::SystemColor::label)))
            .clipShape(ui::ShapeSpec{ui::ShapeKind::capsule, 0, true})
            .opacity(pressed ? 0.5 : 1)
            .scaleEffect(pressed ? 0.98 : 1);
      },
      options);
}

}  // namespace

bool whatsNewShowsButton(const WhatsNewContent& content) {
  return content.buttonTitle && content.buttonDeeplink && foundation::Url::parse(*content.buttonDeeplink).ok();
}

ui::Node WhatsNewSheetContentView(WhatsNewContent content, WhatsNewServices services) {
  return Component([content = std::move(content), services = std::move(services)](ui::BuildContext& ctx) {
    const double outerVerticalSpacing = appui::scaledMetric(ctx, kWhatsNewOuterSpacing);
    const double innerVerticalSpacing = appui::scaledMetric(ctx, kWhatsNewInnerSpacing);
    auto dismiss = ctx.environment(appui::PresentationEnvironment::dismiss());
    std::vector<ui::Node> rows;
    if (content.image) {
      rows.push_back(ImageNode(*content.image)
                         .resizable()
                         .aspectRatio(std::nullopt)
                         .clipShape(kImageShape)
                         .overlay(appui::StrokeBorder::standard(kImageShape))
                         .accessibilityIdentifier("whatsNew.image"));
    }
    rows.push_back(
        VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = innerVerticalSpacing},
               {Text(replacingAppVersionPlaceholder(content.title, services.appVersion))
                    .font(ui::Font::preferred(ui::TextStyle::title2))
                    .fontWeight(ui::FontWeight::bold)
                    .accessibilityIdentifier("whatsNew.title"),
                markdown::MarkdownViewWrapper(services.markdown,
                                              replacingAppVersionPlaceholder(content.description, services.appVersion))
                    .accessibilityIdentifier("whatsNew.description")}));
    if (whatsNewShowsButton(content)) {
      // openDeeplink: the sheet goes first, the link follows on the main loop.
      auto openDeeplink = [dismiss, loop = services.loop, handle = services.handleDeeplink,
                           url = *content.buttonDeeplink] {
        if (dismiss) dismiss();
        if (!loop || !handle) return;
        loop->asyncAfter(kWhatsNewDeeplinkDelay, [handle, url] { handle(url); });
      };
      rows.push_back(HStack({Spacer(), actionButton(*content.buttonTitle, openDeeplink)
                                           .accessibilityIdentifier("whatsNew.button")}));
    }
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = outerVerticalSpacing}, std::move(rows))
        .padding(ui::Edge::horizontal, 20)
        .accessibilityIdentifier("whatsNew.content");
  });
}

ui::Node WhatsNewSheetView(WhatsNewContentAndHeight item, WhatsNewServices services) {
  ui::Node title = Text("What's New")
                       .fontWeight(ui::FontWeight::semibold)
                       .frame(std::nullopt, 44)
                       .accessibilityIdentifier("whatsNew.navigationTitle");
  ui::Node body = ScrollView(ui::ScrollAxis::vertical, WhatsNewSheetContentView(std::move(item.content), services),
                             true);
  return appui::toolbarDismissButton(
             VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, {title, body}),
             appui::ToolbarPlacement::primaryAction)
      .accessibilityIdentifier("whatsNew");
}

std::vector<WhatsNewDetent> whatsNewSheetDetents(bool isPad, std::optional<double> contentHeight,
                                                 ui::SystemVersion system, const ui::Window* keyWindow) {
  using Kind = WhatsNewDetent::Kind;
  if (isPad) return {{Kind::large}};
  if (!contentHeight) return {{Kind::large}, {Kind::medium}};
  const double chrome = system.isAtLeast(26) ? 64 : 44;
  const double inset = keyWindow ? keyWindow->windowSafeAreaInsets().bottom : 0;
  return {{Kind::large}, {Kind::height, *contentHeight + chrome - inset}};
}

runtime::Task<std::optional<double>> measureWhatsNewHeight(WhatsNewContent content, WhatsNewServices services) {
  auto host = std::make_shared<ui::HostingController>(WhatsNewSheetContentView(std::move(content), services));
  std::vector<std::shared_ptr<ui::Window>> windows =
      services.connectedKeyWindows ? services.connectedKeyWindows() : std::vector<std::shared_ptr<ui::Window>>{};
  if (windows.empty() || !windows.front() || !windows.front()->rootViewController()) co_return std::nullopt;
  std::weak_ptr<ui::Window> window = windows.front();
  // Held weakly across the wait: a measurement still waiting when the app
  // goes must not keep its screens alive.
  std::weak_ptr<ui::ViewController> weakRoot = windows.front()->rootViewController()->shared_from_this();
  windows.clear();
  std::shared_ptr<ui::ViewController> root = weakRoot.lock();

  std::shared_ptr<ui::View> hosted = host->viewShared();
  hosted->setAlpha(0.00001);
  hosted->setUserInteractionEnabled(false);
  root->view()->addSubview(hosted);
  root->addChild(host);
  // Pinned to the root view's top, leading and trailing edges.
  const ui::Rect bounds = root->view()->bounds();
  hosted->setFrame({0, 0, bounds.width(), hosted->frame().height()});

  root.reset();
  co_await runtime::sleep(std::chrono::milliseconds(250));  // a cancelled sleep carries on

  std::optional<double> height;
  root = weakRoot.lock();
  if (!root) co_return std::nullopt;
  if (auto w = window.lock()) {
    root->view()->invalidateIntrinsicContentSize();
    root->view()->setNeedsLayout();
    const double width = w->frame().width();
    const double fitted = host->sizeThatFits({width, 1e300}).height;
    hosted->setFrame({0, 0, width, fitted});
    hosted->layoutIfNeeded();
    height = std::max(fitted, hosted->frame().height());
  }
  hosted->removeFromSuperview();
  host->removeFromParent();
  co_return height;
}

}  // namespace zorb::session::screens
