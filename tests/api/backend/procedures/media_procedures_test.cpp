#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "api/backend/recorded_event.h"
#include "zorb_api/avatars.pb.h"
#include "zorb_api/media.pb.h"

namespace zorb::backend {
namespace {

using foundation::Json;
using testing::run;
using testing::value;

TEST(MediaSettingsTest, AdultContentNeedsTheSettingAndAnAdultOrUnknownBirthYear) {
  static const struct {
    const char* name;
    std::optional<MediaSettings> settings;
    bool enabled;
  } cases[] = {
      {"no user manager", std::nullopt, false},
      {"setting off", MediaSettings{.adultContent = false, .birthYear = 1970}, false},
      {"unknown birth year", MediaSettings{.adultContent = true}, true},
      {"exactly 18", MediaSettings{.adultContent = true, .birthYear = 2007}, true},
      {"17", MediaSettings{.adultContent = true, .birthYear = 2008}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(mediaAdultContentEnabled(c.settings, 2025), c.enabled) << c.name;
}

using MediaProcedures = testing::SignedInBackendFixture;

TEST_F(MediaProcedures, PostsAreCreatedLikedListedAndLinked) {
  auto created = value(run(backend_->media().createMediaPost(zorb_api::MEDIA_POST_TYPE_IMAGE, "https://img.example/1.png")));
  const std::string id = created.post().id();
  ASSERT_FALSE(id.empty());
  value(run(backend_->media().createMediaPost(zorb_api::MEDIA_POST_TYPE_VIDEO, "https://img.example/2.mp4")));

  auto feed = value(run(backend_->media().listMediaPosts(1, std::nullopt, std::nullopt)));
  ASSERT_EQ(feed.posts_size(), 1);
  EXPECT_FALSE(feed.next_cursor().empty());
  auto rest = value(run(backend_->media().listMediaPosts(1, feed.next_cursor(), std::nullopt)));
  ASSERT_EQ(rest.posts_size(), 1);
  EXPECT_EQ(rest.posts(0).id(), id);  // newest first
  auto event = context_->event("list_media_posts_start");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->properties["cursor"], "no_cursor");
  EXPECT_EQ(event->properties["source"], "no_filter");

  value(run(backend_->media().likeMediaPost(id)));
  zorb_api::ListMediaPostsFilter liked;
  liked.set_source(zorb_api::MEDIA_POST_SOURCE_LIKED);
  const std::size_t before = context_->events().size();
  auto saved = value(run(backend_->media().listMediaPosts(20, "0", liked)));
  ASSERT_EQ(saved.posts_size(), 1);
  EXPECT_TRUE(saved.posts(0).user_interaction_status().like_status());
  EXPECT_EQ(context_->events()[before].properties["cursor"], "0");
  EXPECT_EQ(context_->events()[before].properties["source"], zorb_api::MEDIA_POST_SOURCE_LIKED);
  value(run(backend_->media().unlikeMediaPost(id)));
  EXPECT_EQ(value(run(backend_->media().listMediaPosts(20, std::nullopt, liked))).posts_size(), 0);

  EXPECT_EQ(value(run(backend_->media().getMediaPost(id))).media_url(), "https://img.example/1.png");
  EXPECT_EQ(value(run(backend_->media().getMediaPost("post-missing"))).id(), "");  // no post: an empty one

  const std::string link = value(run(backend_->media().createPostLink(id)));
  EXPECT_NE(link.find("source=copy_link&platform=ios"), std::string::npos);
}

TEST_F(MediaProcedures, CompanionConversationsKeepTheirOrderAndDropTheTimes) {
  value(run(backend_->companions().startAvatarsSession("ani", std::nullopt)));
  value(run(backend_->companions().startAvatarsSession("rex", "followup-1")));
  const models::CompanionSessionMessage said{.content = "hello"};
  value(run(backend_->companions().endAvatarsSession("ani", "You are Ani.", {said}, "conv-1")));
  value(run(backend_->companions().endAvatarsSession("rex", "You are Rex.", {said}, "conv-2")));
  value(run(backend_->companions().createVanePersonalisation()));
  auto friends = value(run(backend_->companions().getCompanionConversations()));
  EXPECT_EQ(friends, (std::vector<models::FriendConversation>{{"ani", "conv-1"}, {"rex", "conv-2"}}));

  auto refused = run(backend_->companions().startAvatarsSession("", std::nullopt));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(context_->event("start_avatars_session_error"));
}

}  // namespace
}  // namespace zorb::backend
