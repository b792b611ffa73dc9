#include "platform/media/video_audio_mixer.h"

#include <algorithm>
#include <memory>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/media/ffmpeg_support.h"

namespace zorb::media {

namespace {

// Sound longer than this is refused rather than held in memory.
constexpr double kMaxAudioSeconds = 600;

struct SwrFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

Result<Input> openMixInput(const std::filesystem::path& path) {
  AVFormatContext* raw = nullptr;
  int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (rc < 0) return avError("cannot open " + path.filename().string(), rc);
  Input input(raw);
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) return avError("cannot read the streams", rc);
  return input;
}

// The mixed track encoded as AAC packets, timed in 1/sampleRate.
Result<std::vector<Packet>> encodeMixedTrack(const std::vector<float>& mix, AVCodecContext* encoder) {
  std::vector<Packet> packets;
  Frame frame(av_frame_alloc());
  Packet packet(av_packet_alloc());
  auto drain = [&]() -> Result<void> {
    for (;;) {
      int rc = avcodec_receive_packet(encoder, packet.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
      if (rc < 0) return avError("cannot encode the sound", rc);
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
    if (rc < 0) return avError("cannot hold the sound", rc);
    std::copy_n(mix.data() + at, count, reinterpret_cast<float*>(frame->data[0]));
    frame->pts = static_cast<std::int64_t>(at);
    if ((rc = avcodec_send_frame(encoder, frame.get())) < 0) return avError("cannot encode the sound", rc);
    if (auto d = drain(); !d) return d.error();
  }
  avcodec_send_frame(encoder, nullptr);
  if (auto d = drain(); !d) return d.error();
  return packets;
}

}  // namespace

Result<std::vector<float>> VideoAudioMixer::decodeMono(const std::filesystem::path& file, int sampleRate) {
  auto input = openMixInput(file);
  if (!input) return input.error();
  AVFormatContext* format = input->get();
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
    if (start + static_cast<std::size_t>(room) > limit) return Error("media", "the sound is too long");
    samples.resize(start + static_cast<std::size_t>(room));
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(samples.data() + start)};
    const int made = swr_convert(resampler.get(), out, room, data, count);
    if (made < 0) return avError("cannot convert the sound", made);
    samples.resize(start + static_cast<std::size_t>(made));
    return {};
  };

