#include "app/conversation/response/streaming_image_view.h"

#include <charconv>
#include <memory>

#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/image_streaming_view.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

std::string shortestDecimal(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

namespace {

// The loads of one view: each gets a number, and only the newest applies.
struct LoadSequence {
  std::uint64_t latest = 0;
};

void load(const std::shared_ptr<ReplyServices>& services, const models::GeneratedImage& image,
          ui::State<StreamingImage> streamingImage, ui::Binding<std::optional<ui::Image>> downloadedImage,
          std::shared_ptr<LoadSequence> sequence) {
  if (!image.url) return;
  auto request = services->imageRequest ? services->imageRequest(*image.url) : std::nullopt;
  if (!request) {
    downloadedImage.set(ui::Image::systemNamed("eye.slash"));
    return;
  }
  if (!services->loadImage) return;
  const std::uint64_t number = ++sequence->latest;
  services->loadImage(*request, [services, image, streamingImage, downloadedImage, sequence, number](Result<ui::Image> picture) {
    const bool newest = number == sequence->latest;
    if (picture) {
      if (!newest) return;
      streamingImage.set({picture.value(), std::nullopt, image.progress});
      downloadedImage.set(picture.value());
      return;
    }
    if (newest && !streamingImage.get().image && !image.moderated) {
      streamingImage.set({std::nullopt, std::string(kCouldNotLoadImage), 0.0});
      downloadedImage.set(ui::Image::systemNamed("exclamationmark.triangle"));
    }
    const std::string description = picture.error().describe();
    services->log("Error loading image in streaming image view: Progress: " + shortestDecimal(image.progress.value_or(0)) +
                      ", " + description,
                  telemetry::LogLevel::error);
    services->logEvent("image_loading_error", {{"error", description}}, telemetry::allTrackers());
  });
}

}  // namespace

ui::Node StreamingImageRepresentationView(const models::GeneratedImage& generatedImage,
                                          ui::Binding<std::optional<ui::Image>> downloadedImage) {
  using namespace ui::nodes;
  return Component([generatedImage, downloadedImage](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<ReplyServices>();
    if (!services) services = std::make_shared<ReplyServices>();
    auto streamingImage = ctx.state<StreamingImage>(StreamingImage{std::nullopt, std::nullopt, 0.0});
    auto sequence = ctx.state<std::shared_ptr<LoadSequence>>(std::make_shared<LoadSequence>()).get();
    return ImageStreamingView(streamingImage.get(), 0.9)
        .onAppear([services, generatedImage, streamingImage, downloadedImage, sequence] {
          // A completed image shows as final.
          models::GeneratedImage first = generatedImage;
          if (first.progress == 1.0) first.progress.reset();
          load(services, first, streamingImage, downloadedImage, sequence);
        })
        .onChange<models::GeneratedImage>(generatedImage, [services, streamingImage, downloadedImage, sequence](
                                                              const models::GeneratedImage&, const models::GeneratedImage& now) {
          load(services, now, streamingImage, downloadedImage, sequence);
        });
  });
}

}  // namespace zorb::conversation::reply
