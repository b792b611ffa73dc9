// The environment game's generators: background pictures and ambient music
// from the companion service, saved to files and handed to the engine and
// the ambient player.
#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/companions/characters/environment_game.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/uuid.h"
#include "platform/http/url_error.h"
#include "platform/http/url_session.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

namespace fs = std::filesystem;

namespace {

// The platform's "user authentication required" URL error.
constexpr int kUserAuthenticationRequired = -1013;

// The digest is written as lowercase hex, high half of each byte first, so byte 0x3F becomes "3f"
// and the 32 bytes of SHA-256 give 64 characters.
std::string sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

// The size is checked before the buffer is allocated, so an oversized file costs no memory. A file
// of exactly the limit is still accepted.
Result<std::string> readFile(const fs::path& file, std::size_t limit) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  if (error) return Error("File", error.message(), error.value());
  if (size > limit) return Error("File", "file too large", 0);
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error("File", "cannot read " + file.filename().string(), 0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after its size was taken makes the read come up short, which sets the fail
  // state and ends here rather than returning padded bytes.
  if (!in) return Error("File", "cannot read " + file.filename().string(), 0);
  return bytes;
}

// Any earlier content is replaced. A stream that failed to open ignores the write and stays
// failed, so the single check at the end covers opening, writing and flushing.
Result<void> writeFile(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check matters: buffered bytes may reach the disk only now, and an error at
  // that point would otherwise go unseen.
  out.close();
  if (!out) return Error("File", "cannot write " + file.filename().string(), 0);
  return {};
}

// The first byte is the most significant: 0x01 0x02 gives 1 * 256 + 2 = 258. The caller must have
// checked that the bytes exist, and more than four would overflow the result.
std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

// The size a PNG or JPEG file declares, read from its header; none for
// other data or a header that names no size.
std::optional<std::pair<std::uint32_t, std::uint32_t>> declaredSize(std::span<const std::uint8_t> bytes) {
  switch (ui::sniffImageFormat(bytes)) {
    case ui::ImageFormat::png:
      // A PNG starts with an 8-byte signature and a 4-byte chunk length, so the first chunk's type
      // sits at 12, the width at 16 and the height at 20. Reading both needs 24 bytes.
      if (bytes.size() < 24 || std::string_view(reinterpret_cast<const char*>(bytes.data()) + 12, 4) != "IHDR") {
        return std::nullopt;
      }
      return std::pair{bigEndian(bytes.data() + 16, 4), bigEndian(bytes.data() + 20, 4)};
    case ui::ImageFormat::jpeg:
      // The walk starts after the two-byte start marker and goes from segment to segment. The loop
      // condition keeps the furthest read below, at + 8, inside the data.
      for (std::size_t at = 2; at + 9 < bytes.size();) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        // Extra 0xFF bytes may pad the space before a marker, so the walk moves on by one byte and
        // looks again.
        if (marker == 0xFF) {
          ++at;
          continue;
        }
        const std::uint32_t length = bigEndian(bytes.data() + at + 2, 2);
        // Frame headers use the markers 0xC0 to 0xCF except these three, which carry tables or are
        // reserved and hold no picture size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // After marker, length and one precision byte comes the height, then the width, so the two
        // are read in swapped order to return width first.
        if (frame) return std::pair{bigEndian(bytes.data() + at + 7, 2), bigEndian(bytes.data() + at + 5, 2)};
        // The length counts its own two bytes, so a smaller value is malformed. A segment of
        // length 16 moves the walk on by 18, the marker included.
        if (length < 2) return std::nullopt;
        at += 2 + length;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Decoding is all or nothing: a missing field, a wrong type or one entry that is not a string
// rejects the whole reply. An empty image list passes here and is turned down by
// generateBackgroundImages.
Result<LuxuryImagesResponse> decodeLuxuryImages(const std::string& text) {
  nlohmann::json json = foundation::parsePlainJsonOrDiscarded(text);
  if (json.is_discarded() || !json.is_object()) return Error("DecodingError", "the reply is not a JSON object", 0);
  auto id = json.find("prompt_id");
  auto images = json.find("images_base64");
  if (id == json.end() || !id->is_string()) return Error("DecodingError", "keyNotFound or typeMismatch: prompt_id", 0);
  if (images == json.end() || !images->is_array()) {
    return Error("DecodingError", "keyNotFound or typeMismatch: images_base64", 0);
  }
  LuxuryImagesResponse response{id->get<std::string>(), {}};
  for (const nlohmann::json& image : *images) {
    if (!image.is_string()) return Error("DecodingError", "typeMismatch: images_base64", 0);
    response.images_base64.push_back(image.get<std::string>());
  }
  return response;
}

// Scales the longer side down to 256 and keeps the proportions; smaller pictures are left as they
// are. 1024 x 512 has scale 0.25 and gives 256 x 128.
std::pair<int, int> EnvironmentGame::examinedSize(int width, int height) {
  const int larger = std::max(width, height);
  if (larger <= 256) return {width, height};
  const double scale = 256.0 / larger;
  auto side = [scale](int value) {
    const int scaled = static_cast<int>(value * scale);
    // A very thin picture must keep at least one row or column: 4000 x 10 has scale 0.064, its
    // short side comes to 0.64, truncates to 0 and is raised to 1.
    return scaled < 2 ? 1 : scaled;
  };
  return {side(width), side(height)};
}

// Answers whether a sampled pixel is other than grey, stopping at the first one found. The file
// may hold at most 256 MiB, and neither side may exceed maxSide.
Result<bool> EnvironmentGame::imageHasColor(const fs::path& file, int maxSide) {
  Result<std::string> bytes = readFile(file, std::size_t{256} << 20);
  if (!bytes) return bytes.error();
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  auto size = declaredSize(data);
  if (!size) return Error("ImageProcessing", "Failed to load image from data", 2);
  // The declared size is tested before decoding, because a small compressed file can unfold into a
  // huge pixel buffer.
  if (size->first == 0 || size->second == 0 || size->first > static_cast<std::uint32_t>(maxSide) ||
      size->second > static_cast<std::uint32_t>(maxSide)) {
    return Error("ImageProcessing", "Failed to load image from data", 2);
  }
  Result<ui::PixelBuffer> pixels = ui::decodePixels(data);
  if (!pixels) return Error("ImageProcessing", "Failed to load image from data", 2);
  if (pixels->isEmpty()) return Error("ImageProcessing", "Failed to get CGImage", 3);
  const auto [width, height] = examinedSize(pixels->width, pixels->height);
  // Each examined pixel samples the picture at its centre.
  for (int y = 0; y < height; ++y) {
    // Adding 0.5 picks the middle of the cell: with 1024 rows examined as 256, row 0 reads source
    // row 2 and row 1 reads row 6. The min keeps rounding from passing the last row.
    const int sy = std::min(pixels->height - 1, static_cast<int>((y + 0.5) * pixels->height / height));
    for (int x = 0; x < width; ++x) {
      const int sx = std::min(pixels->width - 1, static_cast<int>((x + 0.5) * pixels->width / width));
      const ui::PixelBuffer::Pixel p = pixels->at(sx, sy);
      // Unequal first three channels mean colour, so 90, 90, 90 does not count and 90, 91, 90
      // does. Pixels whose fourth channel is zero are passed over, whatever the others hold.
      if (p[3] != 0 && (p[0] != p[1] || p[0] != p[2])) return true;
    }
  }
  return false;
}

// The prompt id comes from the service, so it is hashed before it becomes part of a path:
// separators or odd characters in it cannot reach the file name. The index keeps the pictures of
// one reply apart.
fs::path EnvironmentGame::pictureFile(const fs::path& folder, const std::string& promptId, std::size_t index) {
  const std::string stem = sha256Hex(promptId).substr(0, 32) + "_" + std::to_string(index);
  fs::path file = folder / (stem + ".png");
  std::error_code error;
  // A name already taken gets a counter, so "..._0.png" is followed by "..._0_1.png" instead of
  // being overwritten. The name is only chosen here, so the caller has to write the file before
  // asking for the same one again.
  for (int k = 1; fs::exists(file, error); ++k) file = folder / (stem + "_" + std::to_string(k) + ".png");
  return file;
}

// Paths are compared as written, so the entries to keep must be spelled with the same folder
// prefix. A folder that cannot be opened leaves the loop without a pass.
void EnvironmentGame::removeOthers(const fs::path& folder, const std::vector<fs::path>& keep) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // A failed removal does not end the sweep: the following increment resets the error when it
    // succeeds, so only a failed listing stops it.
    if (std::find(keep.begin(), keep.end(), it->path()) == keep.end()) fs::remove(it->path(), error);
  }
}

// Endpoints from the loaded configuration win; without them the fixed paths under the companion
// origin are used. Both callers' results still go through resolveEndpoint before a request is
// made.
std::string EnvironmentGame::endpoint(bool images) const {
  const AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->config && model->config->avatarEndpoints) {
    return images ? model->config->avatarEndpoints->bgImages : model->config->avatarEndpoints->bgMusic;
  }
  return services_.companionOrigin + (images ? "/http/avatars/background-image" : "/http/avatars/background-music");
}

