#include "platform/media/video_frame_stream.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/media/ffmpeg_support.h"

namespace zorb::media {

struct VideoFrameStream::State {
  Input format;
  Codec decoder;
  Packet packet{av_packet_alloc()};
  Frame frame{av_frame_alloc()};
  SwsContext* scaler = nullptr;
  int index = -1;
  AVRational timeBase{1, 1};
  bool flushed = false;  // the end of the file was sent to the decoder
  ~State() {
    sws_freeContext(scaler);
    av_freep(&scratch[0]);
  }

  // The next decoded picture into `frame`; false after the last.
  Result<bool> decodeOne() {
    for (;;) {
      int rc = avcodec_receive_frame(decoder.get(), frame.get());
      if (rc >= 0) return true;
      if (rc == AVERROR_EOF) return false;
      if (rc != AVERROR(EAGAIN)) return avError("cannot decode the video", rc);
      if (flushed) return false;
      rc = av_read_frame(format.get(), packet.get());
      if (rc == AVERROR_EOF) {
        flushed = true;
        avcodec_send_packet(decoder.get(), nullptr);
        continue;
      }
      if (rc < 0) return avError("cannot read the video", rc);
      if (packet->stream_index == index) rc = avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
      if (rc < 0) return avError("cannot decode the video", rc);
    }
  }

  // The scaler's aligned rows, kept from frame to frame while the size and
  // order stay.
  std::uint8_t* scratch[4] = {};
  int scratchStride[4] = {};
  int scratchWidth = 0, scratchHeight = 0;
  AVPixelFormat scratchFormat = AV_PIX_FMT_NONE;

  // `frame` as BGRA (or RGBA) at most maxWidth × maxHeight, its shape kept.
  Result<DecodedFrame> convert(const Request& request) {
    const int w = frame->width, h = frame->height;
    double scale = 1;
    if (request.maxWidth > 0) scale = std::min(scale, static_cast<double>(request.maxWidth) / w);
    if (request.maxHeight > 0) scale = std::min(scale, static_cast<double>(request.maxHeight) / h);
    DecodedFrame out;
    out.width = std::max(1, static_cast<int>(std::lround(w * scale)));
    out.height = std::max(1, static_cast<int>(std::lround(h * scale)));
    out.time = frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : frame->best_effort_timestamp * av_q2d(timeBase);
    const AVPixelFormat order = request.rgba ? AV_PIX_FMT_RGBA : AV_PIX_FMT_BGRA;
    scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), out.width, out.height,
                                  order, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return Error("media", "cannot convert the video's pictures");
    // swscale's vector code writes whole blocks and may run past the end of
    // a tightly packed row: it scales into aligned rows, then packs them.
    if (!scratch[0] || scratchWidth != out.width || scratchHeight != out.height || scratchFormat != order) {
      av_freep(&scratch[0]);
      const int rc = av_image_alloc(scratch, scratchStride, out.width, out.height, order, 64);
      if (rc < 0) return avError("cannot hold a picture", rc);
      scratchWidth = out.width;
      scratchHeight = out.height;
      scratchFormat = order;
    }
    sws_scale(scaler, frame->data, frame->linesize, 0, h, scratch, scratchStride);
    out.bgra.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    av_image_copy_to_buffer(out.bgra.data(), static_cast<int>(out.bgra.size()), scratch, scratchStride, order,
                            out.width, out.height, 1);
    return out;
  }
};

VideoFrameStream::VideoFrameStream() : state_(std::make_unique<State>()) {}
VideoFrameStream::~VideoFrameStream() = default;

Result<std::unique_ptr<VideoFrameStream>> VideoFrameStream::open(const std::filesystem::path& file) {
  std::unique_ptr<VideoFrameStream> stream(new VideoFrameStream());
  State& s = *stream->state_;
  AVFormatContext* raw = nullptr;
  int rc = avformat_open_input(&raw, file.c_str(), nullptr, nullptr);
  if (rc < 0) return avError("cannot open " + file.filename().string(), rc);
  s.format.reset(raw);
  // Only the pictures are decoded: the other tracks the header names (a
  // clip's sound) are neither probed nor read, so no decoder or parser of
  // theirs stays with the stream (some 190 kB for a clip's AAC track).
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVMediaType type = raw->streams[i]->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_UNKNOWN) raw->streams[i]->discard = AVDISCARD_ALL;
  }
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) return avError("cannot read the streams", rc);
  s.index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (s.index < 0) return Error("media", file.filename().string() + " has no video track");
  AVStream* video = raw->streams[s.index];
  s.timeBase = video->time_base;
  const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
  if (!codec) return Error("media", "no decoder for the video of " + file.filename().string());
  s.decoder.reset(avcodec_alloc_context3(codec));
  rc = avcodec_parameters_to_context(s.decoder.get(), video->codecpar);
  if (rc >= 0) rc = avcodec_open2(s.decoder.get(), codec, nullptr);
  if (rc < 0) return avError("cannot open the video decoder", rc);

  MediaInfo& info = stream->info_;
  info.container = raw->iformat->name;
  if (raw->duration != AV_NOPTS_VALUE) info.durationSeconds = raw->duration / double(AV_TIME_BASE);
  info.hasVideo = true;
  info.width = video->codecpar->width;
  info.height = video->codecpar->height;
  info.frameRate = av_q2d(video->avg_frame_rate);
  info.videoCodec = avcodec_get_name(video->codecpar->codec_id);
  const int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (audio >= 0) {
    const AVStream* a = raw->streams[audio];
    info.hasAudio = true;
    info.audioSampleRate = a->codecpar->sample_rate;
    info.audioCodec = avcodec_get_name(a->codecpar->codec_id);
    if (a->duration != AV_NOPTS_VALUE) info.audioDurationSeconds = a->duration * av_q2d(a->time_base);
  }
  if (info.width <= 0 || info.height <= 0) return Error("media", file.filename().string() + " has no picture size");
  return stream;
}

Result<std::optional<DecodedFrame>> VideoFrameStream::next(const Request& request) {
  State& s = *state_;
  for (;;) {
    auto decoded = s.decodeOne();
    if (!decoded) return decoded.error();
    if (!*decoded) return std::optional<DecodedFrame>();
    const double time =
        s.frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : s.frame->best_effort_timestamp * av_q2d(s.timeBase);
    // Decoded but too early: not converted.
    if (time + 1e-6 < request.notBefore) {
      av_frame_unref(s.frame.get());
      continue;
    }
    auto converted = s.convert(request);
    av_frame_unref(s.frame.get());
    if (!converted) return converted.error();
    return std::optional<DecodedFrame>(std::move(*converted));
  }
}

Result<void> VideoFrameStream::rewind() {
  State& s = *state_;
  const int rc = av_seek_frame(s.format.get(), s.index, 0, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) return avError("cannot go back to the video's start", rc);
  avcodec_flush_buffers(s.decoder.get());
  s.flushed = false;
  return {};
}

}  // namespace zorb::media
