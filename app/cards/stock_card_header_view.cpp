#include "app/cards/stock_card_header_view.h"

#include <memory>

#include "app/cards/card_theme.h"
#include "app/cards/image_fetcher.h"
#include "app/ui/app_environment.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

namespace {

using namespace ui::nodes;

// The fetcher of one logo view, with the requests it refers to kept alive.
struct LogoLoad {
  std::shared_ptr<appui::AuthenticatedAssetRequests> requests;
  std::shared_ptr<ImageFetcher> fetcher;
};

ui::Node nameView(const StockCardHeader& h) {
  const ui::Font font = CardTheme::cardCaptionBold();
  std::vector<ui::Node> items;
  if (h.logoURLString) items.push_back(AsyncImageView(*h.logoURLString).frame(12, 12).accessibilityIdentifier("stock.logo"));
  items.push_back(Text(h.symbol).font(font).foregroundColor(CardTheme::cardPrimary()));
  items.push_back(Circle().fill(CardTheme::cardPrimary()).frame(3, 3));
  items.push_back(Text(h.name).font(font).foregroundColor(CardTheme::cardPrimary()));
  if (h.stockColor) {
    items.push_back(Spacer());
    items.push_back(Circle().fill(*h.stockColor).frame(8, 8).accessibilityIdentifier("stock.dot"));
  }
  return HStack({.alignment = ui::VerticalAlignment::center}, std::move(items));
}

}  // namespace

ui::Node AsyncImageView(std::string urlString) {
  return Component([url = std::move(urlString)](ui::BuildContext& ctx) {
    auto load = ctx.state<std::shared_ptr<LogoLoad>>(std::make_shared<LogoLoad>()).get();
    if (!load->fetcher) {
      auto cache = ctx.environmentObject<ImageCache>();
      load->requests = ctx.environmentObject<appui::AuthenticatedAssetRequests>();
      const appui::ImagePipeline pipeline = ctx.environment(appui::AppEnvironment::imagePipeline());
      if (cache && load->requests) load->fetcher = std::make_shared<ImageFetcher>(cache, pipeline, *load->requests);
    }
    if (!load->fetcher) return ColorNode(ui::Color::clear()).frame(0, 0);
    ctx.observe(load->fetcher);
    ui::Node shown = load->fetcher->image() ? ImageNode(*load->fetcher->image()).resizable().aspectRatio(std::nullopt)
                                            : ColorNode(ui::Color::clear()).frame(0, 0);
    std::weak_ptr<ImageFetcher> weak = load->fetcher;
    return Group({std::move(shown)})
        .onAppear([weak, url] {
          if (auto f = weak.lock()) f->loadImage(url);
        })
        .onDisappear([weak] {
          if (auto f = weak.lock()) f->cancel();
        });
  });
}

ui::Node StockCardCurrentPriceView(StockPrice price, const foundation::FormatLocale& locale) {
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8},
                {Text(formatDecimalCurrency(price.value, price.currency, locale).value_or(price.value.text()))
                     .font(ui::Font::preferred(ui::TextStyle::title3).bold())
                     .foregroundColor(CardTheme::cardPrimary())
                     .accessibilityIdentifier("stock.price"),
                 Text(price.currency)
                     .font(ui::Font::systemFont(13, ui::FontWeight::bold))
                     .foregroundColor(CardTheme::cardSecondaryText())});
}

ui::Node StockCardUpdatedDateView(models::Date date, const foundation::FormatLocale& locale) {
  return Text(foundation::formatDateSkeleton(date, "MMMdyjmm", locale).value_or(""))
      .font(ui::Font::preferred(ui::TextStyle::caption1).italic())
      .foregroundColor(CardTheme::cardSecondaryText())
      .accessibilityIdentifier("stock.date");
}

ui::Node StockCardHeaderView(StockCardHeader h) {
  ui::Node nameRow = h.cardDate ? HStack({.alignment = ui::VerticalAlignment::center},
                                         {nameView(h), Spacer(), StockCardUpdatedDateView(*h.cardDate, h.locale)})
                                : nameView(h);
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 4},
                {std::move(nameRow), StockCardCurrentPriceView(h.currentPrice, h.locale),
                 StockMovementView(h.currentPrice.currency, h.currentStockMovementData, h.afterHoursStockMovementData,
                                   h.locale)})
      .padding(ui::Edge::horizontal, h.horizontalPadding)
      .padding(ui::Edge::vertical, h.verticalPadding);
}

}  // namespace zorb::cards
