#include "platform/media/video_audio_mixer.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/media/ffmpeg_support.h"

namespace zorb::media {

namespace {

namespace fs = std::filesystem;

// Sound longer than this is refused rather than held in memory.
constexpr double kMaxAudioSeconds = 600;

struct SwrFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

using Status = VideoAudioMixer::Status;
using Outcome = VideoAudioMixer::Outcome;

std::string avText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

Outcome failure(Status status, std::string message) { return {status, std::move(message), 0}; }

// Opens and probes a file; on failure `error` says why.
Input openProbedInput(const fs::path& path, std::string& error) {
  AVFormatContext* raw = nullptr;
  int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    error = "cannot open " + path.filename().string() + ": " + avText(rc);
    return nullptr;
  }
  Input input(raw);
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) {
    error = "cannot read the streams of " + path.filename().string() + ": " + avText(rc);
    return nullptr;
  }
  return input;
}

double streamSeconds(const AVFormatContext* format, const AVStream* stream) {
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  }
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    return static_cast<double>(format->duration) / AV_TIME_BASE;
  }
  return 0;
}

// Encodes the mix as AAC packets timed in 1/sample rate; empty on failure
// with `error` set.
std::vector<Packet> encodeAacPackets(const std::vector<float>& mix, AVCodecContext* encoder, std::string& error) {
  std::vector<Packet> packets;
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  Packet packet(av_packet_alloc());
  auto drain = [&]() -> bool {
    for (;;) {
      const int rc = avcodec_receive_packet(encoder, packet.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        error = "cannot encode the sound: " + avText(rc);
        return false;
      }
      packets.emplace_back(av_packet_clone(packet.get()));
      av_packet_unref(packet.get());
    }
  };
  const std::size_t step = encoder->frame_size > 0 ? static_cast<std::size_t>(encoder->frame_size) : 1024;
  for (std::size_t at = 0; at < mix.size(); at += step) {
    const std::size_t count = std::min(step, mix.size() - at);
    av_frame_unref(frame.get());
    frame->nb_samples = static_cast<int>(count);
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    int rc = av_frame_get_buffer(frame.get(), 0);
    if (rc >= 0) {
      std::copy_n(mix.data() + at, count, reinterpret_cast<float*>(frame->data[0]));
      frame->pts = static_cast<std::int64_t>(at);
      rc = avcodec_send_frame(encoder, frame.get());
    }
    if (rc < 0) {
      error = "cannot encode the sound: " + avText(rc);
      return {};
    }
    if (!drain()) return {};
  }
  avcodec_send_frame(encoder, nullptr);
  if (!drain()) return {};
  return packets;
}

// One source of packets for the output: the picture track, the copied own
// sound, or the encoded mix.
struct Track {
  AVStream* out = nullptr;
  AVRational sourceTimeBase{1, 1};
};

}  // namespace

