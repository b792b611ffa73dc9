/*
 * Drives the composition manager through its inputs, which are the text field, the photo picker,
 * the keyboard signal and direct changes, and reads the outcome from the composition, the change
 * signal and the attachment store. Field and keyboard events take effect at once, so most checks
 * follow the input directly; the loop is run only where an asset has to fail. Several tests record
 * what is sent back to the field, because the field and the composition each hold a text of their
 * own. The length tests set a full count of the text beside the answer the manager keeps while the
 * text is edited.
 */
#include "app/input/composition_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/chat/assets_manager.h"
#include "app/chat/assets_manager_attachment_store.h"
#include "app/models/wire_fields.h"
#include "platform/runtime/check.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::input {
namespace {

using models::MessageAttachment;
using models::MessageAttachmentSource;
using models::PhotosPickerItem;

// The real attachment store, without a backend: photo items fail to load
// (no photo library), so their assets end with an error.
class CompositionManagerTest : public ::testing::Test {
 protected:
  // The backend callback returns a null pointer and no photo services are set.
  void SetUp() override {
    assets_ = chat::AssetsManager::create({.loop = &loop_,
                                           .backend = [] { return std::shared_ptr<backend::ZorbBackendProtocol>(); },
                                           .log = [](std::string_view, telemetry::LogLevel) {}});
    store_ = std::make_shared<chat::AssetsManagerAttachmentStore>(assets_);
    manager_ = CompositionManager::create({.clock = clock_, .assets = store_, .keyboardPresented = keyboard_});
  }
  // The manager goes first, while the clock, the store and the keyboard subject it was given still
  // exist.
  void TearDown() override {
    manager_.reset();
  }

  // Keeps the composition's order, so comparisons with it also check where an attachment was
  // inserted.
  std::vector<std::string> attachmentIDs() const {
    std::vector<std::string> ids;
    for (const auto& a : manager_->composition().attachments) ids.push_back(a.localID);
    return ids;
  }
  bool storeKnows(const std::string& id) const {
    for (const auto& a : assets_->assets.value()) {
      if (a.localID == id) return true;
    }
    return false;
  }

