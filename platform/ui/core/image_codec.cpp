/*
 * Turns PNG, JPEG and WebP bytes into RGBA pixel buffers and writes such buffers back as PNG or
 * JPEG. A decode starts with the leading bytes, which pick the decoder; the decoded buffer is then
 * moved into an Image whose size in points follows from the scale. The encoders first check that
 * the buffer's byte count matches its dimensions, because they read it by width and height.
 * Library failures come back as Error values. libjpeg reports its failures with longjmp, so each
 * JPEG direction is split into a function that faces the library and a caller that owns the
 * memory.
 */
#include "platform/ui/core/image_codec.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace zorb::ui {

namespace {

Error imageError(ImageErrorCode code, std::string message) {
  return Error(std::string(kImageErrorDomain), std::move(message), static_cast<int>(code));
}

Result<PixelBuffer> decodePng(std::span<const std::uint8_t> bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return imageError(ImageErrorCode::corruptData, std::string("PNG: ") + image.message);
  }
  // The first read call fills in the file's own format, so the wanted one is set after it; libpng
  // then converts palette, grey or 16-bit files to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  // Checked before the buffer is allocated: at the limit, 16384 x 16384 x 4 bytes is already 1
  // GiB.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return imageError(ImageErrorCode::corruptData, "PNG: unsupported dimensions");
  }
  PixelBuffer px(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, px.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return imageError(ImageErrorCode::corruptData, "PNG: " + message);
  }
  return px;
}

// `base` must stay the first member, because jpegErrorExit casts libjpeg's pointer to it back to
// the whole struct.
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's default handler ends the process. This one must not return either, so it stores the
// text and jumps to the setjmp of the running call.
void jpegErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// The orientation (1 to 8, TIFF numbering) an EXIF block records, or 1
// when the block has none or cannot be read. `exif` starts at "Exif\0\0".
int exifOrientation(const JOCTET* exif, size_t size) {
  // 14 bytes are the 6-byte prefix plus the 8-byte TIFF header, so the byte order mark and
  // directory offset can be read below.
  if (size < 14 || std::memcmp(exif, "Exif\0\0", 6) != 0) return 1;
  const JOCTET* tiff = exif + 6;
  const size_t n = size - 6;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  // Reads without a bounds check, so the caller checks first. The bytes 01 12 give 0x0112 in
  // big-endian order and 0x1201 in little-endian.
  auto u16 = [&](size_t at) -> unsigned {
    return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
  };
  auto u32 = [&](size_t at) -> size_t {
    return little ? u16(at) | (static_cast<size_t>(u16(at + 2)) << 16)
                  : (static_cast<size_t>(u16(at)) << 16) | u16(at + 2);
  };
  // The offset counts from the TIFF header, not from the "Exif" prefix, which is why `n` leaves
  // out those six bytes.
  const size_t ifd = u32(4);
  if (ifd + 2 > n) return 1;
  const unsigned entries = u16(ifd);
  for (unsigned i = 0; i < entries; ++i) {
    // An entry takes 12 bytes: tag 2, type 2, count 4, value 4. With the directory at 8, entry 2
    // starts at 8 + 2 + 24 = 34, and its value at 42.
    const size_t at = ifd + 2 + i * 12;
    if (at + 12 > n) return 1;
    if (u16(at) == 0x0112) {
      const unsigned v = u16(at + 8);
      return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
    }
  }
  return 1;
}

// Turns pixels stored in EXIF orientation `o` upright.
PixelBuffer orient(const PixelBuffer& in, int o) {
  if (o <= 1) return in;
  // Orientations 5 to 8 exchange the axes, so a 4 x 3 image comes out 3 x 4.
  const bool swap = o >= 5;
  PixelBuffer out(swap ? in.height : in.width, swap ? in.width : in.height);
  const int w = in.width, h = in.height;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int dx = x, dy = y;
      // Maps a stored position to its upright one. For orientation 6 in a 4 x 3 image, the top
      // left pixel (0, 0) goes to (2, 0), the top right corner: a quarter turn clockwise.
      switch (o) {
        case 2: dx = w - 1 - x; break;
        case 3: dx = w - 1 - x; dy = h - 1 - y; break;
        case 4: dy = h - 1 - y; break;
        case 5: dx = y; dy = x; break;
        case 6: dx = h - 1 - y; dy = x; break;
        case 7: dx = h - 1 - y; dy = w - 1 - x; break;
        case 8: dx = y; dy = w - 1 - x; break;
        default: break;
      }
      out.set(dx, dy, in.at(x, y));
    }
  }
  return out;
}

