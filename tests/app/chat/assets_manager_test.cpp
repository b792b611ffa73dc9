// The attachment store end to end: real files under a fresh app home,
// uploaded to and downloaded from the development backend on loopback.
#include "app/chat/assets_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "api/backend/backend_fixture.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/url.h"
#include "platform/runtime/completion.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::chat {
namespace {

using models::FileMimeType;
using models::MessageAttachment;
using models::MessageAttachmentSource;
using Ids = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A platform image whose encoding the test chooses.
struct TestImage : models::PlatformImage {
  // Left unset, this makes encodeImage return nothing, which is how a test gets an image that
  // can't be encoded.
  std::optional<Bytes> jpeg;
};

class AssetsManagerTest : public backend::testing::BackendFixture {
 protected:
  // The order matters: the web server must run before makeStore() reads its base URL, and the
  // backend must exist before the store's services capture it.
  void SetUp() override {
    BackendFixture::SetUp();
    ASSERT_TRUE(web_.start());
    server_.serveFiles(web_);
    // The process id and the test name keep the folders of parallel runs and of different tests
    // apart.
    auto home = foundation::AppHome::open(std::filesystem::temp_directory_path() /
                                          ("assets-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_TRUE(home);
    home_.emplace(*home);
    backend_ = makeBackend();
    signIn(*backend_);
    store_ = makeStore();
  }
  void TearDown() override {
    // The store goes first so that it no longer exists when its files are deleted. The home may be
    // unset if SetUp stopped early, hence the check on the next line.
    store_.reset();
    if (home_) std::filesystem::remove_all(home_->root());
  }

  std::shared_ptr<AssetsManager> makeStore() {
    AssetsManagerServices services;
    services.loop = &loop_;
    // The callback holds its own shared pointer to the backend, so the backend lives at least as
    // long as the callback does.
    services.backend = [b = backend_] { return b; };
    services.log = [this](std::string_view line, telemetry::LogLevel level) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(std::string(line), level);
    };
    services.logEvent = [this](const std::string& name, const telemetry::AnalyticsProperties&) {
      std::lock_guard lock(mutex_);
      events_.push_back(name);
    };
    services.parameterInt = [this](const std::string& config, const std::string& key, std::int64_t fallback) {
      // The limit is looked up at call time, so a test can set maxFileSize_ after the store was
      // made. Every other parameter, and an unset limit, gets the store's own fallback.
      return config == "composition" && key == "max_file_size_bytes" && maxFileSize_ ? *maxFileSize_ : fallback;
    };
    services.makeAuthenticatedURLRequest = [this](const std::string& key) -> std::optional<http::HttpRequest> {
      // The flag is read for each request, so a test can drop and restore the credentials between
      // two downloads on the same store.
      if (!withCredentials_) return http::HttpRequest{.url = web_.baseURL() + "/" + key};
      http::HttpRequest request{.url = web_.baseURL() + "/" + key};
      for (const auto& [name, value] : backend_->flatHeaders()) request.headers.emplace_back(name, value);
      return request;
    };
    services.presentErrorAlert = [this](const std::string& message) { alerts_.push_back(message); };
    services.encodeImage = [](const models::PlatformImage& image) {
      // The cast is unchecked, so each platform image given to this store has to be a TestImage.
      return static_cast<const TestImage&>(image).jpeg;
    };
    services.loadPhoto = [this](models::PhotosPickerItem, double) -> runtime::Task<Result<LoadedPhoto>> {
      return photoGate(this);
    };
    services.assetsServer = web_.baseURL();
    return AssetsManager::create(std::move(services));
  }

  // A photo load that finishes when the test opens the gate.
  static runtime::Task<Result<LoadedPhoto>> photoGate(AssetsManagerTest* test) {
    // The gate keeps one completion. A second photo load overwrites the first, so a test that
    // wants both photos must open the first gate before the second load starts.
    auto gate = runtime::awaitCompletion<bool>(
        [test](runtime::Completion<bool> done) { test->openGate_ = [done] { done(true); }; });
    // If the wait ends without the gate being opened, the load gives an error and not a photo.
    auto opened = co_await gate;
    if (!opened) co_return Error("test", "cancelled");
    co_return LoadedPhoto{bytesOf("photo-jpeg"), {300, 200}, "photo"};
  }

  // Serves the loop on real time until `done` holds (or 10 s pass).
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The repeating timer wakes the loop every 2 ms, so the condition is checked even when nothing
    // else is going on. It also stops the loop at the deadline, so a condition that never holds
    // can't hang the test.
    auto timer = loop_.scheduleTimer(std::chrono::milliseconds(2), true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    // A condition that already holds must not start the loop. The one after it is evaluated
    // afresh, so a run ended by the deadline returns false.
    if (!done()) loop_.run();
    return done();
  }
  // Serves the loop for a short while, for things that must not happen.
  void settle() {
    // The 150 ms lie well under the deadline of runUntil, so this ends by its own condition.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    runUntil([&] { return std::chrono::steady_clock::now() > until; });
  }

  std::filesystem::path writeFile(const std::string& name, std::string_view content) {
    const auto path = home_->documents() / name;
    EXPECT_TRUE(foundation::writeFileAtomically(path, content));
    return path;
  }
  static MessageAttachment fileAttachment(const std::string& id, const std::filesystem::path& path) {
    // The type is taken from the plain path, while the source is stored as a file URL, the form in
    // which the store receives it.
    return MessageAttachment{.localID = id,
                             .mimeType = FileMimeType::fromURL(path.string()),
                             .source = MessageAttachmentSource::fileURL(foundation::Url::fileUrl(path).absoluteString())};
  }
  static MessageAttachment photoAttachment(const std::string& id) {
    return MessageAttachment{.localID = id,
                             .mimeType = FileMimeType(FileMimeType::Kind::image_jpg),
                             .source = MessageAttachmentSource::photosPickerItem({"library-" + id})};
  }

  // This returns a copy, so a test can keep an asset after the list has changed or been cleared.
  std::optional<models::Asset> asset(const std::string& id) const {
    for (const auto& a : store_->assets.value()) {
      if (a.localID == id) return a;
    }
    return std::nullopt;
  }
  bool uploaded(const std::string& id) const {
    auto a = asset(id);
    // A failed upload counts as finished too. Tests that need success have to check the error or
    // the remote id afterwards.
    return a && (a->remoteID || a->error);
  }
  bool logged(std::string_view prefix) {
    std::lock_guard lock(mutex_);
    for (const auto& [line, level] : lines_) {
      // Matching the start of the line lets a test leave out the variable end, such as an error
      // text.
      if (line.starts_with(prefix)) return true;
    }
    return false;
  }
  int eventCount(const std::string& name) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(events_.begin(), events_.end(), name));
  }
  std::size_t fileRequests() const {
    std::size_t n = 0;
    // Counting by path leaves requests to other paths out of the number, so it stands for the
    // downloads of stored files.
    for (const auto& r : web_.requests()) n += r.path.starts_with("/files/");
    return n;
  }

