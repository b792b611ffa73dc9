/*
 * Checks two helpers for views: one rebuilds its content whenever a credential is published, the
 * other plays haptic impacts when the user's setting allows it. The first runs in a test app whose
 * time is advanced by hand between publishing and looking for text. The second writes to a
 * recorder, so the tests can compare what was played with what was asked for.
 */
#include "app/telemetry/analytics_view_utilities.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::telemetry {
namespace {

using namespace ui::nodes;

TEST(CredentialsAccessor, ContentFollowsEveryPublishedCredentialIncludingNone) {
  ui::TestApp app;
  runtime::CurrentValueSubject<std::optional<std::string>> credentials(std::string("anon-1"));
  int builds = 0;
  // The current value is passed beside the subject, so the first build already shows \"user
  // anon-1\" with nothing sent.
  app.setRoot(CredentialsAccessor<std::string>(credentials, credentials.value(),
                                               [&](const std::optional<std::string>& c) {
                                                 ++builds;
                                                 return Text(c ? "user " + *c : "signed out");
                                               }));
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byText("user anon-1")), nullptr);
  credentials.send(std::string("ada"));
  // The published value is looked for only after the app has been advanced.
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byText("user ada")), nullptr);
  credentials.send(std::nullopt);
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byText("signed out")), nullptr);
  // A lower bound, one build for each value shown; extra rebuilds are allowed.
  EXPECT_GE(builds, 3);
}

TEST(HapticImpacts, PlayOnTheStyleGeneratorOnlyWhenTheSettingIsOn) {
  ui::SystemRecorder system;
  HapticImpacts haptics(system);
  haptics.performHapticImpact(ui::ImpactStyle::heavy, false);
  haptics.performHapticImpact(ui::ImpactStyle::heavy, std::nullopt);  // no user manager
  EXPECT_TRUE(system.haptics.empty());
  // Generators are made on demand, so a refused impact must not create one.
  EXPECT_EQ(haptics.generatorCount(), 0);

  // Five impacts need four generators: medium comes first and creates the light one, which the
  // light case then reuses.
  static const struct { ui::ImpactStyle style; ui::HapticKind played; } cases[] = {
      {ui::ImpactStyle::medium, ui::HapticKind::impactLight},  // the light generator
      {ui::ImpactStyle::light, ui::HapticKind::impactLight},
      {ui::ImpactStyle::heavy, ui::HapticKind::impactHeavy},
      {ui::ImpactStyle::soft, ui::HapticKind::impactSoft},
      {ui::ImpactStyle::rigid, ui::HapticKind::impactRigid},
  };
  for (const auto& c : cases) {
    haptics.performHapticImpact(c.style, true);
    ASSERT_FALSE(system.haptics.empty());
    EXPECT_EQ(system.haptics.back(), c.played);
  }
  EXPECT_EQ(system.haptics.size(), 5u);
  EXPECT_EQ(haptics.generatorCount(), 4);  // light (shared with medium), heavy, soft, rigid
}

}  // namespace
}  // namespace zorb::telemetry
