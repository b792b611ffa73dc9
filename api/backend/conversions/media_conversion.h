// The image feed between the app's values and the media service's wire
// messages: posts and listing pages as read, the post type and the listing
// filter as sent, and the reply of a picture upload.
//
// Pure functions; any thread.
//
//   imagegen::MediaPostPage page = mediaPostPageFromWire(reply);
//   request.set_media_type(mediaPostTypeToWire(imagegen::MediaPostType::image));
#pragma once

#include "app/models/imagegen/media_post.h"
#include "app/models/uploaded_file.h"

namespace zorb_api {
class FileMetadata;
class ListMediaPostsFilter;
class ListMediaPostsResponse;
class MediaPost;
enum MediaPostType : int;
}  // namespace zorb_api

namespace zorb::backend {

// A type outside the known cases reads as invalid. An absent
// original post stays null; the children keep their order. The resolution
// is not kept.
imagegen::MediaPost mediaPostFromWire(const zorb_api::MediaPost& post);
imagegen::MediaPostPage mediaPostPageFromWire(const zorb_api::ListMediaPostsResponse& page);
models::UploadedFile uploadedFileFromWire(const zorb_api::FileMetadata& file);

zorb_api::MediaPostType mediaPostTypeToWire(imagegen::MediaPostType type);
// The source alone; the wire's user and media-type filters stay unset.
zorb_api::ListMediaPostsFilter mediaPostFilterToWire(const imagegen::MediaPostFilter& filter);

}  // namespace zorb::backend