// ---- Pictures --------------------------------------------------------------------------------

void EnvironmentGame::generateBackground(const std::string& prompt) {
  ZORB_ASSERT_UI_THREAD();
  // The previous run's handle is let go before a new task is stored, so the member stands for one
  // picture run at a time.
  environmentGenerationCall_ = {};
  std::string full = prompt;
  const AvatarViewModel* model = services_.avatarViewModel;
  if (model && model->config) {
    if (const AvatarPrompt* entry = model->config->prompt(selectedCompanionId()); entry && entry->bgInferenceAppendPrompt) {
      // The extra text is joined without a separator, so it has to bring its own leading space or
      // punctuation.
      full += *entry->bgInferenceAppendPrompt;
    }
  }
  // Both texts go along: the full one is sent to the service, while the plain one is remembered as
  // the current prompt once the pictures are shown.
  if (services_.loop) environmentGenerationCall_ = runtime::spawn(*services_.loop, backgroundTask(alive_, prompt, full));
}

// The alive flag is held by the coroutine itself, so it can still be read after the game is gone.
// Members may be used after the wait only once the flag has been checked.
runtime::Task<void> EnvironmentGame::backgroundTask(std::shared_ptr<bool> alive, std::string prompt,
                                                    std::string fullPrompt) {
  const auto started = services_.loop->clock().now();
  // The service is given one of two names: "tolbek" maps to "pelky", and every other selection,
  // "domric" included, maps to "mirel".
  const std::string character = selectedCompanionId() == "tolbek" ? "pelky" : "mirel";
  Result<std::vector<fs::path>> files = co_await generateBackgroundImages(fullPrompt, character);
  if (!*alive) co_return;
  bool cancelled = co_await runtime::isCancelled();
  if (!files) {
    // Cancellation can show up as the error itself, as the task's own flag or as a URL error, and
    // all three are reported as a cancelled request rather than a failure.
    print(files.error().isCancelled() || cancelled || http::isUrlError(files.error(), http::UrlErrorCode::cancelled)
              ? "Request was cancelled"
              : "Generation failed: " + files.error().describe());
    co_return;
  }
  print("Background generated in " +
        std::to_string(std::chrono::duration<double>(services_.loop->clock().now() - started).count()) + " seconds");
  // A run cancelled after its files arrived still prints its time but changes neither the picture
  // nor the remembered prompt.
  if (cancelled) co_return;
  bgFadeoutCall_ = {};
  currentEnvironmentPrompt_ = prompt;
  showGeneratedBackground(*files);
}