  Packet packet(av_packet_alloc());
  Frame frame(av_frame_alloc());
  auto drain = [&]() -> Result<void> {
    for (;;) {
      rc = avcodec_receive_frame(decoder.get(), frame.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
      if (rc < 0) return avError("cannot decode the sound", rc);
      auto converted = convert(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
      av_frame_unref(frame.get());
      if (!converted) return converted.error();
    }
  };
  while (av_read_frame(format, packet.get()) >= 0) {
    Result<void> step;
    if (packet->stream_index == index) {
      if ((rc = avcodec_send_packet(decoder.get(), packet.get())) < 0) step = avError("cannot decode the sound", rc);
      if (step) step = drain();
    }
    av_packet_unref(packet.get());
    if (!step) return step.error();
  }
  avcodec_send_packet(decoder.get(), nullptr);
  if (auto d = drain(); !d) return d.error();
  if (resampler) {
    if (auto flushed = convert(nullptr, 0); !flushed) return flushed.error();
  }
  if (samples.empty()) return Error("media", "no sound decoded from " + file.filename().string());
  return samples;
}

Result<void> VideoAudioMixer::combine(const std::filesystem::path& video,
                                      const std::vector<std::filesystem::path>& audios,
                                      const std::filesystem::path& output) {
  auto input = openMixInput(video);
  if (!input) return input.error();
  AVFormatContext* in = input->get();
  const int videoIndex = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoIndex < 0) return Error("media", "no picture track in " + video.filename().string());
  AVStream* inVideo = in->streams[videoIndex];
  double seconds = 0;
  if (inVideo->duration != AV_NOPTS_VALUE && inVideo->duration > 0) {
    seconds = static_cast<double>(inVideo->duration) * av_q2d(inVideo->time_base);
  } else if (in->duration != AV_NOPTS_VALUE && in->duration > 0) {
    seconds = static_cast<double>(in->duration) / AV_TIME_BASE;
  }

  // The mix, cut at the video's end.
  std::vector<float> mix;
  const std::size_t videoSamples = static_cast<std::size_t>(std::max(0.0, seconds) * kOutputSampleRate);
  for (const auto& file : audios) {
    auto samples = decodeMono(file, kOutputSampleRate);
    if (!samples) return samples.error();
    const std::size_t count = std::min(samples->size(), videoSamples);
    if (mix.size() < count) mix.resize(count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) mix[i] += (*samples)[i];
  }
  for (float& s : mix) s = std::clamp(s, -1.0f, 1.0f);

  OutputFile file(output);
  int rc = avformat_alloc_output_context2(&file.context, nullptr, "mp4", output.c_str());
  if (rc < 0 || !file.context) return avError("cannot make the output", rc);
  AVFormatContext* out = file.context;
  AVStream* outVideo = avformat_new_stream(out, nullptr);
  if (!outVideo) return Error("media", "cannot add the picture track");
  if ((rc = avcodec_parameters_copy(outVideo->codecpar, inVideo->codecpar)) < 0) {
    return avError("cannot copy the picture track", rc);
  }
  outVideo->codecpar->codec_tag = 0;
  outVideo->time_base = inVideo->time_base;

  Codec encoder;
  AVStream* outAudio = nullptr;
  if (!mix.empty()) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return Error("media", "no AAC encoder");
    encoder.reset(avcodec_alloc_context3(aac));
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = kOutputSampleRate;
    encoder->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    encoder->bit_rate = 128000;
    encoder->time_base = AVRational{1, kOutputSampleRate};
    if (out->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(encoder.get(), aac, nullptr)) < 0) return avError("cannot open the AAC encoder", rc);
    outAudio = avformat_new_stream(out, nullptr);
    if (!outAudio) return Error("media", "cannot add the sound track");
    if ((rc = avcodec_parameters_from_context(outAudio->codecpar, encoder.get())) < 0) {
      return avError("cannot describe the sound track", rc);
    }
    outAudio->time_base = encoder->time_base;
  }

  std::vector<Packet> audioPackets;
  if (encoder) {
    auto encoded = encodeMixedTrack(mix, encoder.get());
    if (!encoded) return encoded.error();
    audioPackets = std::move(*encoded);
  }

  if ((rc = avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE)) < 0) return avError("cannot write the output", rc);
  if ((rc = avformat_write_header(out, nullptr)) < 0) return avError("cannot write the output", rc);

  std::size_t nextAudio = 0;
  auto writeAudioUpTo = [&](double until) -> Result<void> {
    while (nextAudio < audioPackets.size()) {
      AVPacket* p = audioPackets[nextAudio].get();
      if (p->pts != AV_NOPTS_VALUE && static_cast<double>(p->pts) / kOutputSampleRate > until) break;
      av_packet_rescale_ts(p, encoder->time_base, outAudio->time_base);
      p->stream_index = outAudio->index;
      if ((rc = av_interleaved_write_frame(out, p)) < 0) return avError("cannot write the sound", rc);
      ++nextAudio;
    }
    return {};
  };
  Packet packet(av_packet_alloc());
  while (av_read_frame(in, packet.get()) >= 0) {
    Result<void> step;
    if (packet->stream_index == videoIndex) {
      const std::int64_t when = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      if (when != AV_NOPTS_VALUE) step = writeAudioUpTo(static_cast<double>(when) * av_q2d(inVideo->time_base));
      av_packet_rescale_ts(packet.get(), inVideo->time_base, outVideo->time_base);
      packet->stream_index = outVideo->index;
      packet->pos = -1;
      if (step && (rc = av_interleaved_write_frame(out, packet.get())) < 0) step = avError("cannot write the video", rc);
    }
    av_packet_unref(packet.get());
    if (!step) return step.error();
  }
  if (auto rest = writeAudioUpTo(1e18); !rest) return rest.error();
  if ((rc = av_write_trailer(out)) < 0) return avError("cannot finish the output", rc);
  file.keep();
  return {};
}

}  // namespace zorb::media