  Result<Ids> fileIDs(std::vector<MessageAttachment> attachments) {
    // The task starts before the loop is served, so uploads begun just earlier can still be
    // running when the ids are asked for.
    auto wait = runtime::spawn(loop_, store_->getFileAttachmentIDs(std::move(attachments)));
    EXPECT_TRUE(runUntil([&] { return wait.isDone(); }));
    return wait.result();
  }

  // Members are destroyed in reverse order, so the loop, declared first, outlives the backend and
  // the store that use it.
  runtime::MainLoop loop_;
  devbackend::DevWebServer web_;
  std::optional<foundation::AppHome> home_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<AssetsManager> store_;
  std::optional<std::int64_t> maxFileSize_;
  bool withCredentials_ = true;
  // This is empty until a photo load has reached its gate, so a test can also wait on it to know
  // that the load is under way.
  std::function<void()> openGate_;
  std::vector<std::string> alerts_;
  // Guards lines_ and events_, both when the service callbacks append and when the helpers above
  // read.
  std::mutex mutex_;
  std::vector<std::pair<std::string, telemetry::LogLevel>> lines_;
  std::vector<std::string> events_;
};

TEST_F(AssetsManagerTest, AFileUnderTheAppHomeIsUploadedAndDownloadsAsTheSameBytes) {
  const std::string content = "name,count\nfigs,3\n" + std::string(100000, 'x');
  const auto path = writeFile("report.csv", content);
  store_->addAttachments({fileAttachment("a1", path)});
  ASSERT_TRUE(runUntil([&] { return uploaded("a1"); }));

  // The copy is needed because reset() below empties the list, while the key and the bytes are
  // still compared afterwards.
  const auto stored = *asset("a1");
  ASSERT_FALSE(stored.error) << stored.error->describe();
  EXPECT_EQ(stored.filename, "report.csv");
  EXPECT_EQ(stored.data, bytesOf(content));
  EXPECT_EQ(stored.mimeType, FileMimeType(FileMimeType::Kind::csv));
  ASSERT_TRUE(stored.remoteKey);
  EXPECT_EQ(eventCount("file_upload_started"), 1);
  EXPECT_TRUE(logged("Uploaded file: a1 -> " + web_.baseURL() + "/" + *stored.remoteKey));

  // A sent message's attachment is fetched from the server by its key.
  store_->reset();
  store_->downloadAsset("shown", FileMimeType(FileMimeType::Kind::csv), *stored.remoteKey);
  ASSERT_TRUE(runUntil([&] { return asset("shown") && (asset("shown")->data || asset("shown")->error); }));
  const auto downloaded = *asset("shown");
  ASSERT_FALSE(downloaded.error) << downloaded.error->describe();
  EXPECT_EQ(downloaded.data, bytesOf(content));
  EXPECT_EQ(downloaded.remoteKey, stored.remoteKey);
  // The download knows the file by its key, so no remote id is filled in, unlike after an upload.
  EXPECT_FALSE(downloaded.remoteID);
  EXPECT_EQ(fileRequests(), 1u);

  // A key whose bytes the list holds is copied without network access.
  store_->downloadAsset("again", FileMimeType(FileMimeType::Kind::csv), *stored.remoteKey);
  // The copy is there at once, before the loop runs again. Settling afterwards gives a stray
  // request time to show up in the count.
  EXPECT_EQ(asset("again")->data, bytesOf(content));
  settle();
  EXPECT_EQ(fileRequests(), 1u);
}

