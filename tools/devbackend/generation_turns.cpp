/*
 * Answers video, extra audio and picture edit requests with a ready list of response chunks, and
 * serves the media those chunks point to. The request's tool switches give the kind; the chunk
 * builder then draws or synthesises the media, stores the bytes by name and puts matching URLs in
 * the chunks. The finished list is kept under the model response's id so that it can be replayed.
 * Media, turns, request counts and the picture hook share one mutex, which is held for short steps
 * and not while media is rendered.
 */
#include "tools/devbackend/generation_turns.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/media/mp4_writer.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/speech_engines.h"

namespace zorb::devbackend {

namespace {

namespace fs = std::filesystem;
using Chunk = zorb_api::AddResponseResponse;

constexpr const char* kRoute = "/lumora/generated/";
constexpr int kVideoSide = 128;
constexpr int kFrameRate = 12;
constexpr int kFrameCount = 24;
constexpr int kAudioRate = 24000;
// The steps sent before a video's last chunk, which carries 100 itself unless the video is
// moderated.
constexpr int kProgress[] = {10, 40, 70};

// The pointer leads into the struct's own map, so it is good only while the request lives
// unchanged.
const google::protobuf::Value* field(const google::protobuf::Struct& s, const std::string& name) {
  auto it = s.fields().find(name);
  return it == s.fields().end() ? nullptr : &it->second;
}

// The metadata's "modelConfigOverride.modelMap", if present.
const google::protobuf::Struct* modelMap(const zorb_api::AddResponseRequest& request) {
  // Each level is checked before the next is read, so absent metadata or a value of another type
  // gives null, not an error.
  if (!request.has_metadata()) return nullptr;
  const auto* override_ = field(request.metadata(), "modelConfigOverride");
  if (!override_ || !override_->has_struct_value()) return nullptr;
  const auto* map = field(override_->struct_value(), "modelMap");
  if (!map || !map->has_struct_value()) return nullptr;
  return &map->struct_value();
}

// An empty string still counts as present; a missing config or a value that is not text gives
// none.
std::optional<std::string> speechText(const zorb_api::AddResponseRequest& request) {
  const auto* map = modelMap(request);
  if (!map) return std::nullopt;
  const auto* config = field(*map, "videoGenModelConfig");
  if (!config || !config->has_struct_value()) return std::nullopt;
  const auto* text = field(config->struct_value(), "speechText");
  if (!text || !text->has_string_value()) return std::nullopt;
  return text->string_value();
}

// The process id keeps two running backends apart, and the atomic counter keeps apart calls made
// at once within one of them.
std::string uniqueTempName(const std::string& suffix) {
  static std::atomic<int> counter{0};
  return (fs::temp_directory_path() /
          ("devbackend-gen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + suffix))
      .string();
}

// A file that cannot be opened gives an empty string, and a failed removal is ignored through the
// error code instead of throwing.
std::string readAndRemove(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code ec;
  fs::remove(path, ec);
  return bytes;
}

// Mono samples as a 16-bit FLAC file; empty when libsndfile cannot write it.
std::string flacBytes(const std::vector<float>& samples, int rate) {
  const std::string path = uniqueTempName(".flac");
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return {};
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return readAndRemove(path);
}

std::vector<float> tone(double frequency, double seconds) {
  // 1.5 seconds gives 36000 samples. The 0.3 amplitude below stays well inside the range of -1 to
  // 1.
  std::vector<float> out(static_cast<std::size_t>(seconds * kAudioRate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / kAudioRate));
  }
  return out;
}

// The picture the turn names, as pixels: the upload or the feed's picture
// when it decodes, else one drawn from the reference.
ui::PixelBuffer sourcePicture(const std::optional<std::string>& upload, const std::string& reference) {
  // Bytes that do not decode, or decode to nothing, fall through to the drawn picture, so a bad
  // upload still gives a video.
  if (upload) {
    auto decoded = ui::decodePixels(std::span(reinterpret_cast<const std::uint8_t*>(upload->data()), upload->size()));
    if (decoded && !decoded->isEmpty()) return std::move(*decoded);
  }
  const std::string png = LumoraFeedPeer::drawPicture(reference, 0, 1, kVideoSide);
  auto drawn = ui::decodePixels(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  // The last resort is a plain buffer of the video's size, which gives the scaling in videoBytes
  // pixels to read.
  return drawn ? std::move(*drawn) : ui::PixelBuffer(kVideoSide, kVideoSide);
}

// Two seconds of the picture, scaled to the video's square, brightening;
// with a sound track of its own (a low hum) when asked.
std::string videoBytes(const ui::PixelBuffer& picture, bool withSound) {
  const std::string path = uniqueTempName(".mp4");
  auto writer = media::Mp4Writer::create({.path = path,
                                          .width = kVideoSide,
                                          .height = kVideoSide,
                                          .frameRate = kFrameRate,
                                          .audioSampleRate = withSound ? 44100 : 0});
  if (!writer) return {};
  if (withSound) {
    // 44100 * 24 / 12 is 88200 samples, exactly the two seconds the frames last. The
    // multiplication comes first so the integer division loses nothing.
    std::vector<float> hum(static_cast<std::size_t>(44100) * kFrameCount / kFrameRate);
    for (std::size_t i = 0; i < hum.size(); ++i) {
      hum[i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 220 * static_cast<double>(i) / 44100));
    }
    if (!(*writer)->writeAudio(hum)) {
      (*writer)->cancel();
      return {};
    }
  }
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kVideoSide) * kVideoSide * 4);
  for (int frame = 0; frame < kFrameCount; ++frame) {
    // Runs from 0.6 at frame 0 to 1.0 at frame 23; as it does not pass 1, the scaled channels
    // still fit a byte.
    const double gain = 0.6 + 0.4 * frame / (kFrameCount - 1);
    for (int y = 0; y < kVideoSide; ++y) {
      for (int x = 0; x < kVideoSide; ++x) {
        // Takes the nearest source pixel: in a picture 256 wide, x = 127 reads column 254. The
        // result stays below the width, and a picture that is not square is stretched.
        const auto p = picture.at(x * picture.width / kVideoSide, y * picture.height / kVideoSide);
        std::uint8_t* out = &bgra[(static_cast<std::size_t>(y) * kVideoSide + x) * 4];
        // The first and third channels change places, because the writer's buffer has blue first.
        out[0] = static_cast<std::uint8_t>(p[2] * gain);
        out[1] = static_cast<std::uint8_t>(p[1] * gain);
        out[2] = static_cast<std::uint8_t>(p[0] * gain);
        out[3] = 255;
      }
    }
    if (!(*writer)->writeFrame(bgra.data(), kVideoSide * 4, frame)) {
      (*writer)->cancel();
      return {};
    }
  }
  // The file is read only after finish succeeds, as an MP4 is not complete before that.
  if (!(*writer)->finish()) return {};
  return readAndRemove(path);
}

// The number after `marker` in `text` ("[video:tracks=3]"), if any.
std::optional<int> markerNumber(const std::string& text, const std::string& marker) {
  // "[video:tracks=3]" gives 3. A marker with no digit after it gives 0, which differs from none;
  // the caller's clamp turns it into 1.
  const auto at = text.find(marker);
  if (at == std::string::npos) return std::nullopt;
  int n = 0;
  for (std::size_t i = at + marker.size(); i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

// The reference points into the vector and is invalid once another chunk is added, so a chunk must
// be filled before the next call.
Chunk& add(std::vector<Chunk>& out, const Turn& turn) {
  out.emplace_back();
  out.back().set_response_id(turn.modelResponseId);
  return out.back();
}

}  // namespace

std::optional<GenerationTurns::Kind> GenerationTurns::kindOf(const zorb_api::AddResponseRequest& request) {
  if (!request.has_tool_overrides()) return std::nullopt;
  const auto& tools = request.tool_overrides();
  // The order decides when several tools are on: video, then audio, then image. Image generation
  // counts only if the model map names an edit model; otherwise the request is none of these
  // kinds.
  if (tools.video_gen()) return Kind::video;
  if (tools.audio_gen()) return Kind::audio;
  if (tools.image_gen()) {
    const auto* map = modelMap(request);
    if (map && field(*map, "imageEditModel")) return Kind::imageEdit;
  }
  return std::nullopt;
}

std::optional<std::string> GenerationTurns::videoSourceOf(const zorb_api::AddResponseRequest& request) {
  const auto* map = modelMap(request);
  const auto* source = map ? field(*map, "videoGenSource") : nullptr;
  if (!source || !source->has_string_value()) return std::nullopt;
  return source->string_value();
}

std::string GenerationTurns::videoPictureOf(const zorb_api::AddResponseRequest& request) {
  const std::string& text = request.message();
  // "cat.png make it run" gives "cat.png", and a text without a space is taken whole. An empty
  // text or a leading space gives nothing, and then the first attachment's id is used.
  std::string first = text.substr(0, text.find(' '));
  if (first.empty() && request.file_attachments_size() > 0) first = request.file_attachments(0);
  return first;
}

void GenerationTurns::setPictureLookup(std::function<std::optional<std::string>(const std::string& url)> lookup) {
  std::lock_guard lock(mutex_);
  pictureLookup_ = std::move(lookup);
}

// Takes the lock itself, so chunks calls it outside its own locked blocks. A name already in use
// gets the new bytes.
void GenerationTurns::put(const std::string& name, std::string bytes, std::string contentType) {
  std::lock_guard lock(mutex_);
  media_[name] = Media{std::move(bytes), std::move(contentType)};
}

// The order is fixed: the user's response, the generation chunks for the kind, then the model's
// response. Media is stored before the list is returned, so a URL can be fetched as soon as a
// client sees it.
std::vector<Chunk> GenerationTurns::chunks(Kind kind, const Turn& turn, const zorb_api::AddResponseRequest& request,
                                           const FileBytes& files) {
  std::vector<Chunk> out;
  out.emplace_back();
  out.back().set_response_id(turn.userResponseId);
  *out.back().mutable_user_response() = userResponseOf(turn);
  const std::string base = turn.mediaBaseURL + kRoute;
  // Only the first attachment is looked up, and an unset callback counts as no upload.
  const std::optional<std::string> upload =
      request.file_attachments_size() > 0 && files ? files(request.file_attachments(0)) : std::nullopt;

  if (kind == Kind::video) {
    // "<image URL> <prompt> --mode=<mode>": the reference is the URL, or the
    // uploaded file's id.
    const std::string& text = request.message();
    // Markers come in the text or planned for the turn (markNextTurn).
    const std::string cue = turn.cue();
    const std::string reference = videoPictureOf(request);
    std::string mode = "normal";
    // The last "--mode=" wins and everything after its 7 characters is the mode: "cat.png run
    // --mode=fun" gives "fun".
    if (auto at = text.rfind("--mode="); at != std::string::npos) mode = text.substr(at + 7);
    std::string videoID;
    {
      std::lock_guard lock(mutex_);
      // The counter makes the id differ even if a response id comes back. The lock ends with this
      // block because put needs it later.
      videoID = "video-" + std::to_string(++videos_) + "-" + turn.modelResponseId;
    }
    for (int progress : kProgress) {
      auto* video = add(out, turn).mutable_streaming_video_generation_response();
      video->set_video_id(videoID);
      video->set_progress(progress);
      video->set_image_reference(reference);
    }
    auto* video = add(out, turn).mutable_streaming_video_generation_response();
    video->set_video_id(videoID);
    video->set_image_reference(reference);
    video->set_mode(mode);
    video->set_model_name("lumora-video");
    // A moderated video stays without a URL, sound, prompt or 100 progress, and nothing is
    // rendered for it.
    if (cue.find("[video:moderated]") != std::string::npos) {
      video->set_moderated(true);
    } else {
      std::optional<std::string> source = upload;
      if (!source) {
        std::function<std::optional<std::string>(const std::string&)> lookup;
        {
          std::lock_guard lock(mutex_);
          // The hook is copied under the lock and called after it is released, so a slow lookup
          // does not block media requests.
          lookup = pictureLookup_;
        }
        if (lookup) source = lookup(reference);
      }
      const bool withSound = cue.find("[video:sound]") != std::string::npos;
      put(videoID + "/generated_video.mp4", videoBytes(sourcePicture(source, reference), withSound), "video/mp4");
      video->set_progress(100);
      video->set_video_url(base + videoID + "/generated_video.mp4");
      // One tone, or as many as "[video:tracks=N]" asks (at most four), each
      // a fifth higher and half a second longer than the one before; the
      // longer ones outlast the video.
      const int tracks = std::clamp(markerNumber(cue, "[video:tracks=").value_or(1), 1, 4);
      for (int i = 0; i < tracks; ++i) {
        // Further tones are "audio-1-2.flac", "audio-1-3.flac" and so on, which leaves
        // "audio-2.flac" to the speech track.
        const std::string name = i == 0 ? "/audio-1.flac" : "/audio-1-" + std::to_string(i + 1) + ".flac";
        // The four possible tones are 440, 660, 990 and 1485 Hz, lasting 1.5, 2, 2.5 and 3
        // seconds.
        put(videoID + name, flacBytes(tone(440 * std::pow(1.5, i), 1.5 + 0.5 * i), kAudioRate), "audio/flac");
        video->add_audio_urls(base + videoID + name);
      }
      if (auto speech = speechText(request)) {
        auto spoken = synthesizeSpeech(*speech, kAudioRate);
        // When synthesis gives no samples, both the track and its transcript are left out, so a
        // transcript never stands without its sound.
        if (spoken && !spoken->samples.empty()) {
          put(videoID + "/audio-2.flac", flacBytes(spoken->samples, kAudioRate), "audio/flac");
          video->add_audio_urls(base + videoID + "/audio-2.flac");
          video->add_audio_transcripts(*speech);
        }
      }
      video->set_video_prompt(text);
    }
  } else if (kind == Kind::audio) {
    const std::string videoID = request.file_attachments_size() > 0 ? request.file_attachments(0) : "";
    std::string name;
    {
      std::lock_guard lock(mutex_);
      // Shares the video counter, so asking again for the same video adds a file and does not
      // replace an earlier one.
      name = videoID + "/audio-extra-" + std::to_string(++videos_) + ".flac";
    }
    put(name, flacBytes(tone(660, 1.0), kAudioRate), "audio/flac");
    auto* audio = add(out, turn).mutable_streaming_audio_generation_response();
    audio->set_video_id(videoID);
    audio->add_audio_urls(base + name);
  } else {
    add(out, turn).mutable_image_attachment_info()->set_image_attachment_count(1);
    const std::string name = "edit-" + turn.modelResponseId + ".png";
    const std::string imageID = "img-" + turn.modelResponseId + "-0";
    // The attached picture's name and the instruction decide the drawing.
    const std::string seed = request.message() + (upload ? " +upload" : "");
    put(name, LumoraFeedPeer::drawPicture(seed, 0, 1, kVideoSide), "image/png");
    // One sequence runs over both pictures: the first takes 0 and 1, a moderated second one 2, 3
    // and 4.
    int seq = 0;
    for (int progress : {50, 100}) {
      auto* image = add(out, turn).mutable_streaming_image_generation_response();
      image->set_image_id(imageID);
      image->set_image_index(0);
      image->set_seq(seq++);
      image->set_progress(progress);
      image->set_image_url(base + name);
    }
    // "[edit:moderated]": a second picture streams from low progress and
    // ends moderated, without an address.
    if (turn.cue().find("[edit:moderated]") != std::string::npos) {
      for (int progress : {10, 60, 100}) {
        auto* image = add(out, turn).mutable_streaming_image_generation_response();
        image->set_image_id("img-" + turn.modelResponseId + "-1");
        image->set_image_index(1);
        image->set_seq(seq++);
        image->set_progress(progress);
        if (progress == 100) image->set_moderated(true);
      }
    }
  }
  // The answer's text tells the outcome, as the service's does.
  auto* answer = add(out, turn).mutable_model_response();
  *answer = modelResponseOf(turn, false);
  switch (kind) {
    case Kind::video:
      answer->set_message(turn.cue().find("[video:moderated]") != std::string::npos
                              ? "The video was moderated."
                              : "I generated a video from your picture.");
      break;
    case Kind::audio:
      answer->set_message("I generated more audio for your video.");
      break;
    case Kind::imageEdit:
      answer->set_message("Here is the edited picture.");
      break;
  }
  std::lock_guard lock(mutex_);
  // Stored only once complete, so replay finds the whole turn or none of it.
  turns_[turn.modelResponseId] = out;
  return out;
}

std::optional<std::vector<Chunk>> GenerationTurns::replay(const std::string& responseId) const {
  std::lock_guard lock(mutex_);
  auto it = turns_.find(responseId);
  if (it == turns_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> GenerationTurns::media(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = media_.find(name);
  if (it == media_.end()) return std::nullopt;
  // Media that failed to render comes back here as an empty string, whereas the web route answers
  // 404 for it.
  return it->second.bytes;
}

int GenerationTurns::requestCount(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(name);
  return it == requests_.end() ? 0 : it->second;
}

void GenerationTurns::serveOn(DevWebServer& web) {
  // The handler keeps a pointer to this object, which must therefore outlive the server's use of
  // the route.
  web.route(kRoute, [this](const DevWebServer::Request& request) -> DevWebServer::Response {
    const std::string name = request.path.substr(std::string(kRoute).size());
    std::lock_guard lock(mutex_);
    // Counted before the lookup, so requests that end in 404 count too; reads through media do
    // not.
    ++requests_[name];
    auto it = media_.find(name);
    if (it == media_.end() || it->second.bytes.empty()) return {404, "text/plain", "not found"};
    return {200, it->second.contentType, it->second.bytes};
  });
}

}  // namespace zorb::devbackend
