// The toolbar's screens as the program draws them: a sample, drawn under
// the render review's older name, shows its state as the toolbar's own
// screen does (the same app, the same chat screen).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>

#include "platform/ui/core/image_codec.h"

namespace zorb::tools {
namespace {

namespace fs = std::filesystem;

class ToolbarSceneTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir_); }

  // The picture of `screen` in the phone's light look; none when the
  // program fails.
  std::optional<ui::PixelBuffer> draw(const std::string& screen) {
    const fs::path png = dir_ / (screen + ".png");
    const fs::path home = dir_ / ("home-" + screen);
    fs::create_directories(home);
    const std::string program = ZORB_PROGRAM;
    const std::string command = "env ZORB_HOME='" + home.string() + "' '" + program + "' screens --png '" +
                                png.string() + "' --screen " + screen + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    auto image = ui::readImageFile(png);
    if (!image.ok() || !image->pixels()) return std::nullopt;
    return *image->pixels();
  }

  fs::path dir_ = fs::temp_directory_path() / ("zorb-toolbar-scene-" + std::to_string(::getpid()));
};

// The rows of `px` from `top` to `bottom` (fractions of its height), as bytes.
std::string band(const ui::PixelBuffer& px, double top, double bottom) {
  const std::size_t row = static_cast<std::size_t>(px.width) * 4;
  const auto from = static_cast<std::size_t>(px.height * top) * row;
  const auto to = static_cast<std::size_t>(px.height * bottom) * row;
  return std::string(reinterpret_cast<const char*>(px.rgba.data()) + from, to - from);
}

TEST_F(ToolbarSceneTest, ThePresetsSampleShowsTheEmptyConversationsHeaderAsTheToolbarsScreenDoes) {
  auto own = draw("toolbar-presets");
  ASSERT_TRUE(own);
  auto sample = draw("toolbar-presets-sample");
  ASSERT_TRUE(sample);
  ASSERT_EQ(own->width, sample->width);
  ASSERT_EQ(own->height, sample->height);
  // The middle of the page, below the top bar (whose image tab's dot
  // pulses) and above the presets: the header's logo.
  EXPECT_TRUE(band(*own, 0.2, 0.6) == band(*sample, 0.2, 0.6))
      << "the sample's empty conversation differs from the toolbar's";
}

}  // namespace
}  // namespace zorb::tools
