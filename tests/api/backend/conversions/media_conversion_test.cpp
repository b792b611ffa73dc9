/*
 * Checks the conversions between the service's media messages and the app's types: posts with
 * their nested posts, type and source values, pages and uploaded files. Messages are built in
 * memory and passed straight to the converters. Posts, pages and files are read from the wire,
 * sources are only written to it, and types are checked in both directions.
 */
#include "api/backend/conversions/media_conversion.h"

#include <gtest/gtest.h>

#include "zorb_api/chat_responses.pb.h"
#include "zorb_api/media.pb.h"

namespace zorb::backend {
namespace {

using imagegen::MediaPost;
using imagegen::MediaPostType;

TEST(MediaConversionTest, APostKeepsItsFieldsItsOriginalAndItsChildrenInOrder) {
  zorb_api::MediaPost wire;
  wire.set_id("v1");
  wire.set_user_id("u1");
  wire.mutable_create_time()->set_seconds(1'700'000'000);
  wire.set_prompt("a fox running");
  wire.set_media_type(zorb_api::MEDIA_POST_TYPE_VIDEO);
  wire.set_media_url("https://cdn/v1.mp4");
  wire.set_mime_type("video/mp4");
  wire.set_original_post_id("p1");
  wire.add_audio_urls("https://cdn/a1.flac");
  wire.add_audio_urls("https://cdn/a2.flac");
  wire.set_conversation_id("c1");
  wire.set_original_prompt("a fox");
  wire.set_mode("fun");
  wire.set_model_name("m-2");
  wire.mutable_user_interaction_status()->set_like_status(true);
  // The original is a full post inside the post, separate from the id set above. It has an
  // original of its own, so the conversion must recurse and not stop after one level.
  zorb_api::MediaPost* original = wire.mutable_original_post();
  original->set_id("p1");
  original->set_media_type(zorb_api::MEDIA_POST_TYPE_IMAGE);
  original->mutable_original_post()->set_id("p0");  // to any depth
  // The children carry nothing but an id, which lets the first one serve below as the post with
  // absent parts.
  for (const char* id : {"k1", "k2"}) wire.add_child_posts()->set_id(id);

  const MediaPost post = mediaPostFromWire(wire);
  EXPECT_EQ(post.id, "v1");
  EXPECT_EQ(post.userID, "u1");
  EXPECT_EQ(post.createTime, models::dateFromTimestamp(1'700'000'000, 0));
  EXPECT_EQ(post.prompt, "a fox running");
  EXPECT_EQ(post.mediaType, MediaPostType::video);
  EXPECT_EQ(post.mediaURL, "https://cdn/v1.mp4");
  EXPECT_EQ(post.mimeType, "video/mp4");
  EXPECT_EQ(post.originalPostID, "p1");
  EXPECT_EQ(post.audioURLs, (std::vector<std::string>{"https://cdn/a1.flac", "https://cdn/a2.flac"}));
  EXPECT_EQ(post.conversationID, "c1");
  EXPECT_EQ(post.originalPrompt, "a fox");
  EXPECT_EQ(post.mode, "fun");
  EXPECT_EQ(post.modelName, "m-2");
  EXPECT_TRUE(post.liked);
  // Each level is asserted before it is dereferenced, so a lost original fails the test and does
  // not crash it.
  ASSERT_TRUE(post.original());
  EXPECT_EQ(post.original()->mediaType, MediaPostType::image);
  ASSERT_TRUE(post.original()->original());
  EXPECT_EQ(post.original()->original()->id, "p0");
  // The size is asserted before indexing; finding "k2" at position 1 shows that the order was
  // kept.
  ASSERT_EQ(post.childPosts.size(), 2u);
  EXPECT_EQ(post.childPosts[1].id, "k2");

  // Absent parts stay absent; an empty post reads as the empty value.
  const MediaPost bare = mediaPostFromWire(wire.child_posts(0));
  EXPECT_FALSE(bare.original());
  // A time missing on the wire must stay absent and not turn into the epoch.
  EXPECT_FALSE(bare.createTime);
  EXPECT_FALSE(bare.liked);
  EXPECT_EQ(mediaPostFromWire(zorb_api::MediaPost()), MediaPost());
}

TEST(MediaConversionTest, TypesAndSourcesMapCaseByCase) {
  // Each row is checked from the wire and back to it, so a pair swapped in just one direction is
  // caught.
  static const struct {
    int wire;
    MediaPostType type;
  } types[] = {
      {zorb_api::MEDIA_POST_TYPE_INVALID, MediaPostType::invalid},
      {zorb_api::MEDIA_POST_TYPE_IMAGE, MediaPostType::image},
      {zorb_api::MEDIA_POST_TYPE_VIDEO, MediaPostType::video},
  };
  for (const auto& c : types) {
    zorb_api::MediaPost wire;
    wire.set_media_type(static_cast<zorb_api::MediaPostType>(c.wire));
    EXPECT_EQ(mediaPostFromWire(wire).mediaType, c.type) << c.wire;
    EXPECT_EQ(mediaPostTypeToWire(c.type), c.wire) << c.wire;
  }
  zorb_api::MediaPost newer;
  // 7 is none of the values in the table above. It must become invalid, so that code switching on
  // the type never meets a number without a case.
  newer.set_media_type(static_cast<zorb_api::MediaPostType>(7));  // a type this app does not know
  EXPECT_EQ(mediaPostFromWire(newer).mediaType, MediaPostType::invalid);

  using imagegen::MediaPostSource;
  static const struct {
    MediaPostSource source;
    int wire;
  } sources[] = {
      {MediaPostSource::invalid, zorb_api::MEDIA_POST_SOURCE_INVALID},
      {MediaPostSource::publicPosts, zorb_api::MEDIA_POST_SOURCE_PUBLIC},
      {MediaPostSource::liked, zorb_api::MEDIA_POST_SOURCE_LIKED},
  };
  for (const auto& c : sources) {
    // Only the source is named, so the filter's other members, if it has more, keep their
    // defaults.
    const zorb_api::ListMediaPostsFilter filter = mediaPostFilterToWire({.source = c.source});
    EXPECT_EQ(filter.source(), c.wire);
    // Only the source is sent.
    zorb_api::ListMediaPostsFilter sourceOnly;
    sourceOnly.set_source(static_cast<zorb_api::MediaPostSource>(c.wire));
    // The bytes are compared with a message that holds the source alone, so another field being
    // set would show even though the check of source() passes.
    EXPECT_EQ(filter.SerializeAsString(), sourceOnly.SerializeAsString());
  }
}

TEST(MediaConversionTest, PagesAndUploadsKeepWhatTheAppReads) {
  zorb_api::ListMediaPostsResponse wire;
  wire.add_posts()->set_id("a");
  wire.add_posts()->set_id("b");
  // The cursor is text and is handed on unread, although "20" looks like a number. A response
  // without one gives an empty string.
  wire.set_next_cursor("20");
  const imagegen::MediaPostPage page = mediaPostPageFromWire(wire);
  ASSERT_EQ(page.posts.size(), 2u);
  EXPECT_EQ(page.posts[0].id, "a");
  EXPECT_EQ(page.posts[1].id, "b");
  EXPECT_EQ(page.nextCursor, "20");
  EXPECT_TRUE(mediaPostPageFromWire(zorb_api::ListMediaPostsResponse()).nextCursor.empty());

  zorb_api::FileMetadata file;
  file.set_file_metadata_id("f1");
  file.set_file_uri("files/f1");
  // The file name is set on the wire but is not part of the expected value: only the id and the
  // URI are carried over.
  file.set_file_name("pic.jpg");
  EXPECT_EQ(uploadedFileFromWire(file), (models::UploadedFile{.fileMetadataID = "f1", .fileURI = "files/f1"}));
}

}  // namespace
}  // namespace zorb::backend
