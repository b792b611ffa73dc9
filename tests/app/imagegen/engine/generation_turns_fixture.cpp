#include "app/imagegen/engine/generation_turns_fixture.h"

#include <fstream>
#include <optional>

#include "app/chat/conversations_manager.h"
#include "platform/runtime/task_handle.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

GenerationTurnsTest::GenerationTurnsTest() : ImageGenBackendFixture("imagegen-turns") {}
GenerationTurnsTest::~GenerationTurnsTest() = default;

void GenerationTurnsTest::SetUp() {
  ImageGenBackendFixture::SetUp();
  if (HasFatalFailure()) return;
  makeManager();
}

void GenerationTurnsTest::TearDown() {
  subs_.clear();
  ImageGenBackendFixture::TearDown();
}

void GenerationTurnsTest::makeManager(std::chrono::milliseconds creationTimeout) {
  manager_ = std::make_unique<ImageGenerationManager>(
      loop_, ImageGenerationManager::Dependencies{
                 .sockets = sockets_->factory(),
                 .session = &session_,
                 .settings = settings_.get(),
                 .feedURL = [] { return std::string("ws://127.0.0.1:9/ws/lumora/listen"); },
                 .assetOrigins = {web_.baseURL()},
                 .isSignedIn = [] { return false; },
                 .backend = [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend_; },
                 .recordEvent = [this](const FeedAnalyticsEvent& e) { events_.push_back(e); },
                 .home = home_,
                 .log = FeedLog{.log = [this](std::string_view line, telemetry::LogLevel) { logs_.emplace_back(line); },
                                .print = [this](std::string_view line) { printed_.emplace_back(line); }},
                 .conversations = [this] { return store_; },
                 .reconnectConversation = [this](std::string localID,
                                                 std::string conversationID) -> runtime::Task<Result<void>> {
                   reconnects_.push_back(localID + " " + conversationID);
                   auto slept = co_await runtime::sleep(reconnectTime_);
                   if (!slept) co_return slept.error();
                   co_return Result<void>();
                 },
                 .conversationCreationTimeout = creationTimeout});
  subs_.clear();
  subs_.push_back(manager_->signals().showErrorMessage().sink([this](const std::optional<LumoraToastMessage>& t) {
    if (t) toasts_.push_back(*t);
  }));
  subs_.push_back(store_->channels().videoStreamed().sink([this](const chat::VideoStreamed& v) { videos_.push_back(v); }));
  subs_.push_back(store_->channels().audioStreamed().sink([this](const chat::AudioStreamed& a) { audios_.push_back(a); }));
}

void GenerationTurnsTest::settle(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  runUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

fs::path GenerationTurnsTest::download(const std::string& url, const std::string& name) {
  std::optional<Result<http::HttpResponse>> answer;
  auto task = [](http::UrlSession* session, std::string url,
                 std::optional<Result<http::HttpResponse>>* out) -> runtime::Task<void> {
    http::HttpRequest request;
    request.url = std::move(url);
    out->emplace(co_await session->data(std::move(request)));
  }(&session_, url, &answer);
  auto handle = runtime::spawn(loop_, std::move(task));
  EXPECT_TRUE(runUntil([&] { return handle.isDone(); }));
  const fs::path file = home_ / name;
  if (!answer || !*answer || (**answer).statusCode != 200) return {};
  std::ofstream(file, std::ios::binary) << (**answer).body;
  return file;
}

bool GenerationTurnsTest::hasEvent(const std::string& name, const std::string& key, const std::string& value) const {
  for (const auto& e : events_) {
    if (e.name != name) continue;
    if (key.empty()) return true;
    auto it = e.properties.find(key);
    if (it != e.properties.end() && it->second == value) return true;
  }
  return false;
}

bool GenerationTurnsTest::logged(const std::string& text) const {
  for (const auto& line : logs_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

LumoraImage GenerationTurnsTest::picture(std::string url, double videoProgress) {
  LumoraImage image;
  image.imageURL = std::move(url);
  image.progress = 100;
  image.videoProgress = videoProgress;
  return image;
}

}  // namespace zorb::imagegen