TEST_F(AssetsManagerTest, FileIDsComeBackInAttachmentOrderOnceEveryUploadHasAnswered) {
  auto image = std::make_shared<TestImage>();
  image->jpeg = bytesOf("jpeg-bytes");
  const MessageAttachment pasted{.localID = "img", .source = MessageAttachmentSource::platformImage(image)};
  const auto notes = fileAttachment("notes", writeFile("notes.txt", "hello"));
  // The files are added as notes, then image, but asked for as image, then notes. Ids in the order
  // of adding would therefore fail the checks below.
  store_->addAttachments({notes, pasted});
  // Asked at once: the uploads are still running and the send waits for them.
  auto ids = fileIDs({pasted, notes});
  ASSERT_TRUE(ids) << ids.error().describe();
  ASSERT_EQ(ids->size(), 2u);
  EXPECT_EQ((*ids)[0], asset("img")->remoteID);
  EXPECT_EQ((*ids)[1], asset("notes")->remoteID);
  // Two missing or repeated ids would pass as equal pairs above, so the difference is checked as
  // well.
  EXPECT_NE((*ids)[0], (*ids)[1]);
  // A platform image is recorded as PNG although its bytes are JPEG.
  EXPECT_EQ(asset("img")->mimeType, FileMimeType(FileMimeType::Kind::image_png));
  EXPECT_TRUE(logged("getFileAttachmentIDs - waiting for messageAttachments: "));

  // Everything uploaded: the ids without waiting; no attachments: none.
  EXPECT_EQ(*fileIDs({notes}), Ids{(*ids)[1]});
  EXPECT_EQ(*fileIDs({}), Ids{});
}

