#include "app/session/screens/whats_new_content.h"

#include <future>
#include <span>
#include <vector>

#include "platform/foundation/file_utils.h"
#include "platform/foundation/url.h"
#include "platform/http/url_session.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::session::screens {

namespace {

// The whole resource behind `url`; nothing when it cannot be read. A
// blocking read: runs on the background pool only.
std::optional<std::string> readResource(const foundation::Url& url, std::chrono::milliseconds timeout) {
  const std::string scheme = url.scheme().value_or("");
  if (scheme == "file") {
    auto bytes = foundation::readFile(url.path());
    if (!bytes.ok()) return std::nullopt;
    return std::move(*bytes);
  }
  if (scheme != "http" && scheme != "https") return std::nullopt;
  auto done = std::make_shared<std::promise<Result<http::HttpResponse>>>();
  auto answer = done->get_future();
  runtime::Cancellable transfer = http::UrlSession::shared().start(
      {.url = url.absoluteString(), .timeout = timeout, .followRedirects = true, .maxBodyBytes = http::kPictureBodyLimit},
      [done](Result<http::HttpResponse> response) { done->set_value(std::move(response)); });
  Result<http::HttpResponse> response = answer.get();
  if (!response.ok() || response->statusCode < 200 || response->statusCode >= 300) return std::nullopt;
  return std::move(response->body);
}

}  // namespace

runtime::Task<std::optional<ui::Image>> loadWhatsNewImage(WhatsNewSheet sheet, runtime::Executor& background,
                                                          std::chrono::milliseconds timeout) {
  if (!sheet.image) co_return std::nullopt;
  auto url = foundation::Url::parse(*sheet.image);
  if (!url.ok()) co_return std::nullopt;
  // The awaiter is named before it is awaited (see task.h on g++ 12).
  auto reading = runtime::runOn(background, [url = std::move(*url), timeout]() -> std::optional<ui::Image> {
    std::optional<std::string> data = readResource(url, timeout);
    if (!data) return std::nullopt;
    auto image = ui::decodeImage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
    if (!image.ok()) return std::nullopt;
    return std::move(*image);
  });
  std::optional<ui::Image> image = co_await reading;
  co_return image;
}

runtime::Task<WhatsNewContent> loadWhatsNewContent(WhatsNewSheet sheet, runtime::Executor& background,
                                                   std::chrono::milliseconds timeout) {
  std::optional<ui::Image> image = co_await loadWhatsNewImage(sheet, background, timeout);
  co_return WhatsNewContent{std::move(sheet.id),          std::move(sheet.shownRangeStart),
                            std::move(sheet.shownRangeEnd), std::move(sheet.title),
                            std::move(sheet.description),   std::move(image),
                            std::move(sheet.buttonTitle),   std::move(sheet.buttonDeeplink)};
}

}  // namespace zorb::session::screens
