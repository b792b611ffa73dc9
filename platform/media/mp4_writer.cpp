#include "platform/media/mp4_writer.h"

#include <algorithm>
#include <mutex>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/media/ffmpeg_support.h"

namespace zorb::media {

namespace {

// Frames of at most this many pixels encode on one thread.
constexpr int kSingleThreadPixels = 256 * 256;

}  // namespace

struct Mp4Writer::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVStream* videoStream = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  bool headerWritten = false;
  bool audioWritten = false;
  bool closed = false;
  std::int64_t lastIndex = -1;

  ~State() {
    if (scaler) sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends `input` (null: flush) to `codec` and writes what comes out.
  Result<void> encode(AVCodecContext* codec, AVStream* stream, AVFrame* input) {
    int rc = avcodec_send_frame(codec, input);
    if (rc < 0) return avError("cannot encode", rc);
    for (;;) {
      rc = avcodec_receive_packet(codec, packet);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
      if (rc < 0) return avError("cannot encode", rc);
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) return avError("cannot write", rc);
    }
  }
};

Mp4Writer::Mp4Writer(Options options) : options_(std::move(options)), state_(std::make_unique<State>()) {}

Mp4Writer::~Mp4Writer() {
  if (state_ && !state_->closed) cancel();
}

Result<std::unique_ptr<Mp4Writer>> Mp4Writer::create(const Options& options) {
  if (options.width <= 0 || options.height <= 0 || options.frameRate <= 0) {
    return Error("media", "invalid video size or frame rate");
  }
  // The encoders' settings and statistics (FFmpeg's information level) are
  // no message for the person running the program: only FFmpeg's warnings
  // and errors reach standard error.
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);
  });
  std::unique_ptr<Mp4Writer> writer(new Mp4Writer(options));
  State& s = *writer->state_;
  const std::string path = options.path.string();
  int rc = avformat_alloc_output_context2(&s.format, nullptr, "mp4", path.c_str());
  if (rc < 0 || !s.format) return avError("cannot create an MPEG-4 writer", rc);

  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!h264) return Error("media", "no H.264 encoder");
  s.videoStream = avformat_new_stream(s.format, nullptr);
  s.video = avcodec_alloc_context3(h264);
  if (!s.videoStream || !s.video) return Error("media", "out of memory");
  const bool odd = options.width % 2 != 0 || options.height % 2 != 0;
  s.video->width = options.width;
  s.video->height = options.height;
  s.video->pix_fmt = odd ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
  s.video->time_base = AVRational{1, options.frameRate};
  s.video->framerate = AVRational{options.frameRate, 1};
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(s.video->priv_data, "preset", "veryfast", 0);
  // x264 picks one and a half threads per core by itself, and each thread
  // holds frames of its own, all taken at open: 550 MB for a 1080×1920
  // clip on a 15-core machine, 7 MB for a 128-pixel square. Four threads
  // still encode a clip faster than it plays (111 MB at 1080×1920); a video
  // of a few macroblock rows gains nothing from threads (3 MB on one).
  const bool small = options.width * options.height <= kSingleThreadPixels;
  s.video->thread_count = small ? 1 : 4;
  // A clip of a few macroblock rows (a generated 128-pixel square) is
  // encoded without frames held back: x264's lookahead and B-frames keep
  // some twenty frames of planes, lower-resolution copies and motion
  // vectors each (6.2 MB for a 128-pixel square, 3.8 MB without), to save
  // a few hundred bytes on a clip of tens of kilobytes. The macroblock tree
  // needs the lookahead, so it is off too.
  if (small) av_opt_set(s.video->priv_data, "x264-params", "rc-lookahead=0:bframes=0:mbtree=0", 0);
  if ((rc = avcodec_open2(s.video, h264, nullptr)) < 0) return avError("cannot open the H.264 encoder", rc);
  avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
  s.videoStream->time_base = s.video->time_base;
  s.videoStream->avg_frame_rate = s.video->framerate;

  if (options.audioSampleRate > 0) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return Error("media", "no AAC encoder");
    s.audioStream = avformat_new_stream(s.format, nullptr);
    s.audio = avcodec_alloc_context3(aac);
    if (!s.audioStream || !s.audio) return Error("media", "out of memory");
    s.audio->sample_rate = options.audioSampleRate;
    s.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&s.audio->ch_layout, 1);
    s.audio->bit_rate = 96000;
    s.audio->time_base = AVRational{1, options.audioSampleRate};
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(s.audio, aac, nullptr)) < 0) return avError("cannot open the AAC encoder", rc);
    avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
    s.audioStream->time_base = s.audio->time_base;
  }

  if ((rc = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
    return avError("cannot open " + path + " for writing", rc);
  }
  if ((rc = avformat_write_header(s.format, nullptr)) < 0) return avError("cannot write the header", rc);
  s.headerWritten = true;
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  s.scaler = sws_getContext(options.width, options.height, AV_PIX_FMT_BGRA, options.width, options.height,
                            s.video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.frame || !s.packet || !s.scaler) return Error("media", "out of memory");
  return writer;
}