TEST_F(AssetsManagerTest, AttachmentsAreStoredAndUploadedOnce) {
  const auto notes = fileAttachment("notes", writeFile("notes.txt", "hello"));
  // The same local id comes twice in one call and once more in a second call, which covers
  // duplicates within a batch and against the stored list.
  store_->addAttachments({notes, notes});
  store_->addAttachments({notes});
  ASSERT_TRUE(runUntil([&] { return uploaded("notes"); }));
  // The first upload has already answered here. The pause gives a wrongly started second one time
  // to be counted.
  settle();
  EXPECT_EQ(store_->assets.value().size(), 1u);
  EXPECT_EQ(eventCount("file_upload_started"), 1);
  EXPECT_EQ(store_->uploadTaskCount(), 0u);
  EXPECT_EQ(store_->loadingTaskCount(), 0u);
}

TEST_F(AssetsManagerTest, CancellingOneWaitingSendEndsThatWaitOnly) {
  const auto photo = photoAttachment("photo");
  store_->addAttachments({photo});
  auto first = runtime::spawn(loop_, store_->getFileAttachmentIDs({photo}));
  auto second = runtime::spawn(loop_, store_->getFileAttachmentIDs({photo}));
  // Both waits must be registered before one is cancelled, and the gate must exist before it can
  // be opened further down.
  ASSERT_TRUE(runUntil([&] { return store_->pendingWaitCount() == 2 && openGate_; }));

  first.cancel();
  ASSERT_TRUE(runUntil([&] { return first.isDone(); }));
  ASSERT_TRUE(first.result());
  EXPECT_EQ(*first.result(), Ids{});  // a cancelled send gets no ids, not an error
  settle();
  // The photo has not loaded yet, so the second send is still waiting. Had the cancel stopped the
  // shared load, it could not finish after the gate opens.
  EXPECT_FALSE(second.isDone());
  EXPECT_EQ(store_->pendingWaitCount(), 1u);

  openGate_();  // the photo loads, then uploads
  ASSERT_TRUE(runUntil([&] { return second.isDone(); }));
  ASSERT_TRUE(second.result()) << second.result().error().describe();
  ASSERT_EQ(second.result()->size(), 1u);
  EXPECT_EQ(second.result()->front(), asset("photo")->remoteID);
  EXPECT_EQ(asset("photo")->dimensions->width, 300);
  EXPECT_EQ(store_->pendingWaitCount(), 0u);

  // The store-wide signal ends every pending wait.
  const auto later = photoAttachment("later");
  store_->addAttachments({later});
  auto third = runtime::spawn(loop_, store_->getFileAttachmentIDs({later}));
  // One of these two attachments is uploaded already. The send still waits for the other, and when
  // cancelled it returns no ids at all, not the one it could have had.
  auto fourth = runtime::spawn(loop_, store_->getFileAttachmentIDs({later, photo}));
  ASSERT_TRUE(runUntil([&] { return store_->pendingWaitCount() == 2; }));
  store_->cancelUpload.send(std::monostate{});
  ASSERT_TRUE(runUntil([&] { return third.isDone() && fourth.isDone(); }));
  EXPECT_EQ(*third.result(), Ids{});
  EXPECT_EQ(*fourth.result(), Ids{});
}

TEST_F(AssetsManagerTest, ResetFailsPendingSendsAndDropsTheAssets) {
  const auto photo = photoAttachment("photo");
  store_->addAttachments({photo});
  auto wait = runtime::spawn(loop_, store_->getFileAttachmentIDs({photo}));
  ASSERT_TRUE(runUntil([&] { return store_->pendingWaitCount() == 1; }));
  // This clears the store but keeps it alive, while the photo's gate is still closed. The next
  // test destroys the store.
  store_->reset();
  ASSERT_TRUE(runUntil([&] { return wait.isDone(); }));
  ASSERT_FALSE(wait.result());  // not an empty list: the send must not go out without them
  EXPECT_EQ(AssetsManagerError::caseOf(wait.result().error()), AssetsManagerError::Case::invalidFileAttachments);
  EXPECT_TRUE(store_->assets.value().empty());
  EXPECT_EQ(store_->loadingTaskCount(), 0u);
  EXPECT_EQ(store_->pendingWaitCount(), 0u);
}

