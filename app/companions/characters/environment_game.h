// EnvironmentGame: gives a companion call its setting. It starts the
// companion's music track with the call; after every user turn it asks the
// dialogue service ("bg_change") whether the talk moved to another place,
// and when it did, fades the scene out and generates a background picture
// and ambient music for the new place; it also carries out the scene
// requests of the other games (show or hide a background, start or stop
// music). In its console lines it calls itself "DynamicBackgroundGame".
//
// The generators: a picture request answers base64 images, saved under the
// support folder with names made from a digest of the reply's id (never the
// id itself), ordered colour first and shown in the engine; a music request
// answers an audio file, saved in the temporary folder and looped on the
// ambient player. Pictures and music that a newer one replaced are removed,
// so the folders hold only what is shown and heard.
//
// Main loop: every operation and task runs there; the HTTP transfers run on
// the URL session's thread. A new background generation cancels the one
// before; stop cancels every task.
//   EnvironmentGame game(services);
//   game.start();
//   game.detectActions();   // the reply may change the place
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/characters/character_games.h"
#include "app/companions/characters/game_services.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

struct EnvironmentChangeResponse {
  bool environment_change = false;
  std::string environment_prompt;
  std::string ambient_sound_prompt;
};
// All three members required, of their types.
std::optional<EnvironmentChangeResponse> decodeEnvironmentChange(const std::string& json);

struct LuxuryImagesResponse {
  std::string prompt_id;
  std::vector<std::string> images_base64;
};
Result<LuxuryImagesResponse> decodeLuxuryImages(const std::string& json);

class EnvironmentGame : public EnvironmentGameControl {
 public:
  static constexpr const char* kModelName = "zorb-3-mini-vlm-burst";
  static constexpr const char* kPictureFolder = "companion-backgrounds";
  static constexpr const char* kMusicFolder = "companion-music";

  explicit EnvironmentGame(GameServices services);
  ~EnvironmentGame() override;
  EnvironmentGame(const EnvironmentGame&) = delete;
  EnvironmentGame& operator=(const EnvironmentGame&) = delete;

  void start() override;
  void stop() override;
  void detectActions() override;
  bool isRunning() const override { return isRunning_; }
  std::optional<std::string> abilitiesPrompt() const override;
  std::optional<std::string> statusPrompt() const override;

  // Scene operations.
  void showBackground(std::int64_t index) override;
  void hideBackground() override;
  void startMusic() override;
  void stopMusic() override;

  // The generators.
  void generateBackground(const std::string& prompt) override;
  void startMusicGeneration(const std::string& prompt) override;
  runtime::Task<void> generateMusic(std::string prompt);
  runtime::Task<Result<std::vector<std::filesystem::path>>> generateBackgroundImages(std::string prompt,
                                                                                     std::string character);
  runtime::Task<Result<std::filesystem::path>> downloadAmbientMusic(std::string endpoint, std::string body);
  void showGeneratedBackground(const std::vector<std::filesystem::path>& files);
  void playGeneratedAmbientMusic(const std::filesystem::path& file);
  void cancelEnvironmentGeneration() override { environmentGenerationCall_ = {}; }

  std::optional<std::string> currentAmbientSoundPrompt() const override { return currentAmbientSoundPrompt_; }
  const std::optional<std::string>& currentEnvironmentPrompt() const { return currentEnvironmentPrompt_; }
  int generationCount() const { return generationCount_; }
  bool isGeneratingBackground() const { return environmentGenerationCall_.isValid() && !environmentGenerationCall_.isDone(); }
  bool isGeneratingMusic() const { return musicGenerationCall_.isValid() && !musicGenerationCall_.isDone(); }
  ZorbAPIClient& client() { return *zorbFunctionCaller_; }

  // Whether some visible pixel has red unlike green or blue, looked at no
  // larger than 256 on its longer side; pictures beyond `maxSide` on either
  // side are refused before decoding.
  static Result<bool> imageHasColor(const std::filesystem::path& file, int maxSide = 8192);
  // `<digest of id>_<index>.png`, or `..._<index>_<k>.png` with the smallest
  // free k when that is taken.
  static std::filesystem::path pictureFile(const std::filesystem::path& folder, const std::string& promptId,
                                           std::size_t index);
  // The size the colour check examines a picture at.
  static std::pair<int, int> examinedSize(int width, int height);

 private:
  runtime::Task<void> consume(runtime::AsyncStream<ZorbEvents> events);
  void handleEnvironmentChange(const EnvironmentChangeResponse& response);
  runtime::Task<void> fadeOutScene();
  runtime::Task<void> backgroundTask(std::shared_ptr<bool> alive, std::string prompt, std::string fullPrompt);
  runtime::Task<void> musicStartRetry(std::string track);
  void stopAllMusic();
  void print(const std::string& line) const;
  std::string selectedCompanionId() const;
  std::string endpoint(bool images) const;
  // Removes the files of `folder` other than `keep`.
  static void removeOthers(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& keep);

  GameServices services_;
  std::unique_ptr<ZorbAPIClient> zorbFunctionCaller_;
  runtime::TaskHandle<void> zorbFunctionSubscription_;
  runtime::TaskHandle<void> environmentGenerationCall_;
  runtime::TaskHandle<void> musicGenerationCall_;
  runtime::TaskHandle<void> bgFadeoutCall_;
  std::optional<std::string> currentEnvironmentPrompt_;
  std::optional<std::string> currentAmbientSoundPrompt_;
  bool isRunning_ = false;
  std::optional<runtime::Clock::TimePoint> lastRunTime_;
  runtime::TaskHandle<void> startMusicTask_;
  int generationCount_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