Result<void> Mp4Writer::writeAudio(std::span<const float> samples) {
  State& s = *state_;
  if (!s.audioStream || s.audioWritten || s.closed) return Error("media", "no audio track to write");
  s.audioWritten = true;
  const int frameSize = s.audio->frame_size > 0 ? s.audio->frame_size : 1024;
  AVFrame* f = av_frame_alloc();
  if (!f) return Error("media", "out of memory");
  Result<void> result;
  for (std::size_t offset = 0; offset < samples.size() && result; offset += frameSize) {
    const int n = static_cast<int>(std::min<std::size_t>(frameSize, samples.size() - offset));
    av_frame_unref(f);
    // The last frame may be short (the encoder takes it), so the track
    // lasts exactly as long as the samples.
    f->nb_samples = (s.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) ? n : frameSize;
    f->format = AV_SAMPLE_FMT_FLTP;
    f->sample_rate = s.audio->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &s.audio->ch_layout);
    if (int rc = av_frame_get_buffer(f, 0); rc < 0) {
      result = avError("cannot allocate audio", rc);
      break;
    }
    auto* out = reinterpret_cast<float*>(f->data[0]);
    std::copy_n(samples.data() + offset, n, out);
    std::fill(out + n, out + f->nb_samples, 0.0f);
    f->pts = static_cast<std::int64_t>(offset);
    result = s.encode(s.audio, s.audioStream, f);
  }
  av_frame_free(&f);
  if (result) result = s.encode(s.audio, s.audioStream, nullptr);
  // The track is whole and flushed: the encoder's tables (some 1.5 MB) go
  // now rather than through the video's frames.
  avcodec_free_context(&s.audio);
  return result;
}

Result<void> Mp4Writer::writeFrame(const std::uint8_t* bgra, int bytesPerRow, std::int64_t index) {
  State& s = *state_;
  if (s.closed) return Error("media", "the file is closed");
  if (!bgra || index <= s.lastIndex) return Error("media", "frame out of order");
  av_frame_unref(s.frame);
  s.frame->format = s.video->pix_fmt;
  s.frame->width = options_.width;
  s.frame->height = options_.height;
  if (int rc = av_frame_get_buffer(s.frame, 0); rc < 0) return avError("cannot allocate a frame", rc);
  const std::uint8_t* src[1] = {bgra};
  const int srcStride[1] = {bytesPerRow};
  sws_scale(s.scaler, src, srcStride, 0, options_.height, s.frame->data, s.frame->linesize);
  s.frame->pts = index;
  s.lastIndex = index;
  return s.encode(s.video, s.videoStream, s.frame);
}

Result<void> Mp4Writer::finish() {
  State& s = *state_;
  if (s.closed) return Error("media", "the file is closed");
  auto flushed = s.encode(s.video, s.videoStream, nullptr);
  if (!flushed) {
    cancel();
    return flushed;
  }
  int rc = av_write_trailer(s.format);
  s.closed = true;
  avio_closep(&s.format->pb);
  if (rc < 0) {
    std::error_code ignored;
    std::filesystem::remove(options_.path, ignored);
    return avError("cannot finish the file", rc);
  }
  return {};
}

void Mp4Writer::cancel() {
  State& s = *state_;
  if (s.closed) return;
  s.closed = true;
  if (s.format && s.format->pb) avio_closep(&s.format->pb);
  std::error_code ignored;
  std::filesystem::remove(options_.path, ignored);
}

}  // namespace zorb::media
