#include "app/imagegen/feed/lumora_image_upload.h"

#include <algorithm>

#include "api/backend/backend_error.h"
#include "api/backend/backend_error_properties.h"
#include "app/ui/image_resizing.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task_group.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::imagegen {

namespace {

using Outcome = LumoraImageUpload::Outcome;
using Failure = LumoraImageUpload::Failure;

Failure failureOf(const backend::BackendError& error) {
  Failure failure{.timedOut = false, .description = backend::readableDescription(error), .properties = {},
                  .serverMessage = {}};
  failure.properties = backend::errorTextProperties(error);
  if (const auto* rpc = std::get_if<rpc::RpcError>(&error)) failure.serverMessage = rpc->message.value_or("");
  return failure;
}

runtime::Task<Outcome> uploadChild(
    std::function<runtime::Task<backend::CallOutcome<LumoraImageUpload::UploadedFile>>(std::string)> uploadFile,
    std::string jpeg) {
  if (!uploadFile) {
    co_return Failure{.timedOut = false, .description = "There is no upload.",
                      .properties = {{"message", "There is no upload."}, {"readableDescription", "There is no upload."}},
                      .serverMessage = {}};
  }
  auto call = uploadFile(std::move(jpeg));
  auto answer = co_await std::move(call);
  if (!answer) co_return failureOf(answer.error());
  if (answer->fileURI.empty()) {
    co_return Failure{.timedOut = false, .description = "The upload answered without a file URI.",
                      .properties = {{"message", "The upload answered without a file URI."},
                                     {"readableDescription", "The upload answered without a file URI."}},
                      .serverMessage = {}};
  }
  co_return std::move(*answer);
}

runtime::Task<Outcome> timeLimitChild(std::chrono::seconds limit) {
  auto slept = co_await runtime::sleep(limit);
  (void)slept;
  co_return Failure{.timedOut = true,
                    .description = LumoraImageUpload::kTimedOut,
                    .properties = {{"message", LumoraImageUpload::kTimedOut},
                                   {"readableDescription", std::string("timedOut: ") + LumoraImageUpload::kTimedOut}},
                    .serverMessage = {}};
}

}  // namespace

bool LumoraImageUpload::Services::hasUploadFile() const { return static_cast<bool>(uploadFile); }

LumoraImageUpload::LumoraImageUpload(runtime::MainLoop& loop, Services services)
    : loop_(loop), services_(std::move(services)) {}

LumoraImageUpload::~LumoraImageUpload() = default;

std::optional<std::string> LumoraImageUpload::uploadJpeg(const ui::Image& picture) {
  if (picture.isEmpty() || !picture.pixels()) return std::nullopt;
  const ui::Image redrawn = appui::resizedToHeight(picture, kUploadHeight, /*opaque=*/true);
  if (!redrawn.pixels()) return std::nullopt;
  auto jpeg = ui::encodeJpeg(*redrawn.pixels(), kJpegQuality);
  if (!jpeg) return std::nullopt;
  return std::string(jpeg->begin(), jpeg->end());
}

std::string LumoraImageUpload::failureMessage(const Failure& failure) {
  if (failure.timedOut) return "Image upload failed";
  auto moderated = [](const std::string& text) {
    return text.find("content-moderated") != std::string::npos ||
           text.find("failed-content-moderation") != std::string::npos;
  };
  // The readable text may be the app's sentence that replaced the server's
  // message, so both are looked at.
  if (moderated(failure.description) || moderated(failure.serverMessage)) return "Image moderated";
  return "Image upload failed";
}

LumoraImage LumoraImageUpload::uploadedItem(const UploadedFile& file, const std::string& imageURL,
                                            std::string stableID, double aspectRatio) {
  LumoraImage item;
  item.stableID = std::move(stableID);
  item.jobId = "";
  item.sectionId = 0;
  item.gridIndex = 0;
  item.order = 0;
  item.progress = 100;
  item.prompt.localID = foundation::Uuid::random().uuidString();
  item.aspectRatio = aspectRatio;
  item.imageURL = imageURL;
  item.assetId = file.fileMetadataID;
  // The app uploaded it: the person's own picture, whatever host serves it
  // (the edit and video options of an uploaded picture follow from this).
  item.overrideIsUserUploaded = true;
  return item;
}