// Sends the prompt, decodes the reply and writes each picture to the support folder. The files
// come back in display order, which may differ from the order of the reply.
runtime::Task<Result<std::vector<fs::path>>> EnvironmentGame::generateBackgroundImages(std::string prompt,
                                                                                       std::string character) {
  std::shared_ptr<bool> alive = alive_;
  // Prints the error and hands it back, so each failing exit is a single statement. It uses this,
  // so it must not be called before the alive check has passed.
  auto failed = [this](Error error) {
    print("\U0001F305 Fail " + error.describe());
    return error;
  };
  std::optional<std::string> url = ZorbAPIClient::resolveEndpoint(endpoint(true), services_.companionOrigin);
  if (!url) co_return failed(http::urlError(http::UrlErrorCode::badURL, "not a URL"));
  std::optional<session::Credentials> credentials =
      services_.dialogue.credentials ? services_.dialogue.credentials() : std::nullopt;
  // Missing credentials end a picture request here, before anything is sent. The music download
  // logs the same line but goes on.
  if (!credentials) {
    if (services_.dialogue.logError) {
      services_.dialogue.logError("No credentials");
    } else {
      print("No credentials");
    }
    co_return failed(Error(http::kUrlErrorDomain, "user authentication required", kUserAuthenticationRequired));
  }
  http::HttpRequest request = ZorbAPIClient::servicePost(
      *url,
      foundation::printedJsonReplacingInvalidText(nlohmann::json{
          {"input", {{"prompt", prompt}, {"character", character}, {"model", "flux"}, {"output_mode", "base64"}}}}),
      services_.maxPictureReplyBytes, credentials);
  Result<http::HttpResponse> reply = co_await http::UrlSession::shared().data(std::move(request));
  // The game may have been destroyed during the wait, so this exit skips the printing helper,
  // which would touch it.
  if (!*alive) co_return Error::cancelled();
  if (!reply) co_return failed(reply.error());
  if (reply->statusCode < 200 || reply->statusCode > 299) {
    co_return failed(http::urlError(http::UrlErrorCode::badServerResponse, "HTTP " + std::to_string(reply->statusCode)));
  }
  Result<LuxuryImagesResponse> decoded = decodeLuxuryImages(reply->body);
  if (!decoded) co_return failed(decoded.error());
  if (decoded->images_base64.empty()) co_return failed(Error("RunPod", "Didn't get any image base64 strings", 0));
  if (services_.supportDirectory.empty()) {
    print("Could not find documents directory");
    co_return failed(Error("File", "No target dir", 0));
  }
  const fs::path folder = services_.supportDirectory / kPictureFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) co_return failed(Error("File", error.message(), error.value()));
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < decoded->images_base64.size(); ++i) {
    std::optional<foundation::Data> bytes = foundation::base64Decode(decoded->images_base64[i]);
    // One undecodable entry fails the whole call, so the caller gets either all the pictures or
    // none.
    if (!bytes) co_return failed(Error("BackgroundGeneration", "Invalid base64 string at index " + std::to_string(i), 1));
    fs::path file = pictureFile(folder, decoded->prompt_id, i);
    Result<void> written =
        writeFile(file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!written) co_return failed(written.error());
    files.push_back(std::move(file));
  }
  if (files.size() >= 2) {
    const AvatarViewModel* model = services_.avatarViewModel;
    const AvatarPrompt* entry = model && model->config ? model->config->prompt(selectedCompanionId()) : nullptr;
    // Sorting is on unless the character's entry turns it off; a missing entry or an unset option
    // counts as yes.
    if (!entry || entry->sortColoredImages.value_or(true)) {
      Result<bool> colour = imageHasColor(files.front(), services_.maxPictureSide);
      // Only the first picture is examined. If it is all grey the list is reversed, so a grey and
      // coloured pair becomes coloured and grey. When the check fails, the service's order stands.
      if (colour && !*colour) std::reverse(files.begin(), files.end());
    }
  }
  co_return files;
}