Result<std::vector<float>> VideoAudioMixer::decodeMono(const std::filesystem::path& file, int sampleRate,
                                                       std::size_t maxSamples) {
  std::string opening;
  Input input = openProbedInput(file, opening);
  if (!input) return Error("media", opening);
  AVFormatContext* format = input.get();
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return Error("media", "no sound track in " + file.filename().string(), kNoSoundTrack);
  AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return Error("media", "no decoder for the sound of " + file.filename().string());
  Codec decoder(avcodec_alloc_context3(codec));
  int rc = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  if (rc >= 0) rc = avcodec_open2(decoder.get(), codec, nullptr);
  if (rc < 0) return avError("cannot open the sound decoder", rc);

  std::unique_ptr<SwrContext, SwrFreer> resampler;
  const std::size_t limit = static_cast<std::size_t>(kMaxAudioSeconds * sampleRate);
  // Sound past `maxSamples` is never held, so only a file whose kept part
  // is too long is refused.
  const bool capped = maxSamples > 0 && maxSamples <= limit;
  bool full = false;
  std::vector<float> samples;
  auto convert = [&](const std::uint8_t** data, int count) -> Result<void> {
    if (!resampler) {
      SwrContext* raw = nullptr;
      AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
      rc = swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, sampleRate, &decoder->ch_layout,
                               decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
      resampler.reset(raw);
      if (rc < 0 || (rc = swr_init(raw)) < 0) return avError("cannot convert the sound", rc);
    }
    const int room = swr_get_out_samples(resampler.get(), count);
    if (room < 0) return avError("cannot convert the sound", room);
    const std::size_t start = samples.size();
    if (!capped && start + static_cast<std::size_t>(room) > limit) return Error("media", "the sound is too long");
    samples.resize(start + static_cast<std::size_t>(room));
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(samples.data() + start)};
    const int made = swr_convert(resampler.get(), out, room, data, count);
    if (made < 0) return avError("cannot convert the sound", made);
    samples.resize(start + static_cast<std::size_t>(made));
    if (capped && samples.size() >= maxSamples) {
      samples.resize(maxSamples);
      full = true;
    }
    return {};
  };

  Packet packet(av_packet_alloc());
  Frame frame(av_frame_alloc());
  auto drain = [&]() -> Result<void> {
    while (!full) {
      rc = avcodec_receive_frame(decoder.get(), frame.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
      if (rc < 0) return avError("cannot decode the sound", rc);
      auto converted = convert(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
      av_frame_unref(frame.get());
      if (!converted) return converted.error();
    }
    return {};
  };
  while (!full && av_read_frame(format, packet.get()) >= 0) {
    Result<void> step;
    if (packet->stream_index == index) {
      if ((rc = avcodec_send_packet(decoder.get(), packet.get())) < 0) step = avError("cannot decode the sound", rc);
      if (step) step = drain();
    }
    av_packet_unref(packet.get());
    if (!step) return step.error();
  }
  if (full) return samples;
  avcodec_send_packet(decoder.get(), nullptr);
  if (auto d = drain(); !d) return d.error();
  if (resampler) {
    if (auto flushed = convert(nullptr, 0); !flushed) return flushed.error();
  }
  if (samples.empty()) return Error("media", "no sound decoded from " + file.filename().string());
  return samples;
}

std::string VideoAudioMixer::Outcome::logLine() const {
  switch (status) {
    case Status::completed:
    case Status::noVideoTrack: return {};
    case Status::loadFailed: return "Error combining video and audios: " + message;
    case Status::exportFailed: return "Export failed: " + (message.empty() ? std::string("Unknown error") : message);
  }
  return {};
}

VideoAudioMixer::Outcome VideoAudioMixer::run(const fs::path& video, const std::vector<fs::path>& audios,
                                                const fs::path& output) {
  std::string error;
  Input input = openProbedInput(video, error);
  if (!input) return failure(Status::loadFailed, error);
  AVFormatContext* in = input.get();
  const int videoIndex = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoIndex < 0) return failure(Status::noVideoTrack, {});
  AVStream* inVideo = in->streams[videoIndex];
  const double seconds = streamSeconds(in, inVideo);

  // Own sound only when no files are given.
  const int ownAudioIndex = audios.empty() ? av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;

  // The files' sound, each cut at the video's end, summed and clipped.
  Outcome outcome;
  std::vector<float> mix;
  bool anyTrack = false;
  const auto videoSamples = static_cast<std::size_t>(std::max(0.0, seconds) * kOutputSampleRate);
  for (const auto& file : audios) {
    // One pass over each file: a file without sound is skipped, any other
    // failure fails the export.
    auto samples = decodeMono(file, kOutputSampleRate, videoSamples);
    if (!samples && samples.error().code() == VideoAudioMixer::kNoSoundTrack) {
      ++outcome.skippedAudioFiles;
      continue;
    }
    if (!samples) return failure(Status::loadFailed, samples.error().message());
    anyTrack = true;
    const std::size_t count = std::min(samples->size(), videoSamples);
    if (mix.size() < count) mix.resize(count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) mix[i] += (*samples)[i];
  }
  for (float& s : mix) s = std::clamp(s, -1.0f, 1.0f);

  OutputFile file(output);
  int rc = avformat_alloc_output_context2(&file.context, nullptr, "mp4", nullptr);
  if (rc < 0 || !file.context) return failure(Status::exportFailed, "cannot make the output: " + avText(rc));
  AVFormatContext* out = file.context;
  av_dict_copy(&out->metadata, in->metadata, 0);

  auto copyStream = [&](AVStream* source, Track& track) -> bool {
    track.out = avformat_new_stream(out, nullptr);
    if (!track.out || avcodec_parameters_copy(track.out->codecpar, source->codecpar) < 0) return false;
    track.out->codecpar->codec_tag = 0;
    track.out->time_base = source->time_base;
    track.sourceTimeBase = source->time_base;
    av_dict_copy(&track.out->metadata, source->metadata, 0);
    return true;
  };
  Track picture;
  if (!copyStream(inVideo, picture)) return failure(Status::exportFailed, "cannot add the picture track");
  Track ownSound;
  if (ownAudioIndex >= 0 && !copyStream(in->streams[ownAudioIndex], ownSound)) {
    return failure(Status::exportFailed, "cannot add the sound track");
  }

  std::unique_ptr<AVCodecContext, CodecFreer> encoder;
  Track mixed;
  std::vector<Packet> mixPackets;
  if (anyTrack && !mix.empty()) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return failure(Status::exportFailed, "no AAC encoder");
    encoder.reset(avcodec_alloc_context3(aac));
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = kOutputSampleRate;
    encoder->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    encoder->bit_rate = 128000;
    encoder->time_base = AVRational{1, kOutputSampleRate};
    if (out->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(encoder.get(), aac, nullptr)) < 0) {
      return failure(Status::exportFailed, "cannot open the AAC encoder: " + avText(rc));
    }
    mixed.out = avformat_new_stream(out, nullptr);
    if (!mixed.out || avcodec_parameters_from_context(mixed.out->codecpar, encoder.get()) < 0) {
      return failure(Status::exportFailed, "cannot add the sound track");
    }
    mixed.out->time_base = encoder->time_base;
    mixed.sourceTimeBase = encoder->time_base;
    mixPackets = encodeAacPackets(mix, encoder.get(), error);
    if (mixPackets.empty()) return failure(Status::exportFailed, error.empty() ? "no sound encoded" : error);
  }

  if ((rc = avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE)) < 0) {
    return failure(Status::exportFailed, "cannot write " + output.filename().string() + ": " + avText(rc));
  }
  if ((rc = avformat_write_header(out, nullptr)) < 0) {
    return failure(Status::exportFailed, "cannot write the header: " + avText(rc));
  }

  auto write = [&](AVPacket* packet, const Track& track) -> bool {
    av_packet_rescale_ts(packet, track.sourceTimeBase, track.out->time_base);
    packet->stream_index = track.out->index;
    packet->pos = -1;
    rc = av_interleaved_write_frame(out, packet);
    return rc >= 0;
  };
  std::size_t nextMix = 0;
  auto writeMixUpTo = [&](double until) -> bool {
    for (; nextMix < mixPackets.size(); ++nextMix) {
      AVPacket* p = mixPackets[nextMix].get();
      if (p->pts != AV_NOPTS_VALUE && static_cast<double>(p->pts) / kOutputSampleRate > until) break;
      if (!write(p, mixed)) return false;
    }
    return true;
  };

  Packet packet(av_packet_alloc());
  for (;;) {
    rc = av_read_frame(in, packet.get());
    if (rc == AVERROR_EOF) break;
    if (rc < 0) {
      av_packet_unref(packet.get());
      return failure(Status::loadFailed, "cannot read " + video.filename().string() + ": " + avText(rc));
    }
    bool written = true;
    if (packet->stream_index == videoIndex) {
      const std::int64_t when = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      if (when != AV_NOPTS_VALUE) written = writeMixUpTo(static_cast<double>(when) * av_q2d(inVideo->time_base));
      if (written) written = write(packet.get(), picture);
    } else if (packet->stream_index == ownAudioIndex) {
      // Own sound past the picture's end is cut like the files' sound.
      const std::int64_t when = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      const bool past = seconds > 0 && when != AV_NOPTS_VALUE &&
                        static_cast<double>(when) * av_q2d(in->streams[ownAudioIndex]->time_base) >= seconds;
      if (!past) written = write(packet.get(), ownSound);
    }
    av_packet_unref(packet.get());
    if (!written) return failure(Status::exportFailed, "cannot write a packet: " + avText(rc));
  }
  if (!writeMixUpTo(1e18)) return failure(Status::exportFailed, "cannot write the sound: " + avText(rc));
  if ((rc = av_write_trailer(out)) < 0) return failure(Status::exportFailed, "cannot finish the output: " + avText(rc));
  file.keep();
  return outcome;
}

runtime::Task<bool> VideoAudioMixer::combine(runtime::Executor& executor, fs::path video, std::vector<fs::path> audios,
                                              fs::path output, std::ostream* log) {
  Outcome outcome = co_await runtime::runOn(executor, [&] { return run(video, audios, output); });
  if (const std::string line = outcome.logLine(); !line.empty()) (log ? *log : std::cerr) << line << std::endl;
  co_return outcome.ok();
}

}  // namespace zorb::media