TEST_F(AssetsManagerTest, AWaitWhoseStoreGoesAwayFails) {
  const auto photo = photoAttachment("photo");
  store_->addAttachments({photo});
  auto wait = runtime::spawn(loop_, store_->getFileAttachmentIDs({photo}));
  ASSERT_TRUE(runUntil([&] { return store_->pendingWaitCount() == 1; }));
  // Dropping the pointer ends the store while a send waits on it. The waiting task must not own
  // the store, or the store would live on and the wait would never end.
  store_.reset();
  ASSERT_TRUE(runUntil([&] { return wait.isDone(); }));
  ASSERT_FALSE(wait.result());
  EXPECT_EQ(wait.result().error().message(), "Unknown error - memory issue");
}

TEST_F(AssetsManagerTest, FailuresAreRecordedOnTheAssetAndFailTheSend) {
  // With a limit of 10, "0123456789" is exactly at it and the same text with "+" is one byte over.
  maxFileSize_ = 10;
  const auto exact = fileAttachment("exact", writeFile("exact.txt", "0123456789"));
  const auto large = fileAttachment("large", writeFile("large.txt", "0123456789+"));
  // This file is never written, so reading it fails before any upload.
  const auto missing = fileAttachment("missing", home_->documents() / "gone.txt");
  const auto refused = fileAttachment("refused", writeFile("[fault:status:13:disk full].txt", "x"));
  store_->addAttachments({exact, large, missing, refused});
  // All four must have finished in some way, since the event counts below cover the whole batch.
  ASSERT_TRUE(runUntil([&] { return uploaded("exact") && uploaded("large") && uploaded("missing") && uploaded("refused"); }));

  EXPECT_FALSE(asset("exact")->error);  // a file of exactly the limit passes
  EXPECT_TRUE(asset("exact")->remoteID);

  const Error tooLarge = *asset("large")->error;
  EXPECT_EQ(AssetsManagerError::caseOf(tooLarge), AssetsManagerError::Case::fileSizeTooLarge);
  // The two are "exact" and "refused". "missing" doesn't count either, as it failed while loading.
  EXPECT_EQ(eventCount("file_upload_started"), 2);  // "large" was never uploaded

  EXPECT_EQ(asset("missing")->error->domain(), "io");
  EXPECT_TRUE(logged("Could not load file for missing "));

  EXPECT_EQ(asset("refused")->error->domain(), "backend");
  // Just the upload that started and was turned down is counted here. A file that is too large or
  // missing fails earlier and sends no such event.
  EXPECT_EQ(eventCount("file_upload_error"), 1);
  EXPECT_TRUE(logged("Failed to upload file refused: (text/plain). "));

  // A send fails with the first failed attachment's error; one whose
  // attachment has no asset fails with `invalidFileAttachments`.
  auto sent = fileIDs({exact, large, refused});
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), tooLarge);
  auto unknown = fileIDs({exact, fileAttachment("never-added", home_->documents() / "x.txt")});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(AssetsManagerError::caseOf(unknown.error()), AssetsManagerError::Case::invalidFileAttachments);
  EXPECT_TRUE(logged("getFileAttachmentIDs error: "));
}

TEST_F(AssetsManagerTest, AWaitFailsAsSoonAsItsUploadFails) {
  const auto refused = fileAttachment("refused", writeFile("[fault:status:14:busy].txt", "x"));
  store_->addAttachments({refused});
  // The wait begins while the upload is still running, so the error has to reach it later. If it
  // did not, the helper would run into its deadline.
  auto ids = fileIDs({refused});
  ASSERT_FALSE(ids);
  EXPECT_EQ(ids.error().domain(), "backend");
  EXPECT_EQ(asset("refused")->error, ids.error());
}