runtime::Task<LumoraImageUpload::Outcome> LumoraImageUpload::upload(std::string jpeg) {
  loop_.assertCurrent();
  std::vector<runtime::Task<Outcome>> racers;
  racers.push_back(uploadChild(services_.uploadFile, std::move(jpeg)));
  racers.push_back(timeLimitChild(kTimeLimit));
  auto race = runtime::whenAny(std::move(racers));
  Outcome outcome = co_await std::move(race);
  co_return outcome;
}

runtime::Task<void> LumoraImageUpload::uploadImage(ui::Image picture, std::optional<std::string> stableID,
                                                  bool skipWhilePresenting, std::string source) {
  loop_.assertCurrent();
  auto jpeg = uploadJpeg(picture);
  if (!jpeg) co_return;
  const ui::Image shown = appui::resizedToHeight(picture, kUploadHeight, /*opaque=*/true);
  auto presenting = [this] { return services_.isPresenting && services_.isPresenting(); };
  auto& uploaded = services_.photoAssetIDToLumoraImage();
  if (stableID && !uploaded.empty() && uploaded.count(*stableID)) {
    const LumoraImage known = uploaded.at(*stableID);
    print("Presenting from cache: " + known.stableID + " " + known.imageURL.value_or("no URL"));
    if (skipWhilePresenting && presenting()) co_return;
    if (!services_.openLightbox) co_return;
    if (auto lightbox = services_.openLightbox(known, source)) lightbox->showPicture(shown);
    if (services_.setLightboxDisplayedImage) services_.setLightboxDisplayedImage(known);
    co_return;
  }
  LumoraImage placeholder;
  placeholder.stableID = stableID.value_or("");
  placeholder.gridIndex = 0;
  placeholder.progress = 0;
  placeholder.prompt.localID = foundation::Uuid::random().uuidString();
  const ui::Size size = picture.size();
  placeholder.aspectRatio = size.height > 0 ? size.width / size.height : 0;
  placeholder.overrideIsUserUploaded = true;
  if (auto* top = services_.topmostLightbox ? services_.topmostLightbox() : nullptr) top->pausePlayers();
  if (skipWhilePresenting && presenting()) co_return;
  // Nothing to show the upload in: nothing is uploaded.
  if (!services_.openLightbox) co_return;
  std::shared_ptr<UploadLightbox> lightbox = services_.openLightbox(placeholder, source);
  if (!lightbox) co_return;
  if (services_.setLightboxDisplayedImage) services_.setLightboxDisplayedImage(placeholder);
  lightbox->showPicture(shown);
  lightbox->showOverlay("Uploading...");

  auto uploading = upload(*jpeg);
  Outcome outcome = co_await std::move(uploading);
  if (outcome) {
    const std::string imageURL = (services_.assetsServer ? services_.assetsServer() : std::string()) + outcome->fileURI;
    print("Uploaded image: " + outcome->fileMetadataID + ", " + imageURL);
    if (services_.record) services_.record("image_feed_image_uploaded", {{"imageURL", imageURL}});
    auto item = uploadedItem(*outcome, imageURL, stableID.value_or(""), placeholder.aspectRatio);
    if (stableID) uploaded[*stableID] = item;
    lightbox->loadContent(item);
    lightbox->startVideoGeneration(std::nullopt, source);
    if (services_.setLightboxDisplayedImage) services_.setLightboxDisplayedImage(item);
    const std::string generating = "Generating video...";
    lightbox->showOverlay(generating);
    loop_.asyncAfter(std::chrono::seconds(2), [lightbox, generating] {
      if (lightbox->overlayText() == generating) lightbox->hideOverlay();
    });
    co_return;
  }
  const Failure& failure = outcome.error();
  print("Error uploading image in image tab: " + failure.description);
  if (services_.record) services_.record("image_feed_upload_image_error", failure.properties);
  lightbox->hideOverlay();
  std::weak_ptr<UploadLightbox> weak = lightbox;
  lightbox->showUploadError(failureMessage(failure), [weak, bytes = *jpeg, source, stableID] {
    auto shown = weak.lock();
    if (!shown) return;
    shown->hideUploadError();
    shown->showUploadingOverlay(bytes, source, stableID);
  });
}

