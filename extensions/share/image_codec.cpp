/*
 * Converts between compressed pictures and 8-bit RGBA pixels held in memory. Decoding chooses the
 * library by the leading bytes: libpng's simplified interface for PNG, libjpeg for JPEG. The
 * libjpeg work sits in helpers that take plain pointers and return a bool, because a fatal error
 * leaves them by longjmp; the public functions around them own the strings and optionals. JPEG has
 * no alpha, so decoding fills in 255 and encoding drops the channel.
 */
#include "extensions/share/image_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace zorb::share {
namespace {

// libjpeg reports a fatal error by calling error_exit; it jumps back here
// instead of ending the process.
struct JpegError {
  // Has to stay the first member: libjpeg knows only the address of this base, and jpegErrorExit
  // casts it back to the whole struct.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, so this jumps to the setjmp of whichever
// helper is running.
void jpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

// Swallows warnings and trace messages. A warning does not stop libjpeg, so a picture with
// recoverable damage can still decode.
void jpegQuiet(j_common_ptr, int) {}

// Only plain data lives in this frame, as the longjmp skips destructors.
bool decodeJpegInto(const unsigned char* data, unsigned long size, RgbaImage* out) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = jpegErrorExit;
  error.base.emit_message = jpegQuiet;
  unsigned char* row = nullptr;
  if (setjmp(error.jump)) {
    std::free(row);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Asks for three bytes per pixel, which the row size and the copy loop below rely on.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const unsigned width = info.output_width;
  const unsigned height = info.output_height;
  // The limit is 2^28 pixels, which is 1 GiB of RGBA; 16384 x 16384 just passes. The product is
  // widened first so that it cannot wrap around in 32 bits.
  if (width == 0 || height == 0 || static_cast<unsigned long long>(width) * height > (1ull << 28)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  row = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(width) * 3));
  out->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  while (info.output_scanline < height) {
    // Read before the call below, since jpeg_read_scanlines advances output_scanline.
    const unsigned y = info.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    std::uint8_t* target = out->rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (unsigned x = 0; x < width; ++x) {
      target[x * 4] = row[x * 3];
      target[x * 4 + 1] = row[x * 3 + 1];
      target[x * 4 + 2] = row[x * 3 + 2];
      target[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::free(row);
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  return true;
}

bool encodeJpegInto(const RgbaImage& image, int quality, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = jpegErrorExit;
  error.base.emit_message = jpegQuiet;
  unsigned char* row = nullptr;
  if (setjmp(error.jump)) {
    std::free(row);
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // With a null buffer coming in, libjpeg allocates the output itself; encodeJpeg frees it.
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before, and the quality after, as the
  // defaults would replace it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  row = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(image.width) * 3));
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* source = image.rgba.data() + static_cast<std::size_t>(info.next_scanline) * image.width * 4;
    // Takes R, G and B and skips the fourth byte; transparency is dropped, not blended with a
    // background.
    for (int x = 0; x < image.width; ++x) std::memcpy(row + x * 3, source + x * 4, 3);
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::free(row);
  return true;
}

std::optional<RgbaImage> decodePng(std::string_view bytes) {
  png_image png;
  // libpng expects a zeroed struct with the version filled in before reading begins.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  // Set after the header is read, which stores the file's own format here, and before
  // PNG_IMAGE_SIZE, which computes from it: 2 x 3 pixels in RGBA need 24 bytes.
  png.format = PNG_FORMAT_RGBA;
  if (png.width == 0 || png.height == 0 || static_cast<unsigned long long>(png.width) * png.height > (1ull << 28)) {
    png_image_free(&png);
    return std::nullopt;
  }
  RgbaImage out;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<RgbaImage> decodeImage(std::string_view bytes) {
  static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G'};
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPngSignature, 4) == 0) return decodePng(bytes);
  // These two bytes are the JPEG start-of-image marker.
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8) {
    RgbaImage out;
    if (decodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &out)) return out;
  }
  return std::nullopt;
}

std::optional<std::string> encodeJpeg(const RgbaImage& image, int quality) {
  // Guarantees that the row reads in encodeJpegInto stay inside the vector. A longer vector is
  // accepted and its tail ignored.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::nullopt;
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = encodeJpegInto(image, quality, &buffer, &size);
  std::optional<std::string> out;
  if (ok && buffer != nullptr) out = std::string(reinterpret_cast<const char*>(buffer), size);
  // Runs after a failed encode too; freeing null does nothing.
  std::free(buffer);
  return out;
}

}  // namespace zorb::share
