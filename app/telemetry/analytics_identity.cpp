/*
 * Turns a user's properties and settings into the form each telemetry client takes, and records
 * the outcome of conversion updates. analyticsProperties() builds the one list that feature flags
 * and product analytics share, while the crash reporter and the messaging client are given their
 * own smaller choice of fields. identifyUser() and resetUser() skip a client that is not set.
 */
#include "app/telemetry/analytics_identity.h"

#include "platform/featureflags/feature_flag_client.h"

namespace zorb::telemetry {

// Optional values that are none are left out, not sent as empty text, and flags become "yes" or
// "no". Without userManager the two settings entries are missing altogether, which differs from
// "no".
std::vector<std::pair<std::string, std::string>> analyticsProperties(
    const UserProperties& p, const std::optional<UserManagerSettings>& userManager) {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back("name", p.name);
  if (p.vaneUsername) out.emplace_back("vaneUsername", *p.vaneUsername);
  out.emplace_back("hasChatgpt", p.hasChatgpt ? "yes" : "no");
  if (p.email) out.emplace_back("email", *p.email);
  if (p.birthYear) out.emplace_back("birthYear", std::to_string(*p.birthYear));
  if (p.signInMethod) out.emplace_back("signInMethod", *p.signInMethod);
  out.emplace_back("domricWaitlisted", p.domricWaitlisted ? "yes" : "no");
  out.emplace_back("lumoraWaitlisted", p.lumoraWaitlisted ? "yes" : "no");
  if (userManager) {
    // Age is the difference of calendar years: 2025 with birth year 2007 gives 18 and passes, 2008
    // gives 17 and does not. An unknown birth year passes.
    const bool adult = !userManager->birthYear || userManager->currentYear - *userManager->birthYear >= 18;
    out.emplace_back("enableNSFW", userManager->enableNSFWVoice && adult ? "yes" : "no");
    out.emplace_back("enableKidsMode", userManager->enableKidsMode ? "yes" : "no");
  }
  return out;
}

featureflags::FeatureFlagUser featureFlagUser(const std::string& userID, const std::string& locale,
                                              const UserProperties& properties,
                                              const std::optional<UserManagerSettings>& userManager) {
  featureflags::FeatureFlagUser user;
  user.userID = userID;
  user.locale = locale;
  for (auto& [k, v] : analyticsProperties(properties, userManager)) user.custom[k] = v;
  return user;
}

// Only the id, the name and vaneUsername go to the crash reporter; the email and birth year stay
// out.
void setCrashReporterUser(crashreport::CrashReporter& reporter, const std::string& userID,
                          const UserProperties& properties) {
  reporter.setUser({userID, properties.name, properties.vaneUsername});
}

void setMessagingUserAttributes(messaging::MessagingClient& messaging, const std::string& userID,
                                const UserProperties& properties) {
  messaging::UserAttributes attributes;
  attributes.userId = userID;
  attributes.name = properties.name;
  if (properties.vaneUsername) attributes.customAttributes["vaneUsername"] = *properties.vaneUsername;
  attributes.customAttributes["hasChatgpt"] = properties.hasChatgpt;
  attributes.customAttributes["platform"] = std::string("iOS");
  if (properties.email) attributes.email = properties.email;
  const auto current = messaging.loggedInUserAttributes();
  // Updates in place only when the client already holds this same user; with nobody logged in, or
  // another id, the attributes go through a login.
  if (current && current->userId == userID) {
    messaging.updateUser(attributes);
  } else {
    messaging.loginUser(std::move(attributes));
  }
}

void identifyUser(AnalyticsClients& clients, const std::string& userID, const UserProperties& properties,
                  const std::string& locale, const std::optional<UserManagerSettings>& userManager,
                  std::function<void()> completion) {
  if (clients.featureFlags) {
    // The callback captures copies of the members it needs, not the clients struct, so it does not
    // depend on that reference when it runs later. With an analytics client, completion is passed
    // on to handleFeatureFlagUserUpdate; otherwise it is called here, if set, whatever the error.
    clients.featureFlags->updateUser(
        featureFlagUser(userID, locale, properties, userManager),
        [analytics = clients.analytics, announce = clients.announce, userID,
         completion](std::optional<std::string> error) {
          if (analytics) {
            handleFeatureFlagUserUpdate(*analytics, announce, error, userID, completion);
          } else if (completion) {
            completion();
          }
        });
  }
  // Does not wait for the feature-flag callback, and names the user before setting the properties
  // that belong to them.
  if (clients.productAnalytics) {
    clients.productAnalytics->identify(userID, true);
    analytics::Properties people;
    for (auto& [k, v] : analyticsProperties(properties, userManager)) people[k] = v;
    clients.productAnalytics->peopleSet(people);
  }
}

void resetUser(AnalyticsClients& clients, const std::string& locale) {
  // Sends no user id and no custom values but keeps the locale.
  if (clients.featureFlags) clients.featureFlags->updateUser({std::nullopt, locale, {}});
  if (clients.productAnalytics) clients.productAnalytics->reset();
}

// None when the key is absent or holds something other than a 64-bit integer; a stored 0 is
// returned as 0, so callers must test the optional and not the number.
std::optional<std::int64_t> storedConversionValue(const foundation::UserDefaults& defaults) {
  const auto value = defaults.object("SKANLastConversionValue");
  if (!value) return std::nullopt;
  if (const auto* i = value->get<std::int64_t>()) return *i;
  return std::nullopt;
}

// Success logs the event and stores 0, which storedConversionValue() then returns. A failure only
// logs, leaving the stored value as it was.
void handleConversionValueUpdate(ZorbAnalytics& analytics, foundation::UserDefaults& defaults,
                                 const std::optional<AdNetworkError>& error) {
  if (!error) {
    analytics.logEvent("skad_network_update_conversion_success", std::nullopt,
                       AnalyticsProperties{{"value", std::int64_t{0}}}, allTrackers());
    defaults.set("SKANLastConversionValue", std::int64_t{0});
    return;
  }
  AnalyticsProperties properties{{"value", std::int64_t{0}}, {"error", error->localizedDescription}};
  // The code is sent as text, 7 as "7", and the key is left out when the error has none.
  if (error->code) properties["errorCode"] = std::to_string(*error->code);
  analytics.logEvent("skad_network_update_conversion_error", std::nullopt, properties, allTrackers());
}

}  // namespace zorb::telemetry