void LumoraImageUpload::bulkUploadAndAnimate(std::vector<Picked> items, std::string source) {
  loop_.assertCurrent();
  log("Starting bulk upload for " + std::to_string(items.size()) + " images", false);
  auto batch = std::make_shared<Batch>();
  std::erase_if(uploads_, [](const runtime::TaskHandle<void>& h) { return h.isDone(); });
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto jpeg = uploadJpeg(items[i].image);
    if (!jpeg) {
      log("BULK - Failed to resize/compress image at index " + std::to_string(i), true);
      ++batch->failures;
      continue;
    }
    auto& uploaded = services_.photoAssetIDToLumoraImage();
    if (!uploaded.empty() && uploaded.count(items[i].stableID)) {
      log("BULK - Image already exists with stableID: " + items[i].stableID, false);
      continue;
    }
    uploads_.push_back(runtime::spawn(loop_, bulkOne(batch, i, std::move(items[i]), std::move(*jpeg), source)));
  }
}

runtime::Task<void> LumoraImageUpload::bulkOne(std::shared_ptr<Batch> batch, std::size_t index, Picked item,
                                               std::string jpeg, std::string source) {
  const ui::Size size = item.image.size();
  auto uploading = upload(std::move(jpeg));
  Outcome outcome = co_await std::move(uploading);
  if (outcome) {
    const std::string imageURL = (services_.assetsServer ? services_.assetsServer() : std::string()) + outcome->fileURI;
    log("BULK - Successfully uploaded image: " + outcome->fileMetadataID + ", " + imageURL, false);
    print("BULK - Uploaded image: " + outcome->fileMetadataID + ", " + imageURL);
    if (services_.record) services_.record("image_feed_image_uploaded", {{"imageURL", imageURL}, {"source", "bulk"}});
    auto uploaded = uploadedItem(*outcome, imageURL, item.stableID, size.height > 0 ? size.width / size.height : 0);
    services_.photoAssetIDToLumoraImage()[item.stableID] = uploaded;
    const bool connected = services_.isConnected && services_.isConnected();
    if (services_.record) {
      services_.record("lumora_video_gen_start", {{"source", source},
                                                  {"mode", "normal"},
                                                  {"image_url", imageURL},
                                                  {"websocket_connected", connected ? "true" : "false"}});
      services_.record("image_feed_animate_clicked", {{"mode", "normal"}});
    }
    if (services_.saveImage) services_.saveImage(uploaded);
    if (services_.videoProgressUpdated) services_.videoProgressUpdated(imageURL, 0.4);
    log("BULK - Starting video generation for: " + imageURL, false);
    if (services_.makeVideo) services_.makeVideo(uploaded, source);
    co_return;
  }
  const Failure& failure = outcome.error();
  ++batch->failures;
  log("BULK - Error uploading image at index " + std::to_string(index) + ": " + failure.description, true);
  print("BULK - Error uploading image in image tab: " + failure.description);
  if (services_.record) {
    auto properties = failure.properties;
    properties["source"] = "bulk";
    properties["index"] = std::to_string(index);
    services_.record("image_feed_upload_image_error", std::move(properties));
  }
  if (batch->failures != 1 || !services_.showErrorMessage) co_return;
  const bool lost = failure.description.find("WebSocket not connected") != std::string::npos ||
                    failure.serverMessage.find("WebSocket not connected") != std::string::npos;
  services_.showErrorMessage(LumoraToastMessage{
      .kind = std::nullopt,
      .message = lost ? "Connection lost. Some uploads may fail." : "Some images failed to upload",
      .moderatedPrompt = std::nullopt,
      .videoGenerationErrorDetails = std::nullopt,
      .overrideShowDuration = std::nullopt,
      .retryHandler = {}});
}

}  // namespace zorb::imagegen
