// The attachments tiles' world: a real attachment store (no backend: its
// list is set directly, as a finished download would), a window, and a
// preview folder of the test's own that is removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/chat/assets_manager.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation::testing {

class AttachmentsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = chat::AssetsManager::create({.loop = &loop_, .backend = [] { return nullptr; }});
  }
  void TearDown() override {
    std::filesystem::remove_all(previews_);
  }

  static models::MessageAttachment attachment(std::string id, models::FileMimeType type,
                                              std::optional<std::string> name = std::nullopt) {
    return {.localID = std::move(id), .mimeType = type, .filename = std::move(name)};
  }
  static models::Asset asset(std::string id, models::FileMimeType type, std::vector<std::uint8_t> data) {
    models::Asset a;
    a.localID = std::move(id);
    a.mimeType = type;
    a.data = std::move(data);
    return a;
  }
  static std::vector<std::uint8_t> bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }
  // A small real PNG.
  static std::vector<std::uint8_t> png() {
    ui::PixelBuffer pixels(4, 3);
    return ui::encodePng(pixels).value();
  }
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void publish(std::vector<models::Asset> assets) { store_->assets.send(std::move(assets)); }

  runtime::MainLoop loop_;
  std::shared_ptr<chat::AssetsManager> store_;
  ui::TestApp app_;
  std::filesystem::path previews_ =
      std::filesystem::temp_directory_path() / ("attachment-previews-test-" + std::to_string(::getpid()));
};

}  // namespace zorb::conversation::testing