void EnvironmentGame::showGeneratedBackground(const std::vector<fs::path>& files) {
  ZORB_ASSERT_UI_THREAD();
  if (!files.empty() && services_.scene) {
    // The scene takes two pictures, so a single one fills both places, with a different third
    // argument. Files beyond the second are kept on disk but not passed on.
    if (files.size() == 1) {
      services_.scene->loadDynamicBackground(files[0], files[0], 0.85f, 1.0f);
    } else {
      services_.scene->loadDynamicBackground(files[0], files[1], 1.0f, 1.0f);
    }
  }
  // Pictures of earlier places are not shown any more.
  if (!files.empty()) removeOthers(files.front().parent_path(), files);
  // The event is sent even when there was no scene or no file. The character controller answers it
  // by sending a session update.
  if (services_.events) services_.events->yield(game_event::OnStateChange{"changedBg"});
}

// ---- Music -----------------------------------------------------------------------------------

void EnvironmentGame::startMusicGeneration(const std::string& prompt) {
  ZORB_ASSERT_UI_THREAD();
  // Music has its own handle, so a new track replaces an earlier music run and leaves picture
  // generation alone.
  musicGenerationCall_ = {};
  if (services_.loop) musicGenerationCall_ = runtime::spawn(*services_.loop, generateMusic(prompt));
}