TEST_F(AssetsManagerTest, UnusableAttachmentsAddNothing) {
  std::vector<MessageAttachment> seen;
  // The subscription is held in a variable for the whole test, so both announcements reach the
  // list.
  auto sub = store_->invalidateMessageAttachment.sink([&](const MessageAttachment& a) { seen.push_back(a); });
  auto unencodable = std::make_shared<TestImage>();
  // Each entry is unusable for another reason: no source, a template tile, an unsupported
  // extension, and an image without encoded bytes. All are judged within the call, so the checks
  // follow without serving the loop.
  store_->addAttachments({
      MessageAttachment{.localID = "nosource"},
      MessageAttachment{.localID = "tile", .source = MessageAttachmentSource::templateTile(
                                               MessageAttachmentSource::TemplateKind::camera)},
      MessageAttachment{.localID = "odd", .source = MessageAttachmentSource::fileURL(
                                              foundation::Url::fileUrl(writeFile("tool.exe", "MZ")).absoluteString())},
      MessageAttachment{.localID = "blank", .source = MessageAttachmentSource::platformImage(unencodable)},
  });
  EXPECT_TRUE(store_->assets.value().empty());
  // The missing source and the tile are skipped without an announcement. The other two are
  // announced in the order they were given.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].localID, "odd");
  EXPECT_EQ(seen[1].localID, "blank");
  // The image that can't be encoded is announced but raises no alert, so the file type's message
  // stands alone.
  EXPECT_EQ(alerts_, std::vector<std::string>{"The file type exe is not supported yet."});
  EXPECT_TRUE(logged("No source for nosource"));
}

TEST_F(AssetsManagerTest, DownloadFailuresAreRecordedWithTheirCause) {
  const auto notes = fileAttachment("notes", writeFile("notes.txt", "hello"));
  store_->addAttachments({notes});
  ASSERT_TRUE(runUntil([&] { return uploaded("notes"); }));
  const std::string key = *asset("notes")->remoteKey;
  const FileMimeType text = *FileMimeType::fromURL("a.txt");

  store_->downloadAsset("unknown", text, "files/file-999999");
  ASSERT_TRUE(runUntil([&] { return asset("unknown").has_value(); }));
  // The flag is cleared after the first download has ended, so that its failure comes from the
  // unknown key and not from missing credentials.
  withCredentials_ = false;
  // The added "?fresh" makes the key differ from the stored one. With the plain key the bytes of
  // "notes" would be copied and the refusal never seen.
  store_->downloadAsset("private", text, key + "?fresh");  // not in the list: fetched
  ASSERT_TRUE(runUntil([&] { return asset("private").has_value(); }));
  EXPECT_EQ(AssetsManagerError::caseOf(*asset("unknown")->error), AssetsManagerError::Case::invalidResponse);
  EXPECT_FALSE(asset("unknown")->remoteKey);
  EXPECT_EQ(asset("private")->error->message(), "Private attachment");
  EXPECT_TRUE(logged("Couldn't download files/file-999999: "));

  // Without a request there is nothing to fetch.
  auto noRequest = AssetsManagerServices{.loop = &loop_, .backend = [b = backend_] { return b; }};
  auto bare = AssetsManager::create(noRequest);
  auto fetched = runtime::spawn(loop_, bare->download(key));
  ASSERT_TRUE(runUntil([&] { return fetched.isDone(); }));
  EXPECT_EQ(fetched.result().error().message(), "Invalid URL: " + key);

  // A later successful download replaces the failed asset, clearing its error.
  withCredentials_ = true;
  store_->downloadAsset("private", text, key + "?fresh");
  // The asset already exists with its error, so waiting for it to appear would return at once. The
  // wait is for its data.
  ASSERT_TRUE(runUntil([&] { return asset("private")->data.has_value(); }));
  EXPECT_FALSE(asset("private")->error);
  EXPECT_EQ(asset("private")->data, bytesOf("hello"));
}

