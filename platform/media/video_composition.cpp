#include "platform/media/video_composition.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>

#include "platform/media/media_reader.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/video_audio_mixer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/media/ffmpeg_support.h"

namespace zorb::media {

namespace {

constexpr int kSampleRate = VideoAudioMixer::kOutputSampleRate;
// A composition longer than this is refused rather than held as sound.
constexpr double kMaxSeconds = 600;

struct Clip {
  std::filesystem::path path;
  MediaInfo info;
  double seconds = 0;
};

// Decodes the pictures of `clip` one at a time, fitted and centred into a
// width × height BGRA canvas, and hands each with its time in the clip.
template <class Use>
Result<void> eachFittedFrame(const Clip& clip, int width, int height, Use use) {
  AVFormatContext* format = nullptr;
  int rc = avformat_open_input(&format, clip.path.c_str(), nullptr, nullptr);
  if (rc < 0) return avError("cannot open " + clip.path.filename().string(), rc);
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(format, [](AVFormatContext* f) {
    avformat_close_input(&f);
  });
  if ((rc = avformat_find_stream_info(format, nullptr)) < 0) return avError("cannot read the streams", rc);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return Error("media", "no picture track in " + clip.path.filename().string());
  AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return Error("media", "no decoder for the pictures");
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(avcodec_alloc_context3(codec),
                                                                      [](AVCodecContext* c) { avcodec_free_context(&c); });
  rc = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  if (rc >= 0) rc = avcodec_open2(decoder.get(), codec, nullptr);
  if (rc < 0) return avError("cannot open the picture decoder", rc);

  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width) * height * 4);
  SwsContext* scaler = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  Result<void> result;
  auto drain = [&]() -> Result<void> {
    for (;;) {
      rc = avcodec_receive_frame(decoder.get(), frame);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
      if (rc < 0) return avError("cannot decode the pictures", rc);
      // The uniform scale that fits the frame, and the offset that centres it.
      const double k = std::min(double(width) / frame->width, double(height) / frame->height);
      const int w = std::max(1, std::min(width, static_cast<int>(std::lround(frame->width * k))));
      const int h = std::max(1, std::min(height, static_cast<int>(std::lround(frame->height * k))));
      const int x = (width - w) / 2;
      const int y = (height - h) / 2;
      scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w,
                                    h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (!scaler) return Error("media", "cannot scale the pictures");
      std::fill(canvas.begin(), canvas.end(), 0);
      for (std::size_t i = 3; i < canvas.size(); i += 4) canvas[i] = 255;
      std::uint8_t* dst[1] = {canvas.data() + (static_cast<std::size_t>(y) * width + x) * 4};
      int dstStride[1] = {width * 4};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
      const std::int64_t pts = frame->best_effort_timestamp;
      const double time = pts == AV_NOPTS_VALUE ? 0 : static_cast<double>(pts) * av_q2d(stream->time_base);
      av_frame_unref(frame);
      if (auto used = use(canvas, time); !used) return used.error();
    }
  };
  while (result && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      if ((rc = avcodec_send_packet(decoder.get(), packet)) < 0) result = avError("cannot decode the pictures", rc);
      if (result) result = drain();
    }
    av_packet_unref(packet);
  }
  if (result) {
    avcodec_send_packet(decoder.get(), nullptr);
    result = drain();
  }
  if (scaler) sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  return result;
}

}  // namespace

Result<void> VideoComposition::concatenate(const std::vector<std::filesystem::path>& paths,
                                           const std::filesystem::path& output) {
  if (paths.empty()) return Error("media", "nothing to put together");
  std::vector<Clip> clips;
  double total = 0;
  for (const auto& path : paths) {
    auto reader = MediaReader::open(path);
    if (!reader) return reader.error();
    Clip clip{.path = path, .info = (*reader)->info()};
    if (!clip.info.hasVideo || clip.info.width <= 0 || clip.info.height <= 0) {
      return Error("media", "no picture track in " + path.filename().string());
    }
    clip.seconds = clip.info.durationSeconds;
    if (clip.seconds <= 0 || !std::isfinite(clip.seconds)) return Error("media", "no duration in " + path.filename().string());
    total += clip.seconds;
    clips.push_back(std::move(clip));
  }
  if (total > kMaxSeconds) return Error("media", "the composition is too long");
  const int width = clips.front().info.width;
  const int height = clips.front().info.height;
  const int fps = std::clamp(static_cast<int>(std::lround(clips.front().info.frameRate)), 1, 120);

  // The sound: each clip's at its start.
  std::vector<float> sound(static_cast<std::size_t>(total * kSampleRate), 0.0f);
  bool anySound = false;
  double start = 0;
  for (const auto& clip : clips) {
    if (clip.info.hasAudio) {
      auto samples = VideoAudioMixer::decodeMono(clip.path, kSampleRate);
      if (!samples) return samples.error();
      const auto at = static_cast<std::size_t>(start * kSampleRate);
      const auto room = static_cast<std::size_t>(clip.seconds * kSampleRate);
      const std::size_t count = std::min({samples->size(), room, sound.size() - std::min(at, sound.size())});
      std::copy_n(samples->begin(), count, sound.begin() + static_cast<std::ptrdiff_t>(at));
      anySound = anySound || count > 0;
    }
    start += clip.seconds;
  }

  auto writer = Mp4Writer::create(
      {.path = output, .width = width, .height = height, .frameRate = fps, .audioSampleRate = anySound ? kSampleRate : 0});
  if (!writer) return writer.error();
  auto abandon = [&](Error error) -> Result<void> {
    (*writer)->cancel();
    std::error_code ec;
    std::filesystem::remove(output, ec);
    return error;
  };
  if (anySound) {
    if (auto wrote = (*writer)->writeAudio(sound); !wrote) return abandon(wrote.error());
  }
  std::int64_t last = -1;
  start = 0;
  for (const auto& clip : clips) {
    const std::int64_t first = last + 1;
    const std::int64_t end = static_cast<std::int64_t>(std::lround((start + clip.seconds) * fps));
    auto each = eachFittedFrame(clip, width, height, [&](const std::vector<std::uint8_t>& canvas, double time) -> Result<void> {
      std::int64_t index = std::max(first, static_cast<std::int64_t>(std::lround((start + time) * fps)));
      if (index <= last || index >= std::max(end, first + 1)) return {};
      last = index;
      return (*writer)->writeFrame(canvas.data(), width * 4, index);
    });
    if (!each) return abandon(each.error());
    start += clip.seconds;
  }
  if (auto finished = (*writer)->finish(); !finished) return abandon(finished.error());
  return {};
}

}  // namespace zorb::media
