/*
 * Plays the server side of a picture feed: prompts and spoken audio arriving on a websocket are
 * answered with JSON chunks carrying generated PNGs. serveOn() registers two picture routes and
 * the websocket route, and each accepted websocket gets a FeedConnection owned by its handlers.
 * Text goes from onText() to answer(); audio is gathered by onBinary(), transcribed in
 * endUtterance() and then takes the same path. Connections share the counters and the Pictures
 * store, where answer() can leave what a picture was drawn from, for the HTTP route or
 * pictureLookup() to draw it again.
 */
#include "tools/devbackend/feed_routes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/base64.h"
#include "tools/devbackend/scene_picture.h"

namespace zorb::devbackend {

namespace {

using nlohmann::json;

// Gives the same result in every run, which std::hash does not promise. Bytes are read as unsigned
// so that UTF-8 bytes above 127 do not sign-extend into the upper bits.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// What the n-th public picture shows: the things people ask for, in turn.
std::string publicPrompt(int n) {
  static const char* const kPrompts[] = {
      "a red fox in a snowy forest at dawn", "a sailing boat on a calm blue sea",  "a castle on a mountain at sunset",
      "hot air balloons over green hills",   "a cozy cabin in the woods at night", "a neon city street at night",
      "a purple flower garden",              "a robot walking in the desert",      "birds over the ocean at sunset",
      "a white cat under the moon",          "a lone tree on a hill at dawn",      "a lighthouse by the sea at dusk"};
  // Wraps round after twelve prompts: 2 and 14 both give the castle, but the caller also passes n
  // to drawPicture() as the index, which varies the scene.
  return kPrompts[static_cast<std::size_t>(n) % std::size(kPrompts)];
}

// Cairo hands the PNG over in pieces, so each is appended to the string behind `closure`.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The text after "[fault:" up to "]", if the prompt carries one.
std::optional<std::string> faultOf(const std::string& prompt) {
  // In "[fault:drop] a cat" the start is 0 and the "]" is at 11, so substr(7, 4) gives "drop".
  // Only the first marker is looked at, and one without a closing bracket counts as none.
  const auto start = prompt.find("[fault:");
  if (start == std::string::npos) return std::nullopt;
  const auto end = prompt.find(']', start);
  if (end == std::string::npos) return std::nullopt;
  return prompt.substr(start + 7, end - start - 7);
}

}  // namespace

// The final pictures the feed has sent, by name, served by the web server
// under "/lumora/pictures/"; the newest kKept of them. A picture is kept as
// what it was drawn from (its prompt, index, aspect ratio and size) and drawn
// again when asked for: drawing is deterministic, and a long session's
// hundreds of PNGs held in memory outweighed the rest of the backend.
struct LumoraFeedPeer::Pictures {
  static constexpr std::size_t kKept = 512;
  struct Drawing {
    std::string prompt;
    int index = 0;
    double aspectRatio = 1;
    int size = 0;
  };
  // Guards `byName` and `order`, which must hold the same names.
  std::mutex mutex;
  std::map<std::string, Drawing> byName;
  std::deque<std::string> order;