  // The loop is constructed from the clock, so the clock has to be declared before it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::PassthroughSubject<bool> keyboard_;
  std::shared_ptr<chat::AssetsManager> assets_;
  std::shared_ptr<chat::AssetsManagerAttachmentStore> store_;
  std::shared_ptr<CompositionManager> manager_;
};

TEST_F(CompositionManagerTest, AFreshManagerIsEmptyFocusedAndNotEditing) {
  EXPECT_TRUE(manager_->composition().text.empty());
  EXPECT_TRUE(manager_->composition().attachments.empty());
  EXPECT_FALSE(manager_->composition().id.empty());
  EXPECT_TRUE(manager_->isFocused());
  EXPECT_FALSE(manager_->editingMessageLocalID().value());
  EXPECT_FALSE(manager_->typeaheads().value());
  EXPECT_EQ(CompositionManager::kMaxInputLength, 390000u);
}

// Each value from the field replaces the whole text: after "H" and "Hello" the composition holds
// "Hello", not both.
TEST_F(CompositionManagerTest, TypingAndTheKeyboardAreFollowed) {
  manager_->resizableTextFieldModel().currentText.send("H");
  manager_->resizableTextFieldModel().currentText.send("Hello");
  EXPECT_EQ(manager_->composition().text, "Hello");
  keyboard_.send(false);
  EXPECT_FALSE(manager_->isFocused());
  keyboard_.send(true);
  EXPECT_TRUE(manager_->isFocused());
}

// The keyboard signal is optional, and so is the store, which is null here.
TEST_F(CompositionManagerTest, WithoutAKeyboardTrackerFocusStaysOn) {
  auto manager = CompositionManager::create({.clock = clock_, .assets = nullptr});
  EXPECT_TRUE(manager->isFocused());
}

// A reset clears the text, the suggestions and the image-editing flag, but keeps the capability
// and the id of the message being edited. Whoever wants to end an edit has to clear that id
// separately.
TEST_F(CompositionManagerTest, ResetGivesANewIdKeepsTheCapabilityAndEmptiesFieldAndSuggestions) {
  std::vector<std::string> shown;
  auto sub = manager_->resizableTextFieldModel().updateText.sink([&](const std::string& t) { shown.push_back(t); });
  manager_->changeComposition([](models::Composition& c) {
    c.text = "draft";
    c.properties.capability = models::Composition::Properties::Capability::think;
    c.properties.isEditingImage = true;
  });
  manager_->setTypeaheads(models::Typeaheads{"dra", {}});
  manager_->editingMessageLocalID().send("m1");
  const auto firstID = manager_->composition().id;
  manager_->resetComposition();
  const auto secondID = manager_->composition().id;
  manager_->resetComposition();
  EXPECT_NE(firstID, secondID);
  EXPECT_NE(secondID, manager_->composition().id);
  EXPECT_EQ(manager_->composition().properties.capability, models::Composition::Properties::Capability::think);
  EXPECT_FALSE(manager_->composition().properties.isEditingImage);
  EXPECT_TRUE(manager_->composition().text.empty());
  // Each reset sends an empty text to the field, the second one too, although the composition was
  // already empty. The "draft" set through changeComposition() is missing from the list, because
  // that call does not update the field.
  EXPECT_EQ(shown, (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(manager_->typeaheads().value());
  EXPECT_EQ(manager_->editingMessageLocalID().value(), "m1");
}

// The field is sent only the trimmed result. The raw text it had sent itself is not echoed back,
// or the list would have two entries.
TEST_F(CompositionManagerTest, TrimShowsTheTrimmedText) {
  std::vector<std::string> shown;
  auto sub = manager_->resizableTextFieldModel().updateText.sink([&](const std::string& t) { shown.push_back(t); });
  manager_->resizableTextFieldModel().currentText.send(" \n keep  \n");
  manager_->trimCompositionText();
  EXPECT_EQ(manager_->composition().text, "keep");
  EXPECT_EQ(shown, std::vector<std::string>{"keep"});
}

// A new selection is applied as a difference from the last one. From A, B and the camera tile,
// selecting B, a blank item and C removes A, leaves B where it is, skips the blank and appends C,
// giving B, camera-shot, C. Attachments that did not come from the picker are left alone.
TEST_F(CompositionManagerTest, PhotoSelectionAddsAndRemovesOnlyPickerAttachments) {
  MessageAttachment camera;
  camera.localID = "camera-shot";
  camera.source = MessageAttachmentSource::templateTile(MessageAttachmentSource::TemplateKind::camera);

  manager_->setPhotosPickerSelection({PhotosPickerItem{"A"}, PhotosPickerItem{"B"}});
  manager_->changeComposition([&](models::Composition& c) { c.attachments.push_back(camera); });
  EXPECT_TRUE(storeKnows("A"));
  EXPECT_TRUE(storeKnows("B"));

  // B again, an item without identifier, and a new C; A is deselected.
  manager_->setPhotosPickerSelection({PhotosPickerItem{"B"}, PhotosPickerItem{""}, PhotosPickerItem{"C"}});
  EXPECT_EQ(attachmentIDs(), (std::vector<std::string>{"B", "camera-shot", "C"}));
  // The blank item is also missing from the selection read back, so it cannot count as picked
  // later.
  EXPECT_EQ(manager_->photosPickerSelection(), (std::vector<PhotosPickerItem>{{"B"}, {"C"}}));
  const auto& b = manager_->composition().attachments[0];
  EXPECT_EQ(b.mimeType, models::FileMimeType(models::FileMimeType::Kind::image_jpg));
  // The template tile is not handed to the store.
  EXPECT_FALSE(storeKnows("camera-shot"));
}

// addAttachment() does more than its name says: it drops the three picked photos, sets the
// image-editing flag and asks the field once to take the focus.
TEST_F(CompositionManagerTest, EditingAnImageReplacesEveryAttachmentAndTakesTheKeyboard) {
  std::vector<bool> focus;
  auto sub = manager_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool f) { focus.push_back(f); });
  manager_->setPhotosPickerSelection({PhotosPickerItem{"A"}, PhotosPickerItem{"B"}, PhotosPickerItem{"C"}});
  auto image = std::make_shared<const models::PlatformImage>();
  manager_->addAttachment("img-1", std::string("key-1"), image);
  ASSERT_EQ(attachmentIDs(), std::vector<std::string>{"img-1"});
  const auto& a = manager_->composition().attachments[0];
  EXPECT_EQ(a.mimeType, models::FileMimeType(models::FileMimeType::Kind::image_png));
  EXPECT_EQ(a.remoteKey, "key-1");
  EXPECT_TRUE(manager_->composition().properties.isEditingImage);
  EXPECT_EQ(focus, std::vector<bool>{true});
}

TEST_F(CompositionManagerTest, AFailedAssetMarksItsAttachmentOnceAndUnknownIdsChangeNothing) {
  // The counter is subscribed after the photo has been picked, so it counts only what the failing
  // asset causes.
  int changes = 0;
  manager_->setPhotosPickerSelection({PhotosPickerItem{"A"}});
  manager_->changeSignal().subscribe([&] { ++changes; });
  loop_.runUntilIdle();  // the photo fails to load: no photo library
  ASSERT_EQ(manager_->composition().attachments.size(), 1u);
  EXPECT_TRUE(manager_->composition().attachments[0].hasError);
  EXPECT_EQ(changes, 1);

  // The same list again, and an error for an attachment that has gone.
  assets_->assets.send(assets_->assets.value());
  manager_->setPhotosPickerSelection({});
  // Zeroed after the deselection, which may itself be reported, so that the check below covers
  // only the last list sent.
  changes = 0;
  assets_->assets.send(assets_->assets.value());
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(manager_->composition().attachments.empty());
}

TEST_F(CompositionManagerTest, AChangeOffTheMainLoopStopsTheProgram) {
  // Where the checks are compiled out the wrong thread would not stop the program, so there is
  // nothing to test.
  if constexpr (!runtime::kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  // This style runs the test program anew for the death test instead of only forking, which is
  // more reliable when threads are in use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Makes the current thread the UI thread, so that the thread started below counts as a foreign
  // one.
  ui::UiThread::bindToCurrentThread();
  // The statement runs in a child process, so the manager of this process is not touched by the
  // reset.
  EXPECT_DEATH(std::thread([&] { manager_->resetComposition(); }).join(), "UI used off the main loop");
}

// The rows tell three ways of counting apart. At the limit, the three-byte characters take
// 1,170,000 bytes for 390,000 characters, so counting bytes would refuse them. The accented text
// has 780,000 code points for the same 390,000 characters, so counting code points would refuse
// that. The limit itself is still allowed; one character more is not.
TEST(CompositionLengthTest, TheLimitCountsUserPerceivedCharacters) {
  const std::size_t limit = CompositionManager::kMaxInputLength;
  // "e" with a combining accent: two code points, three bytes, one character.
  std::string accented;
  for (std::size_t i = 0; i < limit; ++i) accented += "e\u0301";
  static const struct {
    const char* name;
    std::string text;
    bool exceeds;
  } cases[] = {{"limit in ASCII", std::string(limit, 'a'), false},
               {"one past in ASCII", std::string(limit + 1, 'a'), true},
               {"limit in three-byte characters", [] {
                  std::string t;
                  for (std::size_t i = 0; i < CompositionManager::kMaxInputLength; ++i) t += "\u72d0";
                  return t;
                }(), false},
               {"limit with combining marks", accented, false},
               {"one past with combining marks", accented + "e\u0301", true}};
  for (const auto& c : cases) EXPECT_EQ(CompositionManager::exceedsMaxInputLength(c.text), c.exceeds) << c.name;
}

// Typing at the end, deleting there, an edit in the middle and a change of
// the composition from elsewhere: after each, the composer's answer is that
// of a full count of its text.
TEST_F(CompositionManagerTest, TheLimitFollowsEveryEditOfTheText) {
  const std::string fox = "\u72d0";
  std::string base;
  // Stops one short of the limit: 389,999 characters of three bytes each. One more character is
  // allowed, a second one is too many.
  for (std::size_t i = 0; i + 1 < CompositionManager::kMaxInputLength; ++i) base += fox;
  auto& field = manager_->resizableTextFieldModel().currentText;
  // The steps build on each other, so their order matters. Offsets are in bytes: substr(6) drops
  // two characters and substr(3) one. The replaced text therefore has 1 + 389,997 + 2 = 390,000
  // characters and just fits. The shortened one has 389,998, and with "abc" 390,001, which is one
  // too many.
  const struct {
    const char* name;
    std::string text;
    bool fromField;
    bool exceeds;
  } steps[] = {
      {"one below the limit", base, true, false},
      {"typed up to the limit", base + "a", true, false},
      {"typed past it", base + "ab", true, true},
      {"a three-byte character deleted at the end", base + "a" + fox, true, true},
      {"deleted back to the limit", base + "a", true, false},
      {"inserted in the middle", "x" + base + "a", true, true},
      {"replaced in the middle", fox + base.substr(6) + "ab", true, false},
      {"lengthened by the composer", base + "abc", false, true},
      {"deleted from there", base + "a", true, false},
      {"shortened by the composer", base.substr(3), false, false},
      {"typed on from there", base.substr(3) + "abc", true, true},
  };
  for (const auto& step : steps) {
    // Takes both ways a text can change. A count kept only from the field's edits would go wrong
    // after the steps where the composer sets the text.
    if (step.fromField) {
      field.send(step.text);
    } else {
      manager_->changeComposition([&](models::Composition& c) { c.text = step.text; });
    }
    // Fatal, because the later steps start from this text.
    ASSERT_EQ(manager_->composition().text, step.text) << step.name;
    // The full count confirms the table's expectation; the next check then holds the manager's own
    // answer to the same value.
    EXPECT_EQ(CompositionManager::exceedsMaxInputLength(step.text), step.exceeds) << step.name;
    EXPECT_EQ(manager_->textExceedsMaxInputLength(), step.exceeds) << step.name;
  }
}

// The field's edits, and changes of the composition from elsewhere between
// them: the composition's text is the field's after each field change, and
// observers hear of a change only when the text or composition changed.
TEST_F(CompositionManagerTest, TheFieldsEditsBecomeTheCompositionsText) {
  auto& field = manager_->resizableTextFieldModel().currentText;
  int changes = 0;
  manager_->changeSignal().subscribe([&] { ++changes; });
  // An edit is offset, removed bytes and inserted text, and it applies to the field's own text.
  // After the composer sets "Other text" the field still holds its seven bytes, so inserting "!"
  // at 7 gives the field's text plus "!", which replaces "Other text" as a whole. Replacing "e" by
  // "e" is not reported, whereas changeComposition() is reported even when it sets the text
  // already there.
  const struct {
    const char* name;
    std::optional<runtime::TextEdit> edit;  // none: the composer sets `text`
    std::string text;
    int changes;
  } steps[] = {
      {"typed into the empty field", runtime::TextEdit{0, 0, "Hello"}, "Hello", 1},
      {"a letter replaced by itself", runtime::TextEdit{1, 1, "e"}, "Hello", 0},
      {"a character inserted in the middle", runtime::TextEdit{2, 0, "\u72d0"}, "He\u72d0llo", 1},
      {"deleted at the start", runtime::TextEdit{0, 1, ""}, "e\u72d0llo", 1},
      {"the composer sets another text", std::nullopt, "Other text", 1},
      {"typed on in the field", runtime::TextEdit{7, 0, "!"}, "e\u72d0llo!", 1},
      {"the composer sets the field's own text", std::nullopt, "e\u72d0llo!", 1},
      {"typed on again", runtime::TextEdit{0, 0, ">"}, ">e\u72d0llo!", 1},
  };
  for (const auto& step : steps) {
    changes = 0;
    if (step.edit) {
      // The edit that replaces a letter by itself must return true as well, so the result does not
      // tell whether the text changed.
      ASSERT_TRUE(field.edit(*step.edit)) << step.name;
    } else {
      manager_->changeComposition([&](models::Composition& c) { c.text = step.text; });
    }
    EXPECT_EQ(manager_->composition().text, step.text) << step.name;
    EXPECT_EQ(changes, step.changes) << step.name;
  }
}

// An observer that edits the field while it hears of the composition's
// change (a trailing line break taken away): that edit follows the first
// one into the composition.
TEST_F(CompositionManagerTest, AnEditMadeWhileObserversHearOfTheLastOneIsTakenAfterIt) {
  auto& field = manager_->resizableTextFieldModel().currentText;
  field.send("Hi");
  manager_->changeSignal().subscribe([&] {
    // The condition also ends the recursion: the nested edit may notify this observer again, but
    // by then the line break is gone.
    if (field.text().ends_with('\n')) field.edit({.offset = field.text().size() - 1, .removed = 1});
  });
  // The field goes from "Hi" to "Hi" with a line break, three bytes, and the observer removes the
  // byte at offset 2. If the outer edit were stored after the nested one, the composition would
  // keep the line break.
  field.edit({.offset = 2, .inserted = "\n"});
  EXPECT_EQ(field.text(), "Hi");
  EXPECT_EQ(manager_->composition().text, "Hi");
  // A further edit at offset 2 shows that the field and the composition still agree after the
  // nested one.
  field.edit({.offset = 2, .inserted = "!"});
  EXPECT_EQ(manager_->composition().text, "Hi!");
}

// One call ends one mode, so when an edit and an image request are both active it takes two calls,
// and the edit goes first.
TEST_F(CompositionManagerTest, ClosingTheBannerEndsTheModeItNames) {
  auto image = std::make_shared<const models::PlatformImage>();
  // Editing an image: the image stays, the tool overrides go.
  manager_->addAttachment("img", std::nullopt, image);
  manager_->changeComposition([](models::Composition& c) { models::testing::setWebSearch(c.properties.toolOverrides, true); });
  manager_->dismissModeBanner();
  EXPECT_FALSE(manager_->composition().properties.isEditingImage);
  EXPECT_EQ(attachmentIDs(), std::vector<std::string>{"img"});
  EXPECT_EQ(manager_->composition().properties.toolOverrides, models::ToolOverrides());

  // "Create image" while editing a message: the edit ends, the image request stays.
  manager_->editingMessageLocalID().send("m1");
  manager_->resizableTextFieldModel().currentText.send("old prompt");
  manager_->changeComposition([](models::Composition& c) {
    c.properties.isEditing = true;
    models::testing::setImageGen(c.properties.toolOverrides, true);
  });
  EXPECT_TRUE(manager_->imageGenRequested());
  // Ending the edit clears the message id and the old prompt, while the image request in the tool
  // overrides survives.
  manager_->dismissModeBanner();
  EXPECT_FALSE(manager_->editingMessageLocalID().value());
  EXPECT_TRUE(manager_->composition().text.empty());
  EXPECT_TRUE(manager_->imageGenRequested());
  // With no edit left, the same call now withdraws the image request.
  manager_->dismissModeBanner();
  EXPECT_FALSE(manager_->imageGenRequested());
}

}  // namespace
}  // namespace zorb::input
