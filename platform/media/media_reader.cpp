#include "platform/media/media_reader.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/media/ffmpeg_support.h"

namespace zorb::media {

struct MediaReader::State {
  AVFormatContext* format = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  ~State() {
    if (format) avformat_close_input(&format);
  }

  // Decodes every packet of `streamIndex`, handing each frame to `use`.
  template <class Use>
  Result<void> decode(int streamIndex, Use use) {
    AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return Error("media", "no decoder for the stream");
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    Result<void> result;
    auto drain = [&]() -> Result<void> {
      for (;;) {
        int rc = avcodec_receive_frame(ctx, frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
        if (rc < 0) return avError("cannot decode", rc);
        use(frame, stream->time_base);
      }
    };
    int rc = avcodec_parameters_to_context(ctx, stream->codecpar);
    if (rc >= 0) rc = avcodec_open2(ctx, codec, nullptr);
    if (rc < 0) {
      result = avError("cannot open the decoder", rc);
    } else {
      av_seek_frame(format, streamIndex, 0, AVSEEK_FLAG_BACKWARD);
      while (result && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == streamIndex) {
          if ((rc = avcodec_send_packet(ctx, packet)) < 0) result = avError("cannot decode", rc);
          if (result) result = drain();
        }
        av_packet_unref(packet);
      }
      if (result) {
        avcodec_send_packet(ctx, nullptr);
        result = drain();
      }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return result;
  }
};

MediaReader::MediaReader() : state_(std::make_unique<State>()) {}
MediaReader::~MediaReader() = default;

Result<std::unique_ptr<MediaReader>> MediaReader::open(const std::filesystem::path& path) {
  std::unique_ptr<MediaReader> reader(new MediaReader());
  State& s = *reader->state_;
  int rc = avformat_open_input(&s.format, path.c_str(), nullptr, nullptr);
  if (rc < 0) return avError("cannot open " + path.string(), rc);
  if ((rc = avformat_find_stream_info(s.format, nullptr)) < 0) return avError("cannot read the streams", rc);
  MediaInfo& info = reader->info_;
  info.container = s.format->iformat->name;
  if (s.format->duration != AV_NOPTS_VALUE) info.durationSeconds = s.format->duration / double(AV_TIME_BASE);
  s.videoIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  s.audioIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (s.videoIndex >= 0) {
    const AVStream* v = s.format->streams[s.videoIndex];
    info.hasVideo = true;
    info.width = v->codecpar->width;
    info.height = v->codecpar->height;
    info.frameRate = av_q2d(v->avg_frame_rate);
    info.videoCodec = avcodec_get_name(v->codecpar->codec_id);
  }
  if (s.audioIndex >= 0) {
    const AVStream* a = s.format->streams[s.audioIndex];
    info.hasAudio = true;
    info.audioSampleRate = a->codecpar->sample_rate;
    info.audioCodec = avcodec_get_name(a->codecpar->codec_id);
    if (a->duration != AV_NOPTS_VALUE) info.audioDurationSeconds = a->duration * av_q2d(a->time_base);
  }
  return reader;
}

Result<std::vector<DecodedFrame>> MediaReader::decodeVideo() {
  if (state_->videoIndex < 0) return Error("media", "no video stream");
  std::vector<DecodedFrame> frames;
  SwsContext* scaler = nullptr;
  auto decoded = state_->decode(state_->videoIndex, [&](AVFrame* f, AVRational base) {
    scaler = sws_getCachedContext(scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                  f->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    DecodedFrame out;
    out.width = f->width;
    out.height = f->height;
    out.time = f->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : f->best_effort_timestamp * av_q2d(base);
    out.bgra.resize(static_cast<std::size_t>(f->width) * f->height * 4);
    if (scaler) {
      // swscale's vector code writes whole blocks and may run past the end
      // of a tightly packed row: it scales into a buffer of aligned rows,
      // which is then packed.
      std::uint8_t* dst[4] = {};
      int dstStride[4] = {};
      if (av_image_alloc(dst, dstStride, f->width, f->height, AV_PIX_FMT_BGRA, 64) >= 0) {
        sws_scale(scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
        av_image_copy_to_buffer(out.bgra.data(), static_cast<int>(out.bgra.size()), dst, dstStride, AV_PIX_FMT_BGRA,
                                f->width, f->height, 1);
        av_freep(&dst[0]);
      }
    }
    frames.push_back(std::move(out));
  });
  if (scaler) sws_freeContext(scaler);
  if (!decoded) return decoded.error();
  return frames;
}

Result<std::vector<float>> MediaReader::decodeAudio() {
  if (state_->audioIndex < 0) return Error("media", "no audio stream");
  std::vector<float> samples;
  auto decoded = state_->decode(state_->audioIndex, [&](AVFrame* f, AVRational) {
    for (int i = 0; i < f->nb_samples; ++i) {
      switch (f->format) {
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_FLT: samples.push_back(reinterpret_cast<const float*>(f->data[0])[i * (f->format == AV_SAMPLE_FMT_FLT ? f->ch_layout.nb_channels : 1)]); break;
        case AV_SAMPLE_FMT_S16P:
        case AV_SAMPLE_FMT_S16: samples.push_back(reinterpret_cast<const std::int16_t*>(f->data[0])[i * (f->format == AV_SAMPLE_FMT_S16 ? f->ch_layout.nb_channels : 1)] / 32768.0f); break;
        default: break;
      }
    }
  });
  if (!decoded) return decoded.error();
  return samples;
}

std::string describe(const MediaInfo& info) {
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.2f s", info.durationSeconds);
  std::string text = info.container;
  if (info.hasVideo) {
    text += ", video " + std::to_string(info.width) + "x" + std::to_string(info.height) + " " + info.videoCodec;
  }
  text += info.hasAudio ? ", audio " + info.audioCodec + " " + std::to_string(info.audioSampleRate) + " Hz"
                        : ", no audio";
  return text + ", " + duration;
}

}  // namespace zorb::media