  void keep(const std::string& name, Drawing drawing) {
    std::lock_guard lock(mutex);
    // A name already kept stays with its first drawing and is not queued again, since a second
    // entry in `order` would later erase it too early. The 513th name evicts the oldest.
    if (byName.emplace(name, std::move(drawing)).second) order.push_back(name);
    while (order.size() > kKept) {
      byName.erase(order.front());
      order.pop_front();
    }
  }
  std::optional<std::string> find(const std::string& name) {
    // Copied under the lock and drawn after its release, so a slow drawing does not hold up keep()
    // or other lookups.
    Drawing drawing;
    {
      std::lock_guard lock(mutex);
      auto it = byName.find(name);
      if (it == byName.end()) return std::nullopt;
      drawing = it->second;
    }
    return LumoraFeedPeer::drawPicture(drawing.prompt, drawing.index, drawing.aspectRatio, drawing.size);
  }
};

namespace {

// The state of one websocket. Nothing in it is locked, so the handlers of one peer must not run at
// the same time.
struct FeedConnection {
  // Weak because the peer's handlers own this connection; a strong pointer back could keep both
  // alive for good.
  std::weak_ptr<websocket::WebSocketPeer> peer;
  LumoraFeedPeer::Options options;
  // Both counters belong to the LumoraFeedPeer and total all its connections, so it must outlive
  // them.
  std::atomic<int>* prompts = nullptr;
  std::atomic<int>* utterances = nullptr;
  // The utterance being heard: its samples, and the silence since speech.
  std::vector<float> heard;
  bool speaking = false;
  std::size_t silentSamples = 0;
  int nextVoiceRequest = 0;
  // The web server's address, for the pictures' URLs.
  std::string baseURL;
  // Null when picture URLs are switched off; image chunks then carry only the inline blob.
  std::shared_ptr<LumoraFeedPeer::Pictures> pictures;
  std::int64_t nextSection = 0;
  int nextJob = 0;

  void send(const json& chunk) {
    if (auto p = peer.lock()) p->sendText(chunk.dump());
  }

  void onText(const std::string& text) {
    auto p = peer.lock();
    if (!p) return;
    // With exceptions off, bad JSON yields a discarded value that is not an object. `content` then
    // stays null and `type` empty, which ends in the bad_request reply below.
    json frame = json::parse(text, nullptr, false);
    const json* content = nullptr;
    if (frame.is_object() && frame.contains("item") && frame["item"].is_object() &&
        frame["item"].contains("content") && frame["item"]["content"].is_array() &&
        !frame["item"]["content"].empty() && frame["item"]["content"][0].is_object()) {
      content = &frame["item"]["content"][0];
    }
    const std::string type = content && content->contains("type") && (*content)["type"].is_string()
                                 ? (*content)["type"].get<std::string>()
                                 : std::string();
    // These get no reply and do not count as prompts.
    if (type == "update_session" || type == "reset") return;
    // The order matters: a null `content` means an empty `type`, so the first test already holds
    // and `content` is not dereferenced.
    if ((type != "input_text" && type != "input_scroll") || !content->contains("text") ||
        !(*content)["text"].is_string()) {
      send({{"type", "error"}, {"err_code", "bad_request"}, {"err_msg", "not a feed request"}});
      return;
    }
    prompts->fetch_add(1);
    answer(*p, type, (*content)["text"].get<std::string>(), content->value("requestId", std::string()),
           content->contains("properties") ? (*content)["properties"] : json::object());
  }

  static constexpr std::size_t kWindow = 480;             // 20 ms at 24 kHz
  static constexpr std::size_t kEndSilence = 12000;       // half a second
  // Thirty seconds, or 720000 samples; it bounds the memory used for speech without a pause.
  static constexpr std::size_t kMaxUtterance = 24000 * 30;
  // Compared with the root mean square of a window on the -1 to 1 scale; 0.02 is about 655 in
  // 16-bit samples.
  static constexpr float kSpeechLevel = 0.02f;

