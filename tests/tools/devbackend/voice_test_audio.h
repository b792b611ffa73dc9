// Audio for the voice tests: tones at a level, silence, their concatenation,
// and how many words two transcripts share.
#pragma once

#include <cctype>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zorb::devbackend::testing {

inline std::vector<float> tone(double seconds, double dbfs, int rate = 24000, double hz = 440) {
  const double amplitude = std::pow(10.0, dbfs / 20.0) * std::sqrt(2.0);
  std::vector<float> out(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}
inline std::vector<float> silence(double seconds, int rate = 24000) { return std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f); }
inline std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    std::string clean;
    for (char c : w) {
      if (std::isalpha(static_cast<unsigned char>(c))) clean.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (!clean.empty()) out.insert(clean);
  }
  return out;
}
inline std::size_t overlap(const std::string& a, const std::string& b) {
  std::size_t n = 0;
  const auto wb = wordsOf(b);
  for (const auto& w : wordsOf(a)) n += wb.count(w);
  return n;
}

}  // namespace zorb::devbackend::testing