// Decodes into `out` (already constructed, so no destructor is skipped by the
// error jump), turned upright by the EXIF orientation when there is one. Returns an empty string on success, the library's message otherwise.
std::string decodeJpegInto(std::span<const std::uint8_t> bytes, PixelBuffer& out) {
  jpeg_decompress_struct info;
  JpegErrorManager err;
  info.err = jpeg_std_error(&err.base);
  // The overrides follow jpeg_std_error, which fills in every handler and would undo them.
  err.base.error_exit = jpegErrorExit;
  err.base.emit_message = jpegSilence;
  // Errors raised by the calls below land here. The jump runs no destructors, so no object that
  // owns memory may be created in this function between here and the last libjpeg call.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return err.message[0] ? err.message : "error";
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // Must come before the header is read, since libjpeg drops application markers it was not told
  // to keep. EXIF data sits in APP1.
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  int orientation = 1;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) orientation = exifOrientation(m->data, m->data_length);
  }
  // Set after jpeg_read_header, which chooses a default output colour space. The RGBA layout is a
  // libjpeg-turbo extension that fills alpha with 255.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_width == 0 || info.output_height == 0 || info.output_width > 16384 ||
      info.output_height > 16384) {
    jpeg_destroy_decompress(&info);
    return "unsupported dimensions";
  }
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  while (info.output_scanline < info.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the row pointer is worked out afresh each
    // time and rows land directly in the buffer.
    JSAMPROW row = &out.rgba[static_cast<size_t>(info.output_scanline) * out.width * 4];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Runs after the last libjpeg call, so the temporary buffer made by `orient` cannot be skipped
  // by a jump.
  if (orientation != 1) out = orient(out, orientation);
  return {};
}

Result<PixelBuffer> decodeJpeg(std::span<const std::uint8_t> bytes) {
  PixelBuffer px;
  std::string message = decodeJpegInto(bytes, px);
  if (!message.empty()) return imageError(ImageErrorCode::corruptData, "JPEG: " + message);
  return px;
}

Result<PixelBuffer> decodeWebp(std::span<const std::uint8_t> bytes) {
  int w = 0, h = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &w, &h) || w <= 0 || h <= 0) {
    return imageError(ImageErrorCode::corruptData, "WebP: invalid header");
  }
  PixelBuffer px(w, h);
  // The stride of four bytes per pixel leaves no padding between rows.
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), px.rgba.data(), px.rgba.size(), w * 4)) {
    return imageError(ImageErrorCode::corruptData, "WebP: cannot decode image data");
  }
  return px;
}

Result<void> checkPixels(const PixelBuffer& px) {
  // The cast makes the product size_t rather than int, so large dimensions do not overflow int. A
  // 100 x 50 buffer must hold exactly 20000 bytes.
  if (px.isEmpty() || px.rgba.size() != static_cast<size_t>(px.width) * px.height * 4) {
    return imageError(ImageErrorCode::invalidArgument, "pixel buffer is empty or inconsistent");
  }
  return {};
}

// Lives in the caller's frame so that the output libjpeg allocates can still be reached after
// encodeJpegInto returns.
struct JpegEncodeState {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

// `row` is scratch space for one RGB line, at least three bytes per pixel. The caller owns it
// because a vector created here after setjmp would leak on an error jump.
std::string encodeJpegInto(const PixelBuffer& px, int quality, JpegEncodeState& state,
                           std::vector<std::uint8_t>& row) {
  jpeg_compress_struct info;
  JpegErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = jpegErrorExit;
  err.base.emit_message = jpegSilence;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return err.message[0] ? err.message : "error";
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &state.buffer, &state.size);
  info.image_width = static_cast<JDIMENSION>(px.width);
  info.image_height = static_cast<JDIMENSION>(px.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after,
  // since the defaults set their own quantisation tables.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* src = &px.rgba[static_cast<size_t>(info.next_scanline) * px.width * 4];
    for (int x = 0; x < px.width; ++x) {
      const std::uint8_t* in = src + static_cast<size_t>(x) * 4;
      std::uint8_t* out = &row[static_cast<size_t>(x) * 3];
      // JPEG stores no alpha, so other pixels are darkened by it. Adding 127 rounds the division:
      // 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      if (in[3] == 255) {
        // Opaque (camera frames, photos): the colour as it is.
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        continue;
      }
      // Composite over black: straight alpha times colour.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((in[c] * in[3] + 127) / 255);
    }
    JSAMPROW rowPtr = row.data();
    jpeg_write_scanlines(&info, &rowPtr, 1);
  }
  // Flushes the remaining data and stores the final buffer address and length in `state`.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return {};
}

}  // namespace

