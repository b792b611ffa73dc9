// What the fuzz targets share: the input as text, and a check of a property
// a decoder promises, which stops the run with the failed condition (and so
// makes libFuzzer keep the input that broke it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zorb::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void failCheck(const char* condition, const char* file, int line, std::string_view detail = {}) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s%s%.*s\n", file, line, condition, detail.empty() ? "" : ": ",
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace zorb::fuzz

#define ZORB_FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::zorb::fuzz::failCheck(#condition, __FILE__, __LINE__))

// A Result that must hold a value; the failure names its error.
#define ZORB_FUZZ_CHECK_OK(result) \
  ((result).ok() ? static_cast<void>(0)   \
                 : ::zorb::fuzz::failCheck(#result " holds a value", __FILE__, __LINE__, (result).error().describe()))
