/*
 * Each video packet is decoded, the frame is converted to BGRA for the callback, converted to YUV,
 * encoded and muxed, while packets of one audio stream go straight to the muxer. All state sits in
 * one struct that the steps share, so the input must be opened before the output, which takes its
 * size and time base from the decoder and source stream. At the end the decoder is drained first,
 * then the encoder, then the trailer is written. The outermost function releases everything before
 * it deletes a failed output.
 */
#include "platform/media/video_transcoder.h"

#include <algorithm>
#include <system_error>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/media/ffmpeg_support.h"

namespace zorb::media {

namespace {

// Owns the FFmpeg objects of one run. The stream pointers are borrowed from `in` and `out` and die
// with them. Fields start null so that the destructor can run after a failure at any step.
struct Transcoder {
  AVFormatContext* in = nullptr;
  AVFormatContext* out = nullptr;
  AVCodecContext* decoder = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* inVideo = nullptr;
  AVStream* outVideo = nullptr;
  AVStream* inAudio = nullptr;
  AVStream* outAudio = nullptr;
  SwsContext* toBgra = nullptr;
  SwsContext* toYuv = nullptr;
  AVFrame* decoded = nullptr;
  AVFrame* yuv = nullptr;
  AVPacket* packet = nullptr;
  AVPacket* encoded = nullptr;
  std::vector<std::uint8_t> bgra;
  int bgraStride = 0;
  // The first video timestamp, in units of the input stream's time base. Times given to the
  // callback and to progress are measured from it.
  std::int64_t startPts = 0;
  // Seconds; 0 means unknown, and then the only progress reported is the final 1.0.
  double duration = 0;
  bool headerWritten = false;
  // Set once the output file has been opened for writing. Until then a failure must not delete
  // whatever already stands at that path.
  bool outputOpened = false;
  double reported = 0;  // progress only grows, though packets leave out of order