runtime::Task<void> EnvironmentGame::generateMusic(std::string prompt) {
  std::shared_ptr<bool> alive = alive_;
  const std::string text = prompt + " generate ambient music for this";
  // Without a loop there is no clock, so a default time stands in and the duration is not printed.
  const auto started = services_.loop ? services_.loop->clock().now() : runtime::Clock::TimePoint{};
  print(text);
  std::string body = foundation::printedJsonReplacingInvalidText(
      nlohmann::json{{"text", text}, {"duration_seconds", 22}, {"prompt_influence", 0.8}});
  const std::string musicEndpoint = endpoint(false);
  Result<fs::path> file = co_await downloadAmbientMusic(musicEndpoint, std::move(body));
  if (!*alive) co_return;
  if (!file) {
    const bool cancelled = file.error().isCancelled() || http::isUrlError(file.error(), http::UrlErrorCode::cancelled);
    print(cancelled ? "Request was cancelled" : "Music generation failed " + file.error().describe());
    co_return;
  }
  if (services_.loop) {
    print(std::to_string(std::chrono::duration<double>(services_.loop->clock().now() - started).count()) +
          " seconds to generate ambient music");
  }
  // This is the last point at which a cancelled run can stop without replacing the current prompt
  // or track.
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return;
  // The prompt is kept without the added request text, so generating again from it does not add
  // that text twice.
  currentAmbientSoundPrompt_ = prompt;
  playGeneratedAmbientMusic(*file);
}

// The reply body is the audio itself and is written out unchanged. Errors are returned without
// printing, since generateMusic reports them.
runtime::Task<Result<fs::path>> EnvironmentGame::downloadAmbientMusic(std::string endpoint, std::string body) {
  std::shared_ptr<bool> alive = alive_;
  std::optional<std::string> url = ZorbAPIClient::resolveEndpoint(endpoint, services_.companionOrigin);
  if (!url) co_return http::urlError(http::UrlErrorCode::badURL, "not a URL");
  std::optional<session::Credentials> credentials =
      services_.dialogue.credentials ? services_.dialogue.credentials() : std::nullopt;
  if (!credentials) {
    if (services_.dialogue.logError) {
      services_.dialogue.logError("No credentials");
    } else {
      print("No credentials");
    }
  }
  http::HttpRequest request = ZorbAPIClient::servicePost(*url, std::move(body), services_.maxMusicBytes, credentials);
  Result<http::HttpResponse> reply = co_await http::UrlSession::shared().data(std::move(request));
  if (!*alive) co_return Error::cancelled();
  // Cancellation is looked at before the reply, so a cancelled run writes no file even if the
  // download succeeded.
  if (bool cancelled = co_await runtime::isCancelled(); cancelled) co_return Error::cancelled();
  if (!reply) co_return reply.error();
  if (reply->statusCode < 200 || reply->statusCode > 299) {
    co_return http::urlError(http::UrlErrorCode::badServerResponse, "HTTP " + std::to_string(reply->statusCode));
  }
  const fs::path folder = services_.temporaryDirectory / kMusicFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) co_return Error("File", error.message(), error.value());
  // A fresh random name for each track keeps a new download from overwriting an earlier file.
  fs::path file = folder / foundation::Uuid::random().uuidString();
  Result<void> written = writeFile(file, reply->body);
  if (!written) co_return written.error();
  co_return file;
}

// Everything else in the track's folder is removed afterwards, so nothing that must last may be
// stored there.
void EnvironmentGame::playGeneratedAmbientMusic(const fs::path& file) {
  ZORB_ASSERT_UI_THREAD();
  if (services_.scene) services_.scene->playAmbientMusic(file);
  // The player has read the file; earlier tracks are not played any more.
  removeOthers(file.parent_path(), {file});
  if (services_.events) services_.events->yield(game_event::OnStateChange{"playAmbientMusic"});
}

}  // namespace zorb::companions
