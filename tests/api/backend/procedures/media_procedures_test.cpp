/*
 * Checks the rule for adult content on its own, then runs the media and companion calls against
 * the fixture's server. The server keeps posts, likes and sessions during a test, so later
 * listings show what earlier calls did. Events recorded in context_ are checked next to the
 * results, by name or, where a name repeats, by position.
 */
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

// Age is the plain difference of years: 2025 - 2007 = 18 passes, 2025 - 2008 = 17 does not.
TEST(MediaSettingsTest, AdultContentNeedsTheSettingAndAnAdultOrUnknownBirthYear) {
  static const struct {
    const char* name;
    // Missing settings and a missing birth year differ: the first turns adult content off, the
    // second does not stand in its way.
    std::optional<MediaSettings> settings;
    bool enabled;
  } cases[] = {
      {"no user manager", std::nullopt, false},
      {"setting off", MediaSettings{.adultContent = false, .birthYear = 1970}, false},
      {"unknown birth year", MediaSettings{.adultContent = true}, true},
      {"exactly 18", MediaSettings{.adultContent = true, .birthYear = 2007}, true},
      {"17", MediaSettings{.adultContent = true, .birthYear = 2008}, false},
  };
  // The current year is passed in as 2025, so the results do not change with the clock.
  for (const auto& c : cases) EXPECT_EQ(mediaAdultContentEnabled(c.settings, 2025), c.enabled) << c.name;
}

using MediaProcedures = testing::SignedInBackendFixture;

TEST_F(MediaProcedures, PostsAreCreatedLikedListedAndLinked) {
  using imagegen::MediaPostType;
  auto created = value(run(backend_->media().createMediaPost(MediaPostType::image, "https://img.example/1.png")));
  const std::string id = created.id;
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(created.mediaType, MediaPostType::image);
  EXPECT_EQ(created.mediaURL, "https://img.example/1.png");
  // Created second, so this video must head the feed and the image must come on the next page.
  EXPECT_EQ(value(run(backend_->media().createMediaPost(MediaPostType::video, "https://img.example/2.mp4"))).mediaType,
            MediaPostType::video);

  auto feed = value(run(backend_->media().listMediaPosts(1, std::nullopt, std::nullopt)));
  ASSERT_EQ(feed.posts.size(), 1u);
  EXPECT_EQ(feed.posts[0].mediaType, MediaPostType::video);
  EXPECT_FALSE(feed.nextCursor.empty());
  auto rest = value(run(backend_->media().listMediaPosts(1, feed.nextCursor, std::nullopt)));
  ASSERT_EQ(rest.posts.size(), 1u);
  EXPECT_EQ(rest.posts[0].id, id);  // newest first
  EXPECT_FALSE(rest.posts[0].liked);
  // These properties belong to the first listing, which passed neither cursor nor filter; the
  // second one had a cursor.
  auto event = context_->event("list_media_posts_start");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->properties["cursor"], "no_cursor");
  EXPECT_EQ(event->properties["source"], "no_filter");

  value(run(backend_->media().likeMediaPost(id)));
  const imagegen::MediaPostFilter liked{.source = imagegen::MediaPostSource::liked};
  // Earlier listings recorded the same event name, so the position marks where the next call's
  // events begin.
  const std::size_t before = context_->events().size();
  auto saved = value(run(backend_->media().listMediaPosts(20, "0", liked)));
  ASSERT_EQ(saved.posts.size(), 1u);
  EXPECT_TRUE(saved.posts[0].liked);
  EXPECT_EQ(context_->events()[before].properties["cursor"], "0");
  // With a filter the property holds the protocol's enum value, not a text.
  EXPECT_EQ(context_->events()[before].properties["source"], zorb_api::MEDIA_POST_SOURCE_LIKED);
  value(run(backend_->media().unlikeMediaPost(id)));
  EXPECT_TRUE(value(run(backend_->media().listMediaPosts(20, std::nullopt, liked))).posts.empty());

  EXPECT_EQ(value(run(backend_->media().getMediaPost(id))).mediaURL, "https://img.example/1.png");
  // A missing post is a success, so ok() alone does not tell a caller that the post exists.
  EXPECT_EQ(value(run(backend_->media().getMediaPost("post-missing"))), imagegen::MediaPost());  // no post: an empty one

  const std::string link = value(run(backend_->media().createPostLink(id)));
  EXPECT_NE(link.find("source=copy_link&platform=ios"), std::string::npos);
}

TEST_F(MediaProcedures, APictureUploadsAsTheImageTabsOwnFile) {
  const models::UploadedFile file = value(run(backend_->media().uploadPicture("pic.jpg", "jpeg")));
  EXPECT_FALSE(file.fileMetadataID.empty());
  EXPECT_FALSE(file.fileURI.empty());
  EXPECT_EQ(context_->event("upload_file_start")->properties["is_lumora"], true);

  // The bracketed name makes the server refuse the picture, and its status code must reach the
  // caller unchanged.
  auto refused = run(backend_->media().uploadPicture("[upload:moderated]", "jpeg"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(std::get<rpc::RpcError>(refused.error()).code, rpc::Code::invalidArgument);
  EXPECT_TRUE(context_->event("upload_file_error"));
}

// Both sessions start and end in the order ani, rex, and the list must keep it. The
// personalisation call in between adds no entry. Each entry pairs a companion with the
// conversation id given when its session ended.
TEST_F(MediaProcedures, CompanionConversationsKeepTheirOrderAndDropTheTimes) {
  value(run(backend_->companions().startAvatarsSession("ani", std::nullopt)));
  value(run(backend_->companions().startAvatarsSession("rex", "followup-1")));
  const models::CompanionSessionMessage said{.content = "hello"};
  value(run(backend_->companions().endAvatarsSession("ani", "You are Ani.", {said}, "conv-1")));
  value(run(backend_->companions().endAvatarsSession("rex", "You are Rex.", {said}, "conv-2")));
  value(run(backend_->companions().createVanePersonalisation()));
  auto friends = value(run(backend_->companions().getCompanionConversations()));
  EXPECT_EQ(friends, (std::vector<models::FriendConversation>{{"ani", "conv-1"}, {"rex", "conv-2"}}));

  // An empty companion name is refused by the call, which records the error event.
  auto refused = run(backend_->companions().startAvatarsSession("", std::nullopt));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(context_->event("start_avatars_session_error"));
}

}  // namespace
}  // namespace zorb::backend
