/*
 * Answers two HTTP routes with generated pictures and sound. A request passes the session, method
 * and JSON checks in serveCompanionMedia, then a generator turns its text into a reply. Hashes of
 * that text pick colours, positions and pitch, and bracketed markers in it switch the reply to a
 * planned fault. The generators share no state, so a reply depends on its request alone.
 */
#include "tools/devbackend/companion_media_routes.h"

#include <cairo.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/foundation/base64.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {
namespace {

using nlohmann::json;

bool containsMarker(const std::string& text, std::string_view marker) { return text.find(marker) != std::string::npos; }

// cairo calls this for each piece of the PNG it encodes, so bytes are appended; closure is the
// vector drawBackground passes in.
cairo_status_t appendMediaBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::vector<std::uint8_t>*>(closure)->insert(static_cast<std::vector<std::uint8_t>*>(closure)->end(),
                                                              data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A colour from the text, each channel kept away from black and white.
void colourOf(const std::string& text, double rgb[3]) {
  // Each channel takes its own byte of the hash: 0 gives 0.25, 51 gives 0.37 and 255 gives 0.85.
  // The standard promises equal std::hash values only within one run of a program, so exact
  // colours can't be relied on across runs.
  const std::size_t hash = std::hash<std::string>{}(text);
  for (int i = 0; i < 3; ++i) rgb[i] = 0.25 + 0.6 * static_cast<double>((hash >> (i * 8)) & 0xFF) / 255.0;
}

std::string pngBase64(const std::vector<std::uint8_t>& png) {
  return foundation::base64Encode(std::span<const std::uint8_t>(png.data(), png.size()));
}

// An 8-byte signature and an IHDR declaring a picture far too large.
std::vector<std::uint8_t> hugePngHeader() {
  std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t side : {100000u, 100000u}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(side >> shift));
  }
  // Five bytes finish the 13 that IHDR declares (depth 8, colour type 6 and three method bytes);
  // the four zeros fill the chunk's CRC field.
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return bytes;
}

struct MemoryFile {
  std::string bytes;
  sf_count_t at = 0;
};

sf_count_t fileLength(void* data) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->bytes.size()); }
sf_count_t fileSeek(sf_count_t offset, int whence, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const sf_count_t size = static_cast<sf_count_t>(file->bytes.size());
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? file->at + offset : size + offset;
  // The upper bound grows with the target, so a seek past the end is kept and a negative target
  // becomes 0. With 44 bytes, offset -4 from the end gives 40, and offset 100 from the start stays
  // 100.
  file->at = std::clamp<sf_count_t>(to, 0, std::max<sf_count_t>(size, to));
  return file->at;
}
sf_count_t fileRead(void* out, sf_count_t count, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const sf_count_t size = static_cast<sf_count_t>(file->bytes.size());
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - file->at));
  std::memcpy(out, file->bytes.data() + file->at, static_cast<std::size_t>(n));
  file->at += n;
  return n;
}
sf_count_t fileWrite(const void* in, sf_count_t count, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const auto end = static_cast<std::size_t>(file->at + count);
  // Grows but never shrinks: after a seek back, a write replaces bytes in place, which libsndfile
  // needs to fill in the WAV header's sizes.
  if (file->bytes.size() < end) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->at, in, static_cast<std::size_t>(count));
  file->at += count;
  return count;
}
sf_count_t fileTell(void* data) { return static_cast<MemoryFile*>(data)->at; }

// A mono 16-bit WAV of two soft tones fading in and out.
std::string ambientWav(const std::string& text, double seconds) {
  constexpr int kRate = 24000;
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  const double base = 180.0 + static_cast<double>(std::hash<std::string>{}(text) % 240);
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The smallest of full level, fade-in and fade-out wins. In a 2 s sound the level is 0.5 at
    // 0.15 s and 1 at 1 s; in a 0.5 s sound the fades overlap and peak at about 0.83.
    const double envelope = std::min({1.0, t / 0.3, (seconds - t) / 0.3});
    // The two sines sum to at most 1.5, so samples stay within 0.3 and the 16-bit conversion can't
    // clip.
    samples[i] = static_cast<float>(0.2 * envelope *
                                    (std::sin(2 * std::numbers::pi * base * t) +
                                     0.5 * std::sin(2 * std::numbers::pi * base * 1.5 * t)));
  }
  MemoryFile file;
  SF_VIRTUAL_IO io{fileLength, fileSeek, fileRead, fileWrite, fileTell};
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (!sound) return {};
  sf_writef_float(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
  // Closing completes the header through the callbacks, so the bytes are taken only afterwards.
  sf_close(sound);
  return file.bytes;
}

