#include "app/root/companion_call_journal.h"

#include <filesystem>
#include <set>
#include <utility>

#include "app/voice/session/voice_manager.h"

namespace zorb::root {

namespace {

namespace fs = std::filesystem;

std::uintmax_t fileSize(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  return error ? 0 : size;
}

class JournaledSession final : public companions::CharacterVoiceSession {
 public:
  JournaledSession(std::unique_ptr<companions::CharacterVoiceSession> inner, CallJournal journal)
      : inner_(std::move(inner)), journal_(std::move(journal)) {}
  bool cameraEnabled() const override { return inner_->cameraEnabled(); }
  bool playbackDone() const override { return inner_->playbackDone(); }
  bool isConnected() const override { return inner_->isConnected(); }
  void setCutScenePlaying(bool playing) override { inner_->setCutScenePlaying(playing); }
  void sendUserTextItem(const std::string& text) override {
    journal_("said for the companion: " + text);
    inner_->sendUserTextItem(text);
  }
  void send(const voice::RealtimeEvent& event) override {
    if (event.session) noteSessionUpdate(*event.session);
    inner_->send(event);
  }
  void playSoundEffect(const fs::path& file) override {
    journal_("sound effect: " + file.filename().string());
    inner_->playSoundEffect(file);
  }
  void fadeMusic(float target, double duration) override { inner_->fadeMusic(target, duration); }
  void fadeAmbientMusic(float target, double duration) override { inner_->fadeAmbientMusic(target, duration); }
  void startMusic(const std::string& track) override {
    journal_("music: " + track);
    inner_->startMusic(track);
  }
  void playAmbientMusic(const fs::path& file) override {
    journal_("ambient music: " + file.string() + " (" + std::to_string(fileSize(file)) + " bytes)");
    inner_->playAmbientMusic(file);
  }
  void stopMusic() override { inner_->stopMusic(); }
  void stopAmbientMusic() override { inner_->stopAmbientMusic(); }
  bool isMusicPlaying() const override { return inner_->isMusicPlaying(); }
  bool isAmbientMusicPlaying() const override { return inner_->isAmbientMusicPlaying(); }

 private:
  void noteSessionUpdate(const voice::RealtimeSession& session) {
    const std::string instructions = session.instructions.value_or("");
    journal_("session update: voice " + session.voice.value_or("-") + ", tools " + session.tools.value_or("-") +
             ", instructions " + std::to_string(instructions.size()) + " characters");
    std::set<std::string> lines;
    for (std::size_t start = 0; start <= instructions.size();) {
      std::size_t end = instructions.find('\n', start);
      if (end == std::string::npos) end = instructions.size();
      std::string line = instructions.substr(start, end - start);
      if (line.find_first_not_of(' ') != std::string::npos) {
        if (!lastLines_.count(line)) journal_("instructions now: " + line);
        lines.insert(std::move(line));
      }
      start = end + 1;
    }
    lastLines_ = std::move(lines);
  }

  std::unique_ptr<companions::CharacterVoiceSession> inner_;
  CallJournal journal_;
  std::set<std::string> lastLines_;
};

class JournaledScene final : public companions::EngineGameScene {
 public:
  JournaledScene(companions::RenderingEngineManager* engine, companions::CharacterVoiceSession* session, CallJournal journal)
      : EngineGameScene(engine, session), journal_(std::move(journal)) {}
  void playEffects(const std::vector<std::int64_t>& effects) override {
    std::string list;
    for (std::int64_t e : effects) list += (list.empty() ? "" : ", ") + std::to_string(e);
    journal_("scene: effects " + list);
    EngineGameScene::playEffects(effects);
  }
  void playAnimation(std::int32_t command) override {
    journal_("scene: animation " + std::to_string(command));
    EngineGameScene::playAnimation(command);
  }
  void buffState(std::int64_t state) override {
    journal_("scene: buff state " + std::to_string(state));
    EngineGameScene::buffState(state);
  }
  void changeActiveBackground(std::int64_t index) override {
    journal_("scene: background " + std::to_string(index));
    EngineGameScene::changeActiveBackground(index);
  }
  void loadDynamicBackground(const fs::path& first, const fs::path& second, float a, float b) override {
    journal_("scene: pictures " + first.string() + " and " + second.string() + " (" + std::to_string(a) + ", " +
             std::to_string(b) + ")");
    EngineGameScene::loadDynamicBackground(first, second, a, b);
  }

 private:
  CallJournal journal_;
};

class JournaledCall final : public voice::VoiceCompanions {
 public:
  JournaledCall(std::unique_ptr<companions::CompanionCall> call, CallJournal journal)
      : call_(std::move(call)), journal_(std::move(journal)) {}
  void interruptSpeech() override { call_->interruptSpeech(); }
  void finishSpeech(const std::string& id) override { call_->finishSpeech(id); }
  voice::SpeechAnimationPipeline* speechAnimation() override { return call_->speechAnimation(); }
  void startCharacter() override {
    journal_("call started");
    call_->startCharacter();
  }
  void stopCharacter() override {
    journal_("call stopped");
    call_->stopCharacter();
  }
  voice::RealtimeSession voiceSessionConfiguration() override { return call_->voiceSessionConfiguration(); }
  void setUserSpeaking(bool speaking) override { call_->setUserSpeaking(speaking); }
  void restartSilenceTimer() override { call_->restartSilenceTimer(); }
  void scheduleUserTextAppend(const std::string& text) override { call_->scheduleUserTextAppend(text); }
  void appendAssistantText(const std::string& delta) override { call_->appendAssistantText(delta); }
  void handleFunctionCall(const std::string& arguments) override {
    journal_("tool call: " + arguments);
    call_->handleFunctionCall(arguments);
  }
  void setSkipNextIntro(bool skip) override { call_->setSkipNextIntro(skip); }
  void recordUserAudio(const std::string& bytes) override { call_->recordUserAudio(bytes); }
  void recordSilentFrames(std::size_t count) override { call_->recordSilentFrames(count); }
  bool isInShareMode() const override { return call_->isInShareMode(); }
  bool isEngineViewReady() const override { return call_->isEngineViewReady(); }
  void enterShareMode(std::function<void(std::optional<std::string>)> done) override {
    call_->enterShareMode(std::move(done));
  }

 private:
  std::unique_ptr<companions::CompanionCall> call_;
  CallJournal journal_;
};

}  // namespace

std::unique_ptr<companions::CharacterVoiceSession> journaledSession(std::unique_ptr<companions::CharacterVoiceSession> inner,
                                                                    CallJournal journal) {
  return std::make_unique<JournaledSession>(std::move(inner), std::move(journal));
}

std::shared_ptr<companions::GameScene> journaledScene(companions::RenderingEngineManager* engine,
                                                      companions::CharacterVoiceSession* session, CallJournal journal) {
  return std::make_shared<JournaledScene>(engine, session, std::move(journal));
}

std::unique_ptr<voice::VoiceCompanions> journaledCall(std::unique_ptr<companions::CompanionCall> call, CallJournal journal) {
  return std::make_unique<JournaledCall>(std::move(call), std::move(journal));
}

}  // namespace zorb::root