  void onBinary(const std::string& bytes) {
    // Samples are signed 16-bit, low byte first: the bytes 00 40 make 0x4000, and 16384 / 32768 is
    // 0.5. An odd last byte is dropped.
    std::vector<float> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
      const auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8))) / 32768.0f;
    }
    // Windows start afresh with each message, so the last can be short: 500 samples give windows
    // of 480 and 20. Dividing by the real length keeps their levels comparable.
    for (std::size_t at = 0; at < samples.size(); at += kWindow) {
      const std::size_t end = std::min(samples.size(), at + kWindow);
      double sum = 0;
      for (std::size_t i = at; i < end; ++i) sum += double(samples[i]) * samples[i];
      const bool loud = std::sqrt(sum / double(end - at)) > kSpeechLevel;
      // Quiet before speech is thrown away. Once speech has begun quiet windows are kept too, so
      // pauses and the closing silence are part of what is transcribed.
      if (!speaking && !loud) continue;
      speaking = true;
      heard.insert(heard.end(), samples.begin() + static_cast<std::ptrdiff_t>(at),
                   samples.begin() + static_cast<std::ptrdiff_t>(end));
      // One loud window starts the count again; 25 full quiet windows in a row (25 * 480 = 12000)
      // end the utterance.
      silentSamples = loud ? 0 : silentSamples + (end - at);
      if (silentSamples >= kEndSilence || heard.size() >= kMaxUtterance) endUtterance();
    }
  }

  void endUtterance() {
    // The capture state is reset before any return, so the next speech starts a new utterance even
    // if this one is discarded. The clear() is there because a moved-from vector has no promised
    // content.
    std::vector<float> utterance = std::move(heard);
    heard.clear();
    speaking = false;
    silentSamples = 0;
    auto p = peer.lock();
    if (!p || !options.transcribe) return;
    utterances->fetch_add(1);
    auto transcript = options.transcribe(utterance);
    if (!transcript) return;
    const std::string requestId = "voice-" + std::to_string(nextVoiceRequest++);
    if (!transcript->accepted) {
      send({{"type", "json"}, {"asr_transcript", transcript->text}, {"asr_accepted", false}, {"request_id", requestId}});
      return;
    }
    send({{"type", "json"}, {"asr_transcript", transcript->text}, {"request_id", requestId}});
    prompts->fetch_add(1);
    // Read without advancing: answer() takes the same number with nextSection++, so this
    // announcement and the pictures share a section. The announcement is made here because
    // answer() sends one for "input_text" only.
    const std::int64_t section = nextSection;
    send({{"type", "json"}, {"section_id", section}, {"prompt", transcript->text}, {"is_alteration", false},
          {"input_type", "voice"}, {"request_id", requestId}});
    answer(*p, "input_voice", transcript->text, requestId, json::object());
  }

  // Sends the whole reply before returning: for each job a start, a halfway chunk, its images and
  // a closing 100 percent. The close and error faults return before a section number is used up.
  void answer(websocket::WebSocketPeer& p, const std::string& type, const std::string& prompt,
              const std::string& requestId, const json& properties) {
    const auto fault = faultOf(prompt);
    if (fault == "close1000" || fault == "close1008") {
      p.close(fault == "close1000" ? 1000 : 1008, "closed by the feed");
      return;
    }
    // Matches "error:" at the start only; "error:quota" is sent with the err_code "quota".
    if (fault && fault->rfind("error:", 0) == 0) {
      send({{"type", "error"}, {"err_code", fault->substr(6)}, {"err_msg", "The feed refused this prompt."},
            {"request_id", requestId}});
      return;
    }
    // One cut-off frame is sent first, and the full normal reply still follows.
    if (fault == "badjson") p.sendText("{\"type\":\"json\",");
    double aspect = 1;
    if (properties.is_object() && properties.contains("flags") && properties["flags"].is_object()) {
      const auto& flags = properties["flags"];
      if (flags.contains("aspect_ratio") && flags["aspect_ratio"].is_string()) {
        try {
          // "1.5" is used as it is and "10" becomes 4. Text that stod() cannot read throws, and
          // the picture falls back to a square.
          aspect = std::clamp(std::stod(flags["aspect_ratio"].get<std::string>()), 0.25, 4.0);
        } catch (...) {
          aspect = 1;
        }
      }
    }
    const std::int64_t section = nextSection++;
    if (type == "input_text") {
      send({{"type", "json"}, {"section_id", section}, {"prompt", prompt}, {"is_alteration", false},
            {"input_type", "text"}, {"request_id", requestId}});
    }
    for (int j = 0; j < options.jobsPerPrompt; ++j) {
      const std::string job = "job-" + std::to_string(nextJob++);
      send({{"type", "json"}, {"section_id", section}, {"job_id", job}, {"prompt", prompt},
            {"current_status", "start_stage"}, {"request_id", requestId}});
      // The connection goes after the first job's start chunk, before any picture, and no further
      // job begins.
      if (fault == "drop") {
        p.drop();
        return;
      }
      send({{"type", "json"}, {"section_id", section}, {"job_id", job}, {"percentage_complete", 50},
            {"request_id", requestId}});
      for (int i = 0; i < options.imagesPerJob; ++i) {
        // Runs on across the jobs of one prompt: with four images per job, image 2 of job 1 has
        // order 1 * 4 + 2 = 6. It also serves as the drawing index, to vary the pictures.
        const int order = j * options.imagesPerJob + i;
        if (fault == "moderated") {
          send({{"type", "json"}, {"section_id", section}, {"job_id", job}, {"order", order}, {"moderated", true},
                {"request_id", requestId}});
          // The moderated chunk takes the picture's place; the job still goes on to 100 percent.
          continue;
        }
        std::string png = LumoraFeedPeer::drawPicture(prompt, order, aspect, options.pictureSize);
        std::string blob = fault == "badbase64" ? std::string("***not base64***") : foundation::base64Encode(png);
        json chunk = {{"type", "image"},  {"section_id", section},   {"job_id", job},
                      {"grid_index", i}, {"order", order},           {"blob", std::move(blob)},
                      {"percentage_complete", 100}, {"request_id", requestId}};
        if (pictures) {
          // Job numbers restart at 0 on each connection while the store is shared, so the prompt's
          // hash is added to tell different prompts apart.
          const std::string name = job + "-" + std::to_string(i) + "-" + std::to_string(fnv1a(prompt)) + ".png";
          pictures->keep(name, {prompt, order, aspect, options.pictureSize});
          chunk["url"] = baseURL + "/lumora/pictures/" + name;
        }
        send(chunk);
      }
      send({{"type", "json"}, {"section_id", section}, {"job_id", job}, {"percentage_complete", 100},
            {"request_id", requestId}});
    }
  }
};

}  // namespace

