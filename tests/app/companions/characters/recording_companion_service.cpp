#include "recording_companion_service.h"

#include "tools/devbackend/account_registry.h"

namespace zorb::companions::testing {

RecordingCompanionService::RecordingCompanionService()
    : accounts(std::make_unique<devbackend::AccountRegistry>()) {
  cookie = accounts->signIn({"google:alice@example.com", prod_auth::GOOGLE_OAUTH2, "alice@example.com", "", ""}).cookie;
}

RecordingCompanionService::~RecordingCompanionService() = default;

void RecordingCompanionService::route(const std::string& path,
                                      std::function<Reply(const nlohmann::json& body)> answer) {
  web.route(path, [this, answer = std::move(answer)](
                      const devbackend::DevWebServer::Request& request) -> devbackend::DevWebServer::Response {
    rpc::Headers headers;
    if (auto c = request.headers.find("cookie"); c != request.headers.end()) headers["cookie"].push_back(c->second);
    {
      std::lock_guard lock(mutex);
      bodies.push_back(request.body);
      cookies.push_back(request.headers.count("cookie") ? request.headers.at("cookie") : "");
    }
    std::optional<std::string> session = devbackend::sessionCookieOf(headers);
    if (!session || !accounts->session(*session)) return {401, "application/json", R"({"error":"unauthorized"})", {}};
    Reply reply = answer(nlohmann::json::parse(request.body, nullptr, false));
    return {reply.status, reply.contentType, reply.body, {}};
  });
}

std::vector<std::string> RecordingCompanionService::allBodies() {
  std::lock_guard lock(mutex);
  return bodies;
}

nlohmann::json RecordingCompanionService::lastBody() {
  std::lock_guard lock(mutex);
  return bodies.empty() ? nlohmann::json() : nlohmann::json::parse(bodies.back(), nullptr, false);
}

std::size_t RecordingCompanionService::count() {
  std::lock_guard lock(mutex);
  return bodies.size();
}

std::string RecordingCompanionService::lastCookie() {
  std::lock_guard lock(mutex);
  return cookies.empty() ? "" : cookies.back();
}

std::optional<session::Credentials> RecordingCompanionService::credentials() const {
  return session::Credentials::authed({cookie, std::nullopt, std::nullopt});
}

}  // namespace zorb::companions::testing
