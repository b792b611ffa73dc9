/*
 * Turns change notifications into spans that start and end at once. Each listener first drops a
 * notification whose old and new values match, then passes a name and optional attributes to
 * recordChangeSpan, which locks the weak tracer for the length of the call.
 */
#include "app/telemetry/change_tracers.h"

namespace zorb::telemetry {

void recordChangeSpan(const Tracer::Weak& weak, const std::string& name,
                      const std::vector<std::pair<std::string, std::optional<std::string>>>& attributes) {
  const auto tracer = weak.lock();
  if (!tracer) return;
  auto builder = tracer->spanBuilder(name);
  for (const auto& [key, value] : attributes) {
    // An absent value adds no attribute at all, so the first screen of a run yields a span with
    // only "screen.name.current".
    if (value) builder.setAttribute(key, *value);
  }
  builder.startSpan()->end();
}

void ScreenNameChangeTracer::screenNameDidChange(const std::optional<std::string>& previous,
                                                 const std::optional<std::string>& current) {
  if (previous == current) return;
  recordChangeSpan(tracer_, "screen.change", {{"screen.name.current", current}, {"screen.name.previous", previous}});
}

void SessionChangeTracer::sessionDidChange(const SessionID& previous, const SessionID& current) {
  if (previous == current) return;
  recordChangeSpan(tracer_, "sessionId.change", {{"session.id_previous", previous.text()}, {"session.id", current.text()}});
}

void UserChangeTracer::userDidChange(const std::optional<ChronosphereUser>& previous,
                                     const std::optional<ChronosphereUser>& current) {
  if (sameUser(previous, current)) return;
  // The order of the tests matters only once both sides are known to differ: no previous user
  // means a start, no current user an end, and two different users a change.
  const char* name = !previous ? "user.session.start" : !current ? "user.session.end" : "user.change";
  // Reads one optional field through a member pointer and gives nullopt when there is no user. The
  // id is not optional, so it is wrapped separately below. Signing out user "7" thus sends
  // "user.id.previous" as "7" and no "user.id".
  auto field = [](const std::optional<ChronosphereUser>& u, std::optional<std::string> ChronosphereUser::*member) {
    return u ? (*u).*member : std::nullopt;
  };
  recordChangeSpan(tracer_, name,
                   {{"user.email", field(current, &ChronosphereUser::email)},
                    {"user.id", current ? std::optional<std::string>(current->id) : std::nullopt},
                    {"user.full_name", field(current, &ChronosphereUser::name)},
                    {"user.name", field(current, &ChronosphereUser::username)},
                    {"user.email.previous", field(previous, &ChronosphereUser::email)},
                    {"user.id.previous", previous ? std::optional<std::string>(previous->id) : std::nullopt},
                    {"user.full_name.previous", field(previous, &ChronosphereUser::name)},
                    {"user.name.previous", field(previous, &ChronosphereUser::username)}});
}

}  // namespace zorb::telemetry