// Each length test comes before its comparison, so short or empty input ends as unknown. Bytes 4
// to 7 of a RIFF file hold its length and are not compared.
ImageFormat sniffImageFormat(std::span<const std::uint8_t> b) {
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::equal(std::begin(kPng), std::end(kPng), b.begin())) {
    return ImageFormat::png;
  }
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::jpeg;
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
      std::memcmp(b.data() + 8, "WEBP", 4) == 0) {
    return ImageFormat::webp;
  }
  return ImageFormat::unknown;
}

Result<PixelBuffer> decodePixels(std::span<const std::uint8_t> bytes) {
  switch (sniffImageFormat(bytes)) {
    case ImageFormat::png:
      return decodePng(bytes);
    case ImageFormat::jpeg:
      return decodeJpeg(bytes);
    case ImageFormat::webp:
      return decodeWebp(bytes);
    case ImageFormat::unknown:
      break;
  }
  return imageError(ImageErrorCode::unsupportedFormat, "not a PNG, JPEG or WebP image");
}

Result<Image> decodeImage(std::span<const std::uint8_t> bytes, double scale) {
  return decodePixels(bytes).map(
      [scale](PixelBuffer&& px) { return Image::fromPixels(std::move(px), scale); });
}

Result<Image> readImageFile(const std::filesystem::path& path, double scale) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return imageError(ImageErrorCode::io, "cannot open " + path.string());
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  auto image = decodeImage(bytes, scale);
  if (!image) return image;
  // The name can only be given at construction, so the image is built again from a copy of its
  // pixels. The pointer is not null, as decodeImage builds from pixels.
  Image named = Image::fromPixels(*image->pixels(), scale, path.filename().string());
  return named;
}

Result<std::vector<std::uint8_t>> encodePng(const PixelBuffer& px, PngCompression compression) {
  if (auto ok = checkPixels(px); !ok) return ok.error();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(px.width);
  image.height = static_cast<png_uint_32>(px.height);
  image.format = PNG_FORMAT_RGBA;
  if (compression == PngCompression::fast) image.flags |= PNG_IMAGE_FLAG_FAST;
  // One pass into a buffer of the largest size the image can take, left
  // uninitialised so that only the pages written are touched; asking for
  // the size first would compress the image twice.
  png_alloc_size_t capacity = PNG_IMAGE_PNG_SIZE_MAX(image);
  // Goes in as the room available and comes back as the bytes written or needed.
  png_alloc_size_t size = capacity;
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  bool written = png_image_write_to_memory(&image, buffer.get(), &size, 0, px.rgba.data(), 0, nullptr);
  if (!written && size > capacity) {
    // The bound can wrap on small address spaces; the writer then says the size it needs.
    png_image_free(&image);
    capacity = size;
    buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    written = png_image_write_to_memory(&image, buffer.get(), &size, 0, px.rgba.data(), 0, nullptr);
  }
  if (!written) return imageError(ImageErrorCode::corruptData, std::string("PNG: ") + image.message);
  // Copies only the bytes written, which can be far fewer than the capacity.
  return std::vector<std::uint8_t>(buffer.get(), buffer.get() + size);
}

Result<std::vector<std::uint8_t>> encodeJpeg(const PixelBuffer& px, double quality) {
  if (auto ok = checkPixels(px); !ok) return ok.error();
  // 0.85 becomes 85; 0 becomes 0 and is raised to 1 below, the lowest quality passed to libjpeg.
  int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  JpegEncodeState state;
  std::vector<std::uint8_t> row(static_cast<size_t>(px.width) * 3);
  std::string message = encodeJpegInto(px, std::max(q, 1), state, row);
  std::vector<std::uint8_t> out;
  if (message.empty()) out.assign(state.buffer, state.buffer + state.size);
  // libjpeg allocates with malloc, hence free, and only after the bytes are copied out.
  std::free(state.buffer);
  if (!message.empty()) return imageError(ImageErrorCode::corruptData, "JPEG: " + message);
  return out;
}

Result<void> writePngFile(const PixelBuffer& px, const std::filesystem::path& path, PngCompression compression) {
  // Encoding comes first because opening truncates: a failed encode leaves an existing file as it
  // was.
  auto png = encodePng(px, compression);
  if (!png) return png.error();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return imageError(ImageErrorCode::io, "cannot create " + path.string());
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  // Flushing here brings out late write errors, such as a full disk, which the destructor would
  // swallow.
  if (!out.flush()) return imageError(ImageErrorCode::io, "cannot write " + path.string());
  return {};
}

}  // namespace zorb::ui