LumoraFeedPeer::LumoraFeedPeer(SessionLookup lookup, Options options)
    : lookup_(std::move(lookup)), options_(std::move(options)), pictures_(std::make_shared<Pictures>()) {}

LumoraFeedPeer::~LumoraFeedPeer() = default;

std::string LumoraFeedPeer::drawPicture(const std::string& prompt, int index, double aspectRatio, int size) {
  // `size` is the longer side: a ratio of 2/3 at 384 gives 256 by 384, and a ratio of 4 at 256
  // gives 256 by 64. The lower bound of 1 keeps a very narrow picture from rounding to nothing.
  const int width = aspectRatio >= 1 ? size : std::max(1, static_cast<int>(std::lround(size * aspectRatio)));
  const int height = aspectRatio >= 1 ? std::max(1, static_cast<int>(std::lround(size / aspectRatio))) : size;
  // A scene drawn from the prompt's words; the index varies it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  drawScene(cr, width, height, prompt, index);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(surface, appendPng, &png);
  cairo_surface_destroy(surface);
  return png;
}

void LumoraFeedPeer::serveOn(DevWebServer& web) {
  auto pictures = pictures_;
  // The path ends in a slash, so it matches as a prefix and the rest of the request's path is the
  // picture's name. The handler shares ownership of the store and does not reach it through
  // `this`.
  web.route("/lumora/pictures/", [pictures](const DevWebServer::Request& request) {
    const std::string name = request.path.substr(std::string("/lumora/pictures/").size());
    if (auto png = pictures->find(name)) return DevWebServer::Response{200, "image/png", std::move(*png), {}};
    return DevWebServer::Response{404, "text/html", "<h1>No such picture</h1>", {}};
  });
  web.route("/lumora/public/", [](const DevWebServer::Request& request) {
    const std::string name = request.path.substr(std::string("/lumora/public/").size());
    int n = 0;
    const auto dot = name.find(".png");
    // Takes one to six digits followed by exactly ".png", so stoi() below can neither throw nor
    // overflow: "12.png" has its dot at 2, and 2 + 4 is the length 6.
    const bool number = dot != std::string::npos && dot > 0 && dot <= 6 && dot + 4 == name.size() &&
                        std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot),
                                    [](char c) { return c >= '0' && c <= '9'; });
    if (number) n = std::stoi(name.substr(0, dot));
    if (!number) return DevWebServer::Response{404, "text/html", "<h1>No such picture</h1>", {}};
    return DevWebServer::Response{
        200, "image/png", drawPicture(publicPrompt(n), n, 2.0 / 3.0, 384), {}};
  });
  DevWebServer* server = &web;
  // `this` and `server` are held as plain pointers, so both must outlive the route's use.
  web.routeWebSocket(options_.path, [this, server, pictures](const DevWebServer::Request& request) {
    DevWebServer::WebSocketAnswer answer;
    // Taking the value also clears it, so a set status refuses one handshake only, whatever
    // credentials that one carries.
    if (const int refuse = refuseNext_.exchange(0); refuse != 0) {
      answer.refusal = DevWebServer::Response{refuse, "text/plain", "refused by the feed", {{"Retry-After", "1"}}};
      return answer;
    }
    // With no lookup function set, every handshake that gets here is refused.
    if (!lookup_ || !lookup_(request.headers)) {
      answer.refusal = DevWebServer::Response{401, "text/plain", "credentials required", {}};
      return answer;
    }
    accepted_.fetch_add(1);
    // Copied at the handshake, so a connection keeps these options for its whole life.
    Options options = options_;
    std::atomic<int>* prompts = &prompts_;
    std::atomic<int>* utterances = &utterances_;
    answer.accept = [options, prompts, utterances, server, pictures](std::shared_ptr<websocket::WebSocketPeer> peer) {
      auto connection = std::make_shared<FeedConnection>();
      connection->baseURL = server->baseURL();
      connection->pictures = options.pictureURLs ? pictures : nullptr;
      connection->peer = peer;
      connection->options = options;
      connection->prompts = prompts;
      connection->utterances = utterances;
      websocket::WebSocketPeer::Handlers handlers;
      // The two lambdas share ownership of the connection, which lives as long as the handlers do.
      handlers.onText = [connection](std::string text) { connection->onText(text); };
      handlers.onBinary = [connection](std::string bytes) { connection->onBinary(bytes); };
      return handlers;
    };
    return answer;
  });
}

}  // namespace zorb::devbackend

namespace zorb::devbackend {

// The route takes at most six digits, so a negative `n` or one from 1000000 up gives an address
// that answers 404.
std::string LumoraFeedPeer::publicPictureURL(const DevWebServer& web, int n) {
  return web.baseURL() + "/lumora/public/" + std::to_string(n) + ".png";
}

std::function<std::optional<std::string>(const std::string& url)> LumoraFeedPeer::pictureLookup() const {
  // Weak, so a lookup that is still held does not keep the store alive; once the store is gone it
  // finds nothing.
  std::weak_ptr<Pictures> weak = pictures_;
  return [weak](const std::string& url) -> std::optional<std::string> {
    static const std::string kFolder = "/lumora/pictures/";
    auto pictures = weak.lock();
    const auto at = url.find(kFolder);
    if (!pictures || at == std::string::npos) return std::nullopt;
    // Whatever stands before the folder is ignored, host included, and all that follows it must
    // equal a kept name.
    return pictures->find(url.substr(at + kFolder.size()));
  };
}

}  // namespace zorb::devbackend