TEST_F(AssetsManagerTest, RegistrationFromAnyThreadAddsAnUnknownIdOnly) {
  std::vector<std::size_t> published;
  // The sink is called with the current list on subscribing, which gives the leading 0 in the
  // expected sizes.
  auto sub = store_->assets.sink([&](const std::vector<models::Asset>& list) { published.push_back(list.size()); });
  std::thread other([&] { store_->registerMessageAssets("reply-image", FileMimeType(FileMimeType::Kind::image_png), bytesOf("png")); });
  // The thread is joined before the loop is served, so the call from the other thread has returned
  // without needing the loop to run meanwhile.
  other.join();
  ASSERT_TRUE(runUntil([&] { return asset("reply-image").has_value(); }));
  store_->registerMessageAssets("reply-image", FileMimeType(FileMimeType::Kind::image_jpg), bytesOf("other"));
  // The sizes are 0 on subscribing, 1 after the first registration and 1 again after the second,
  // whose type and bytes are dropped, as the next two checks show.
  EXPECT_EQ(published, (std::vector<std::size_t>{0, 1, 1}));  // republished, unchanged
  EXPECT_EQ(asset("reply-image")->data, bytesOf("png"));
  EXPECT_EQ(asset("reply-image")->mimeType, FileMimeType(FileMimeType::Kind::image_png));
}

TEST(AttachmentFileName, KeepsTheLastPathComponentOnly) {
  static const struct {
    const char* input;
    // No value means that the input leaves no usable name, as with ".." or a path that ends in a
    // slash.
    std::optional<std::string> name;
  } cases[] = {
      {"file:///home/u/Documents/report.pdf", "report.pdf"},
      {"file:///home/u/Documents/a%20b.txt", "a b.txt"},
      {"file:///home/u/Documents/..%2F..%2Fetc%2Fpasswd", "passwd"},
      {"file:///home/u/Documents/evil%5C..%5Cboot.ini", "boot.ini"},
      {"file:///home/u/Documents/..", std::nullopt},
      {"/home/u/Documents/", std::nullopt},
      {"/tmp/new%0Aline.txt", "new%0Aline.txt"},
      {"file:///tmp/new%0Aline.txt", "newline.txt"},
  };
  // Escapes are decoded for file URLs before the last component is taken, so
  // "..%2F..%2Fetc%2Fpasswd" gives "passwd", and a decoded line break is removed. A plain path is
  // not decoded, so its "%0A" stays as written.
  for (const auto& c : cases) EXPECT_EQ(attachmentFileName(c.input), c.name) << c.input;
  // The name is cut at 200 characters from the front, so with 250 letters the extension is lost as
  // well.
  EXPECT_EQ(attachmentFileName("/docs/" + std::string(250, 'n') + ".txt"), std::string(200, 'n'));
  // Cut by characters, never inside one.
  const std::string accented = "/docs/" + std::string(199, 'e') + "\xC3\xA9\xC3\xA9.txt";
  EXPECT_EQ(attachmentFileName(accented), std::string(199, 'e') + "\xC3\xA9");
}

TEST(AssetsManagerErrorText, DescribesEachCase) {
  static const struct {
    AssetsManagerError error;
    const char* description;
  } cases[] = {
      {AssetsManagerError::invalidURL("files/x"), "Invalid URL: files/x"},
      {AssetsManagerError::fileSizeTooLarge(15000000, 16500000), "File size (16.5 MB) is too large (max 15 MB)"},
      {AssetsManagerError::unsupportedFileType("exe"), "Unsupported file ext: 'exe'"},
      {AssetsManagerError::invalidFileAttachments(), "Invalid file attachments"},
      {AssetsManagerError::invalidResponse(), "Invalid response"},
      {AssetsManagerError::notAuthenticated(), "Private attachment"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.error().message(), c.description);
    // The case must survive the conversion to a plain Error, since the asset and the failed send
    // carry just that.
    EXPECT_EQ(AssetsManagerError::caseOf(c.error.error()), c.error.which());
  }
  // An error from another domain belongs to no case, so callers have to expect an empty result.
  EXPECT_EQ(AssetsManagerError::caseOf(Error("io", "x", 1)), std::nullopt);
}

}  // namespace
}  // namespace zorb::chat