  ~Transcoder() {
    sws_freeContext(toBgra);
    sws_freeContext(toYuv);
    av_frame_free(&decoded);
    av_frame_free(&yuv);
    av_packet_free(&packet);
    av_packet_free(&encoded);
    avcodec_free_context(&decoder);
    avcodec_free_context(&encoder);
    if (out) {
      // Freeing the format context does not close its file, so that comes first. After a
      // successful run the pointer is already null and this is skipped.
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
    if (in) avformat_close_input(&in);
  }
};

Result<void> openTranscoderInput(Transcoder& t, const std::filesystem::path& path) {
  int rc = avformat_open_input(&t.in, path.c_str(), nullptr, nullptr);
  if (rc < 0) return avError("cannot open " + path.string(), rc);
  rc = avformat_find_stream_info(t.in, nullptr);
  if (rc < 0) return avError("cannot read the streams of " + path.string(), rc);
  const int video = av_find_best_stream(t.in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return Error("media", path.string() + " has no video track", kNoVideoTrackCode);
  t.inVideo = t.in->streams[video];
  // Takes the first audio stream in file order; further audio streams are dropped later, in the
  // read loop.
  for (unsigned i = 0; i < t.in->nb_streams; ++i) {
    if (t.in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      t.inAudio = t.in->streams[i];
      break;
    }
  }
  const AVCodec* codec = avcodec_find_decoder(t.inVideo->codecpar->codec_id);
  if (!codec) return Error("media", "no decoder for the video of " + path.string());
  t.decoder = avcodec_alloc_context3(codec);
  if (!t.decoder) return Error("media", "out of memory");
  avcodec_parameters_to_context(t.decoder, t.inVideo->codecpar);
  // Tells the decoder the unit of the packet timestamps it will receive; it has to be set before
  // the codec is opened.
  t.decoder->pkt_timebase = t.inVideo->time_base;
  rc = avcodec_open2(t.decoder, codec, nullptr);
  if (rc < 0) return avError("cannot decode the video", rc);
  if (t.decoder->width <= 0 || t.decoder->height <= 0) return Error("media", "the video has no frame size");
  // Some files do not start at zero, and some give no start time, which counts as 0 here.
  t.startPts = t.inVideo->start_time != AV_NOPTS_VALUE ? t.inVideo->start_time : 0;
  // The container's duration is in microseconds, so 12500000 becomes 12.5 s. The video stream's
  // own duration, in its time base, is the fallback.
  if (t.in->duration > 0) {
    t.duration = static_cast<double>(t.in->duration) / AV_TIME_BASE;
  } else if (t.inVideo->duration > 0) {
    t.duration = static_cast<double>(t.inVideo->duration) * av_q2d(t.inVideo->time_base);
  }
  return {};
}

// Builds the encoder and both streams before touching the disk, so an encoder that refuses its
// settings leaves an existing file at the output path intact. The conversion contexts and buffers
// that the read loop relies on are made last.
Result<void> openOutput(Transcoder& t, const TranscodeOptions& options) {
  int rc = avformat_alloc_output_context2(&t.out, nullptr, "mp4", options.output.c_str());
  if (rc < 0 || !t.out) return avError("cannot create " + options.output.string(), rc);
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) return Error("media", "no H.264 encoder");
  t.encoder = avcodec_alloc_context3(h264);
  if (!t.encoder) return Error("media", "out of memory");
  const int w = t.decoder->width;
  const int h = t.decoder->height;
  t.encoder->width = w;
  t.encoder->height = h;
  // 4:2:0 stores chroma at half size both ways and needs even dimensions. 1920x1080 gets it, while
  // 641x480 falls back to 4:4:4 rather than lose a column.
  t.encoder->pix_fmt = (w % 2 || h % 2) ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
  // Sharing the source's time base lets frame timestamps pass from decoder to encoder without
  // conversion, which also keeps variable frame rates intact.
  t.encoder->time_base = t.inVideo->time_base;
  t.encoder->framerate = av_guess_frame_rate(t.in, t.inVideo, nullptr);
  t.encoder->sample_aspect_ratio = t.decoder->sample_aspect_ratio;
  // MP4 keeps the H.264 parameter sets in the file header, not in the packets. The flag must be
  // set before the encoder opens, and the parameters are copied to the stream only afterwards,
  // when the encoder has filled them in.
  if (t.out->oformat->flags & AVFMT_GLOBALHEADER) t.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(t.encoder->priv_data, "preset", options.preset.c_str(), 0);
  av_opt_set(t.encoder->priv_data, "crf", std::to_string(options.crf).c_str(), 0);
  rc = avcodec_open2(t.encoder, h264, nullptr);
  if (rc < 0) return avError("cannot start the H.264 encoder", rc);
  t.outVideo = avformat_new_stream(t.out, nullptr);
  if (!t.outVideo) return Error("media", "out of memory");
  avcodec_parameters_from_context(t.outVideo->codecpar, t.encoder);
  t.outVideo->time_base = t.encoder->time_base;
  av_dict_copy(&t.outVideo->metadata, t.inVideo->metadata, 0);
  if (t.inAudio) {
    t.outAudio = avformat_new_stream(t.out, nullptr);
    if (!t.outAudio) return Error("media", "out of memory");
    rc = avcodec_parameters_copy(t.outAudio->codecpar, t.inAudio->codecpar);
    if (rc < 0) return avError("cannot copy the audio", rc);
    // The tag belongs to the source container, and the MP4 muxer may reject a foreign one. Zero
    // lets it choose its own.
    t.outAudio->codecpar->codec_tag = 0;
    t.outAudio->time_base = t.inAudio->time_base;
  }
  rc = avio_open(&t.out->pb, options.output.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) return avError("cannot write " + options.output.string(), rc);
  t.outputOpened = true;
  // The muxer may replace the streams' time bases here, which is why packets are rescaled to the
  // output stream's time base before they are written.
  rc = avformat_write_header(t.out, nullptr);
  if (rc < 0) return avError("cannot write " + options.output.string(), rc);
  t.headerWritten = true;

  t.toBgra = sws_getContext(w, h, t.decoder->pix_fmt, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  t.toYuv = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, t.encoder->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!t.toBgra || !t.toYuv) return Error("media", "cannot convert the video's pixels");
  t.decoded = av_frame_alloc();
  t.yuv = av_frame_alloc();
  t.packet = av_packet_alloc();
  t.encoded = av_packet_alloc();
  if (!t.decoded || !t.yuv || !t.packet || !t.encoded) return Error("media", "out of memory");
  t.yuv->format = t.encoder->pix_fmt;
  t.yuv->width = w;
  t.yuv->height = h;
  rc = av_frame_get_buffer(t.yuv, 0);
  if (rc < 0) return avError("out of memory", rc);
  // Rows aligned and a spare row at the end: swscale's vector code writes
  // whole blocks.
  t.bgraStride = FFALIGN(w * 4, 64);
  t.bgra.assign(static_cast<std::size_t>(t.bgraStride) * (h + 1), 0);
  return {};
}

// Sends one frame and writes whatever packets are ready, which may be none, since the encoder
// holds frames back to reorder them. A null frame starts the flush, after which the loop runs
// until the encoder reports its end.
Result<void> writeEncoded(Transcoder& t, AVFrame* frame, const std::function<void(double)>& progress) {
  int rc = avcodec_send_frame(t.encoder, frame);
  if (rc < 0) return avError("cannot encode", rc);
  for (;;) {
    rc = avcodec_receive_packet(t.encoder, t.encoded);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
    if (rc < 0) return avError("cannot encode", rc);
    // Kept for the progress sum below, because rescaling changes the packet's value and the muxer
    // then takes over its contents and leaves it blank.
    const std::int64_t pts = t.encoded->pts;
    av_packet_rescale_ts(t.encoded, t.encoder->time_base, t.outVideo->time_base);
    t.encoded->stream_index = t.outVideo->index;
    rc = av_interleaved_write_frame(t.out, t.encoded);
    if (rc < 0) return avError("cannot write the video", rc);
    if (progress && t.duration > 0 && pts != AV_NOPTS_VALUE) {
      // With a time base of 1/30000, a start of 0 and a duration of 12 s, a pts of 90000 is 3 s,
      // so the fraction is 0.25.
      const double seconds = static_cast<double>(pts - t.startPts) * av_q2d(t.encoder->time_base);
      const double fraction = std::clamp(seconds / t.duration, 0.0, 1.0);
      if (fraction > t.reported) {
        t.reported = fraction;
        progress(fraction);
      }
    }
  }
}

// Takes out every frame the decoder has ready. "Again" means that it wants another packet and
// "end" that it is drained; both count as success.
Result<void> drainDecoder(Transcoder& t, const DrawFrame& drawFrame, const std::function<void(double)>& progress,
                          const std::atomic<bool>* cancel) {
  for (;;) {
    int rc = avcodec_receive_frame(t.decoder, t.decoded);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
    if (rc < 0) return avError("cannot decode the video", rc);
    // Cancellation is noticed once per decoded frame, including while the decoder is drained at
    // the end.
    if (cancel && cancel->load()) return Error("media", "cancelled", kCancelledCode);
    // swscale expects arrays of four planes; packed BGRA uses only the first.
    std::uint8_t* dst[4] = {t.bgra.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {t.bgraStride, 0, 0, 0};
    sws_scale(t.toBgra, t.decoded->data, t.decoded->linesize, 0, t.decoded->height, dst, dstStride);
    std::int64_t pts = t.decoded->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = t.decoded->pts;
    // A frame without a timestamp is shown to the callback as time 0.
    const double seconds =
        pts == AV_NOPTS_VALUE ? 0 : static_cast<double>(pts - t.startPts) * av_q2d(t.inVideo->time_base);
    if (drawFrame) drawFrame(t.bgra.data(), t.decoder->width, t.decoder->height, t.bgraStride, seconds);
    av_frame_unref(t.decoded);
    // The encoder may still hold a reference to the previous frame's buffer. This allocates a new
    // one in that case, so that the next conversion does not overwrite pixels in use.
    rc = av_frame_make_writable(t.yuv);
    if (rc < 0) return avError("out of memory", rc);
    const std::uint8_t* src[4] = {t.bgra.data(), nullptr, nullptr, nullptr};
    sws_scale(t.toYuv, src, dstStride, 0, t.decoder->height, t.yuv->data, t.yuv->linesize);
    // The start offset is not subtracted here, nor from the audio, so both stay on the source's
    // timeline and in sync.
    t.yuv->pts = pts;
    if (auto written = writeEncoded(t, t.yuv, progress); !written) return written;
  }
}

Result<void> run(Transcoder& t, const TranscodeOptions& options, const DrawFrame& drawFrame,
                 const std::function<void(double)>& progress, const std::atomic<bool>* cancel) {
  if (auto opened = openTranscoderInput(t, options.input); !opened) return opened;
  if (auto opened = openOutput(t, options); !opened) return opened;
  for (;;) {
    int rc = av_read_frame(t.in, t.packet);
    if (rc == AVERROR_EOF) break;
    if (rc < 0) return avError("cannot read " + options.input.string(), rc);
    if (t.packet->stream_index == t.inVideo->index) {
      rc = avcodec_send_packet(t.decoder, t.packet);
      av_packet_unref(t.packet);
      if (rc < 0 && rc != AVERROR(EAGAIN)) return avError("cannot decode the video", rc);
      if (auto drained = drainDecoder(t, drawFrame, progress, cancel); !drained) return drained;
    } else if (t.inAudio && t.packet->stream_index == t.inAudio->index) {
      av_packet_rescale_ts(t.packet, t.inAudio->time_base, t.outAudio->time_base);
      t.packet->stream_index = t.outAudio->index;
      // The byte position refers to the source file and means nothing in the output.
      t.packet->pos = -1;
      rc = av_interleaved_write_frame(t.out, t.packet);
      if (rc < 0) return avError("cannot write the audio", rc);
    } else {
      // Other streams, such as subtitles or a second audio track, are left out of the output. The
      // packet must still be released before it is reused.
      av_packet_unref(t.packet);
    }
  }
  // A null packet makes the decoder give up the frames it holds back. They must reach the encoder
  // before its own flush, since it accepts no frames after that.
  avcodec_send_packet(t.decoder, nullptr);
  if (auto drained = drainDecoder(t, drawFrame, progress, cancel); !drained) return drained;
  if (auto flushed = writeEncoded(t, nullptr, progress); !flushed) return flushed;
  // Writes the MP4 index, without which players cannot read the file.
  int rc = av_write_trailer(t.out);
  if (rc < 0) return avError("cannot finish " + options.output.string(), rc);
  // Closing writes out buffered bytes, so a full disk may show only here. Its result therefore
  // decides success, and 1.0 is reported only afterwards.
  rc = avio_closep(&t.out->pb);
  if (rc < 0) return avError("cannot finish " + options.output.string(), rc);
  if (progress) progress(1.0);
  return {};
}

}  // namespace

Result<void> transcodeVideo(const TranscodeOptions& options, const DrawFrame& drawFrame,
                            const std::function<void(double)>& progress, const std::atomic<bool>* cancel) {
  Result<void> result;
  bool created = false;
  {
    // The inner block ends the transcoder's life, and with it any open file handle, before the
    // partial output is removed.
    Transcoder t;
    result = run(t, options, drawFrame, progress, cancel);
    created = t.outputOpened;
    // Closing also nulls the pointer, so the destructor does not close it again.
    if (!result && t.out && t.out->pb) avio_closep(&t.out->pb);
  }
  if (!result && created) {
    // A failed removal neither throws nor hides the error that ended the run.
    std::error_code ignored;
    std::filesystem::remove(options.output, ignored);
  }
  return result;
}

}  // namespace zorb::media
