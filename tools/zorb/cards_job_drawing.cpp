#include "tools/zorb/cards_job_drawing.h"

#include <chrono>
#include <string_view>
#include <utility>
#include <variant>

#include "app/cards/finance_card.h"
#include "app/cards/image_fetcher.h"
#include "app/cards/place_card.h"
#include "app/cards/weather/weather_card_kind.h"
#include "app/cards/weather/weather_unit_store.h"
#include "app/cards/zorb_card_view.h"
#include "app/models/zorb_card.h"
#include "app/ui/app_environment.h"
#include "app/ui/authenticated_asset_requests.h"
#include "app/ui/image_loader_pipeline.h"
#include "platform/foundation/url.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/zorb/gallery.h"

namespace zorb::tools {

namespace {

// A card id made safe for a file name: letters, digits, '-' and '_' stay,
// anything else becomes '_'.
std::string fileStem(const std::string& id) {
  std::string out;
  for (char c : id) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out.push_back(keep ? c : '_');
  }
  return out.empty() ? std::string("card") : out;
}

// The origin of the logo addresses in the app's shipped tables
// (stockIconMap.json, statsMuseTeamData.json).
constexpr std::string_view kShippedAssetsOrigin = "https://assets.zorb.ai";

}  // namespace

appui::ImagePipeline countedPipeline(image::ImageLoader& loader, std::optional<std::string> standIn,
                                     std::shared_ptr<PictureLoads> loads) {
  const appui::ImagePipeline inner = appui::makeImagePipeline(loader);
  return [inner, standIn = std::move(standIn), loads](const appui::AuthenticatedRequest& request,
                                                     appui::ImagePipeline::Done done) {
    appui::AuthenticatedRequest mapped = request;
    const std::string& text = request.url.absoluteString();
    if (standIn && text.starts_with(std::string(kShippedAssetsOrigin) + "/")) {
      if (auto url = foundation::Url::parse(*standIn + text.substr(kShippedAssetsOrigin.size()))) mapped.url = *url;
    }
    const std::string address = mapped.url.absoluteString();
    ++loads->pending;
    return inner.start(mapped, [loads, address, done = std::move(done)](Result<ui::Image> image) {
      --loads->pending;
      if (image) {
        loads->loaded.insert(address);
      } else if (!image.error().isCancelled()) {
        loads->failed.emplace(address, image.error().describe());
      }
      done(std::move(image));
    });
  };
}

namespace {

// Runs the main loop until no picture load is under way (ten seconds at most).
runtime::Task<void> picturesSettled(const PictureLoads& loads) {
  for (int waited = 0; loads.pending > 0 && waited < 10000; waited += 10) {
    auto slept = co_await runtime::sleep(std::chrono::milliseconds(10));
    if (!slept) co_return;
  }
}

// How a card is drawn: weather cards in both units, collapsed and expanded;
// finance cards as they come, scrubbed at the chart's middle and, on a
// comparison, with the second entity toggled on; place cards as they come
// and with the first pin selected; any other card once. A
// variant is reached by tapping the views of `taps` in order.
struct CardVariant {
  std::string suffix;
  bool fahrenheit = true;
  std::vector<std::string> taps;
};

std::vector<CardVariant> variantsOf(const models::ZorbCard& card) {
  if (card.cardType == weather::kWeatherCardType) {
    return {{"-fahrenheit", true, {}},
            {"-fahrenheit-expanded", true, {"weather.chevron"}},
            {"-celsius", false, {}},
            {"-celsius-expanded", false, {"weather.chevron"}}};
  }
  if (const auto* finance = card.payloadAs<cards::FinanceCard>()) {
    std::vector<CardVariant> variants{{}, {"-scrubbed", true, {"stock.chart"}}};
    const auto* comparison = std::get_if<cards::ComparisonStockCard>(&finance->value);
    if (comparison && comparison->entities.size() > 1) {
      variants.push_back({"-toggled", true, {"stock.entity." + comparison->entities[1].symbol()}});
    }
    return variants;
  }
  if (card.payloadAs<cards::PlaceCard>()) return {{}, {"-selected", true, {"place.pin"}}};
  return {{}};
}

}  // namespace

runtime::Task<Result<std::vector<std::string>>> drawCard(const models::ZorbCard& card,
                                                         const std::filesystem::path& directory,
                                                         const DrawingServices& services) {
  std::vector<std::string> files;
  for (const CardVariant& variant : variantsOf(card)) {
    for (const GalleryLook& look : galleryLooks()) {
      ui::TestApp app(testAppOptions(look.look, *services.fonts));
      // A unit store of its own, not kept: the user's choice stays untouched.
      auto units = std::make_shared<weather::WeatherUnitStore>(nullptr);
      units->setFahrenheit(variant.fahrenheit);
      app.setRoot(ui::nodes::ScrollView(ui::nodes::VStack({.spacing = 0}, {cards::ZorbCardView(card), ui::nodes::Spacer()})
                                            .padding(ui::Edge::vertical, 16))
                      .environmentObject(units)
                      .environmentObject(cards::ImageCache::shared())
                      .environmentObject(services.assets)
                      .environment(appui::AppEnvironment::imagePipeline(), services.pipeline));
      app.advance(1);
      for (const std::string& id : variant.taps) {
        ui::View* view = app.find(ui::byId(id));
        if (!view || !app.tap(*view)) co_return Error("zorb", "the card " + card.id + " has no " + id + " to tap");
        app.advance(1);
      }
      // The pictures arrive on the main loop; the views then show them
      // (their fade-in runs to its end).
      co_await picturesSettled(*services.loads);
      app.advance(1);
      ui::RenderOptions options;
      options.scale = 2;
      options.fonts = services.fonts;
      const std::string file = fileStem(card.id) + variant.suffix + "-" + look.suffix + ".png";
      if (auto written = ui::ViewRenderer::writePng(app.window(), directory / file, options); !written) {
        co_return written.error();
      }
      files.push_back(file);
    }
  }
  co_return files;
}

}  // namespace zorb::tools
