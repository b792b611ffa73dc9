// FunctionLibrary: the shader functions of the app, registered by name and
// looked up when a render pipeline is built. A vertex function gives the
// clip-space position (x and y from -1 to 1, y up) of a vertex from its
// index; a fragment function gives the straight-alpha colour of a pixel
// from the pixel's centre (in drawable pixels, y down), the drawable size
// and the bytes set at fragment buffer index 0.
//
// `defaultLibrary()` stands for the app bundle's default library: the app
// registers its functions there once at start-up. Lookups and registrations
// may come from any thread.
//
//   FunctionLibrary::defaultLibrary().addFragment("sky", [](const FragmentInput& in) { return Rgba{0, 0, 1, 1}; });
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace zorb::metal {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

struct ClipPosition {
  float x = 0, y = 0;
};

struct FragmentInput {
  float x = 0, y = 0;            // pixel centre
  float width = 0, height = 0;   // drawable size in pixels
  std::span<const std::uint8_t> buffer0;  // fragment bytes at index 0
};

using VertexFunction = std::function<ClipPosition(std::uint32_t vertexID)>;
using FragmentFunction = std::function<Rgba(const FragmentInput&)>;

struct ShaderFunction {
  std::string name;
  VertexFunction vertex;      // set for a vertex function
  FragmentFunction fragment;  // set for a fragment function
};

class FunctionLibrary {
 public:
  static FunctionLibrary& defaultLibrary();

  void addVertex(const std::string& name, VertexFunction fn);
  void addFragment(const std::string& name, FragmentFunction fn);
  void remove(const std::string& name);
  // Nothing when no function of that name is registered.
  std::optional<ShaderFunction> makeFunction(const std::string& name) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ShaderFunction> functions_;
};

}  // namespace zorb::metal
