// The input bar's world on virtual time: a main loop, the engine interface
// with recording hooks, the remote configuration, the sidebars and the
// stored settings in a real settings file, and the analytics recorded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/imagegen/input/image_mode_input_model.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"

namespace zorb::imagegen::testing {

struct RecordedEvent {
  std::string name;
  // Keeps the properties in the order they were added, which a plain nlohmann::json would sort by
  // key.
  nlohmann::ordered_json properties;
};

// One call of the engine's makeVideo hook, kept as plain values so that tests can compare them.
struct MadeVideo {
  // Empty when the image had no URL.
  std::string imageURL;
  std::string prompt;
  std::optional<std::string> mode;
  std::string source;
  // Holds the words of a spoken video, whose `prompt` is then empty; absent for a typed one.
  std::optional<std::string> speech;
};

class ImageInputWorld {
 public:
  ImageInputWorld() {
    // Shared by the worlds of one process, so that two of them alive together still get different
    // folders; the process id separates the processes.
    static std::atomic<int> counter{0};
    home_ = std::filesystem::temp_directory_path() /
            ("image-input-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    defaults_ = std::move(*foundation::UserDefaults::open(home_ / "settings.json"));
    settings_ = std::make_unique<chat::UserSettings>(*defaults_);
    // The hooks read the world's members when called, so a test can change `lastPrompt` or the
    // maps after the model has started. They capture `this`, so the world must outlive whatever
    // calls them and must stay at its address.
    engine->lastPrompt = [this] { return lastPrompt; };
    engine->imageURLToVideoGenConversationID = [this] { return videoConversations; };
    engine->imageEditConversation = [this](const std::string& id) -> std::optional<LumoraImageEditConversation> {
      auto it = editConversations.find(id);
      if (it == editConversations.end()) return std::nullopt;
      return it->second;
    };
    engine->startConnectionIfNotConnected = [this] { ++reconnects; };
    engine->sendTextPrompt = [this](const std::string& text, const std::string& id) { sentPrompts.push_back({text, id}); };
    engine->makeVideo = [this](const LumoraImage& image, const std::string& prompt, const std::optional<std::string>& mode,
                               const std::string& source, const std::optional<std::string>& speech) {
      videos.push_back({image.imageURL.value_or(""), prompt, mode, source, speech});
    };
    // Just the URL is kept; the flag passed along with the image is not recorded.
    engine->saveImage = [this](const LumoraImage& image, bool) { saved.push_back(image.imageURL.value_or("")); };
    engine->editUploadedImage = [this](const std::string& asset, const std::string& text) {
      edits.push_back({asset, text});
    };
    engine->micPermissionStatus = [this] { return micStatus; };
    engine->startCapture = [this] { ++captures; };
    engine->stopCapture = [this] {
      ++stops;
      return true;
    };
  }
  ~ImageInputWorld() { std::filesystem::remove_all(home_); }

  ImageModeInputServices services() {
    // The loop, configuration and settings are passed as plain pointers into this world, so a
    // model built from them has to be destroyed first. Test classes get that by declaring the
    // world before the model.
    return {.loop = &loop,
            .engine = engine,
            .configuration = &configuration,
            .sidebars = sidebars,
            .settings = settings_.get(),
            .hideEducation = [this] { showEducation.send(std::nullopt); },
            .cancelInflightMessage = [this](std::optional<std::string> id) -> runtime::Task<void> {
              // Runs as part of the task, so the id is recorded when the coroutine executes. A
              // missing id is recorded as an empty string.
              cancelled.push_back(id.value_or(""));
              co_return;
            },
            .videoProgressUpdated =
                [this](const std::string& key, const std::optional<std::string>&, double progress) {
                  progressUpdates.push_back({key, progress});
                },
            .event = [this](const std::string& name,
                            const foundation::Json& properties) { events.push_back({name, properties}); },
            .log = [this](const std::string& line) { logs.push_back(line); },
            .makeRequestID = [this] { return "req-" + std::to_string(++requestCounter); }};
  }

  // The configuration as loaded with its defaults.
  void loadDefaults() {
    // Until this is called the values are absent, which the model treats differently from false or
    // a number: limits do not apply and tips are held back.
    configuration.ios_lumora_enable_camera_popover.send(false);
    configuration.ios_lumora_user_uploaded_image_custom_options_enabled.send(false);
    configuration.ios_lumora_should_show_speak_tip.send(false);
    configuration.ios_lumora_should_show_upload_tip.send(false);
    configuration.ios_lumora_should_show_speak_tip_after_feed_opened_n_times.send(2);
    configuration.ios_lumora_should_show_upload_tip_after_feed_opened_n_times.send(2);
    configuration.ios_lumora_speech_prompt_max_chars.send(200);
    configuration.ios_lumora_prompt_max_chars.send(350);
  }

  std::size_t eventsNamed(const std::string& name) const {
    std::size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& e : events) n += e.name == name;
    return n;
  }

  chat::UserSettings& settings() { return *settings_; }
  void advance(double seconds) {
    // Fractions of a second are converted to the loop's own unit, so tests can stop just short of
    // a deadline, as with 5.9 of 6 seconds.
    loop.advance(std::chrono::duration_cast<runtime::MainLoop::Duration>(std::chrono::duration<double>(seconds)));
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::shared_ptr<ImageInputEngine> engine = std::make_shared<ImageInputEngine>();
  ImageInputConfiguration configuration;
  std::shared_ptr<shell::SidebarsManager> sidebars = std::make_shared<shell::SidebarsManager>();
  // Starts with a value, so that a test can see hideEducation empty it.
  runtime::CurrentValueSubject<std::optional<std::string>> showEducation{std::string("tip")};

  std::optional<LumoraPrompt> lastPrompt;
  std::map<std::string, std::string> videoConversations;
  std::map<std::string, LumoraImageEditConversation> editConversations;
  voice::ZorbSpeechPermissionStatus micStatus = voice::ZorbSpeechPermissionStatus::granted;

  int reconnects = 0;
  int captures = 0;
  int stops = 0;
  // Raised before use, so the first id handed out is "req-1".
  int requestCounter = 0;
  std::vector<std::pair<std::string, std::string>> sentPrompts;
  std::vector<MadeVideo> videos;
  std::vector<std::string> saved;
  std::vector<std::pair<std::string, std::string>> edits;
  std::vector<std::string> cancelled;
  std::vector<std::pair<std::string, double>> progressUpdates;
  std::vector<RecordedEvent> events;
  std::vector<std::string> logs;

 private:
  std::filesystem::path home_;
  // Declared before `settings_`, which is built on it, and therefore destroyed after it.
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::unique_ptr<chat::UserSettings> settings_;
};

// A media item; uploaded ones point at the upload asset host.
inline LumoraImage item(bool uploaded, std::optional<std::string> url, std::optional<std::string> assetId = std::nullopt) {
  LumoraImage image;
  // The same for all items made here; tests tell them apart by URL or asset id.
  image.stableID = "s";
  // `url` is just the file name: with `uploaded` true, "u.png" ends up on the upload host,
  // otherwise on the host of generated images. Without a name the image has no URL.
  if (url) image.imageURL = (uploaded ? "https://uploads.zorb.dev/" : "https://assets.zorb.app/") + *url;
  image.assetId = std::move(assetId);
  // An upload still without its URL is marked as the user's own.
  if (uploaded && !url) image.overrideIsUserUploaded = true;
  return image;
}

}  // namespace zorb::imagegen::testing