// Both generators ask this first. The markers are tested from top to bottom, so a text with
// several gets the first one listed here; nullopt means a normal answer goes ahead.
std::optional<CompanionMediaReply> statusFault(const std::string& text) {
  if (containsMarker(text, "[fault:500]")) return CompanionMediaReply{500, "application/json", R"({"error":"internal"})"};
  if (containsMarker(text, "[fault:201]")) return CompanionMediaReply{201, "application/json", R"({"created":true})"};
  if (containsMarker(text, "[fault:204]")) return CompanionMediaReply{204, "application/json", ""};
  if (containsMarker(text, "[fault:notjson]")) return CompanionMediaReply{200, "text/html", "<html>not json</html>"};
  return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> drawBackground(const std::string& prompt, int width, int height, bool grey) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  double sky[3], ground[3];
  colourOf(prompt, sky);
  colourOf(prompt + " ground", ground);
  if (grey) {
    for (double* c : {sky, ground}) c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 3;
  }
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
  cairo_pattern_add_color_stop_rgb(gradient, 0, sky[0], sky[1], sky[2]);
  // The sky fades halfway to white by 0.6 of the height, where a second stop at the same offset
  // starts the ground. That makes the horizon a hard edge, at 153.6 of 256 rows.
  cairo_pattern_add_color_stop_rgb(gradient, 0.6, (sky[0] + 1) / 2, (sky[1] + 1) / 2, (sky[2] + 1) / 2);
  cairo_pattern_add_color_stop_rgb(gradient, 0.6, ground[0], ground[1], ground[2]);
  cairo_pattern_add_color_stop_rgb(gradient, 1, ground[0] / 2, ground[1] / 2, ground[2] / 2);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  // A sun or moon whose place follows the prompt.
  const double x = width * (0.2 + 0.6 * static_cast<double>(std::hash<std::string>{}(prompt) % 100) / 100.0);
  // Blue rises to 1 for grey pictures, because 0.85 would tint the disc yellow.
  cairo_set_source_rgba(cr, 1, 1, grey ? 1 : 0.85, 0.9);
  cairo_arc(cr, x, height * 0.25, std::min(width, height) * 0.08, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
  std::vector<std::uint8_t> png;
  cairo_surface_write_to_png_stream(surface, &appendMediaBytes, &png);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return png;
}

CompanionMediaReply answerBackgroundImages(const json& request) {
  std::string prompt;
  // Keys are tested before they are read, because operator[] on a const json must not be given a
  // missing key. Without a usable prompt, pictures are still drawn.
  if (const json* input = request.contains("input") ? &request["input"] : nullptr; input && input->is_object()) {
    if (input->contains("prompt") && (*input)["prompt"].is_string()) prompt = (*input)["prompt"].get<std::string>();
  }
  if (auto fault = statusFault(prompt)) return *fault;
  int count = 2;
  if (auto at = prompt.find("[count:"); at != std::string::npos && at + 7 < prompt.size()) {
    // One character is read: "3" gives 3, "12" gives 1, and a letter such as "x" is clamped to 4.
    // A prompt that ends right after the colon keeps 2.
    count = std::clamp(prompt[at + 7] - '0', 0, 4);
  }
  if (containsMarker(prompt, "[fault:nopictures]")) count = 0;
  json images = json::array();
  for (int i = 0; i < count; ++i) {
    // The order of the branches matters: with badbase64 and notimage together, the second entry is
    // the bad base64 and the others are encoded text. With a count below 2, badbase64 has no
    // effect.
    if (i == 1 && containsMarker(prompt, "[fault:badbase64]")) {
      images.push_back("not base64 ***");
    } else if (containsMarker(prompt, "[fault:notimage]")) {
      images.push_back(foundation::base64Encode(std::string_view("this is no picture")));
    } else if (i == 0 && containsMarker(prompt, "[fault:huge]")) {
      images.push_back(pngBase64(hugePngHeader()));
    } else {
      // The index joins the prompt so that the pictures of one reply hash differently.
      images.push_back(pngBase64(drawBackground(prompt + "#" + std::to_string(i), 192, 256, i == 0 && containsMarker(prompt, "[grey]"))));
    }
  }
  const std::string id = containsMarker(prompt, "[fault:promptid]")
                             ? "../../escaped/../x"
                             : "bg-" + std::to_string(std::hash<std::string>{}(prompt) % 1000000);
  return {200, "application/json", json{{"prompt_id", id}, {"images_base64", images}}.dump()};
}

CompanionMediaReply answerBackgroundMusic(const json& request) {
  const std::string text = request.contains("text") && request["text"].is_string() ? request["text"].get<std::string>() : "";
  if (auto fault = statusFault(text)) return *fault;
  if (containsMarker(text, "[fault:notaudio]")) return {200, "text/plain", "this is no audio"};
  double seconds = 2;
  if (request.contains("duration_seconds") && request["duration_seconds"].is_number()) {
    // The clamp also bounds memory: 3 s is 72000 frames, and zero or less becomes 0.5 s.
    seconds = std::clamp(request["duration_seconds"].get<double>(), 0.5, 3.0);
  }
  return {200, "audio/wav", ambientWav(text, seconds)};
}

void serveCompanionMedia(DevWebServer& web, const AccountRegistry& accounts) {
  // Wraps a generator in the checks both routes share. The handler outlives this call, so it
  // copies the function pointer.
  auto guarded = [&accounts](CompanionMediaReply (*answer)(const json&)) {
    return [&accounts, answer](const DevWebServer::Request& request) -> DevWebServer::Response {
      rpc::Headers headers;
      if (auto cookie = request.headers.find("cookie"); cookie != request.headers.end())
        headers["cookie"].push_back(cookie->second);
      std::optional<std::string> session = sessionCookieOf(headers);
      std::optional<AccountRegistry::SessionState> state = session ? accounts.session(*session) : std::nullopt;
      // Tested before method and body, so a signed-out GET gets 401, not 405.
      if (!state || state->deleted || state->secondFactorPending)
        return {401, "application/json", R"({"error":"unauthorized"})", {}};
      if (request.method != "POST") return {405, "application/json", R"({"error":"POST only"})", {}};
      json body = json::parse(request.body, nullptr, false);
      if (body.is_discarded() || !body.is_object()) return {400, "application/json", R"({"error":"bad request"})", {}};
      CompanionMediaReply reply = answer(body);
      return {reply.status, reply.contentType, std::move(reply.body), {}};
    };
  };
  web.route("/http/avatars/background-image", guarded(&answerBackgroundImages));
  web.route("/http/avatars/background-music", guarded(&answerBackgroundMusic));
}

}  // namespace zorb::devbackend
