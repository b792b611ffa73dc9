// What the FFmpeg-based units of this folder share: the error of a failed
// FFmpeg call, owning handles for FFmpeg's contexts, and an output file that
// is deleted unless kept. Included by this folder's sources only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/runtime/result.h"

namespace zorb::media {

// `what` failed with FFmpeg's `code`: "cannot open a.mp4: No such file or directory".
inline Error avError(const std::string& what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return Error("media", what + ": " + text, code);
}

struct InputCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

// The output file being written, deleted unless `keep` is called.
class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~OutputFile() {
    if (context) {
      if (context->pb) avio_closep(&context->pb);
      avformat_free_context(context);
    }
    if (!kept_) {
      std::error_code ec;
      std::filesystem::remove(path_, ec);
    }
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  void keep() { kept_ = true; }
  AVFormatContext* context = nullptr;

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace zorb::media
