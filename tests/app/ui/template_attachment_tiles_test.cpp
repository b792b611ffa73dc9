/*
 * Follows a template tile from its title through the system picker to the filled attachment.
 * TemplateAttachmentView finds the composer in the environment; a tap presents a picker, and a
 * successful pick replaces the template's source in the composer's composition. Composer and
 * TileStore are recording fakes, so the tests can count composition writes, focus requests and
 * upload calls. Refused picks have to leave those records untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ui/attachment_asset_store.h"
#include "app/ui/attachment_composer.h"
#include "app/ui/template_attachment_filling.h"
#include "app/ui/template_attachment_views.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/document_picker_view_controller.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/photos_picker_controller.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;
using models::FileMimeType;
using models::MessageAttachment;
using models::MessageAttachmentSource;
using Kind = MessageAttachmentSource::TemplateKind;

// The composer's state as a plain composition; counts its updates.
class Composer : public AttachmentComposer {
 public:
  const models::Composition& composition() const override { return composition_; }
  // The update count covers writes through this setter. Tests that assign composition_ directly
  // prepare state without being counted.
  void setComposition(models::Composition c) override {
    composition_ = std::move(c);
    ++updates;
  }
  ResizableTextFieldModel& resizableTextFieldModel() override { return textField_; }
  std::shared_ptr<AttachmentAssetStore> attachmentAssetStore() const override { return store; }

  models::Composition composition_;
  std::shared_ptr<AttachmentAssetStore> store;
  int updates = 0;
  std::vector<bool> focusRequests;

 private:
  // Members are built in this order: the text field takes the clock and the typing time, so both
  // come before it. The subscription comes last, which means it is destroyed first and cannot
  // outlive the field or the focusRequests list it writes to.
  runtime::VirtualClock clock_;
  TypingTime typing_;
  ResizableTextFieldModel textField_{clock_, typing_};
  runtime::Cancellable focus_ = textField_.becomeFirstResponder.sink([this](bool b) { focusRequests.push_back(b); });
};

// An asset store that records what it is handed.
class TileStore : public AttachmentAssetStore {
 public:
  runtime::Publisher<std::vector<models::Asset>> assets() const override { return list; }
  // Stores one entry per call, so the outer size counts uploads and the inner size shows how many
  // attachments were handed over.
  void addAttachments(const std::vector<MessageAttachment>& attachments) override { added.push_back(attachments); }
  runtime::CurrentValueSubject<std::vector<models::Asset>> list{std::vector<models::Asset>{}};
  std::vector<std::vector<MessageAttachment>> added;
};

MessageAttachment templateTile(std::string id, Kind kind, bool expanded = false) {
  MessageAttachment a;
  a.localID = std::move(id);
  a.source = MessageAttachmentSource::templateTile(kind);
  // A marker value: a fill that rebuilt the attachment from scratch, instead of changing some of
  // its fields, would lose it.
  a.filename = "keep";
  a.isExpandedHorizontally = expanded;
  return a;
}

class TemplateTilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    composer->store = store;
    // Index 0 is the file tile and index 1 the photo tile; the tests below rely on these
    // positions, and extra attachments land at index 2.
    composer->composition_.attachments = {templateTile("t1", Kind::files), templateTile("t2", Kind::photos)};
  }
  // Can be called again within a test to replace the root with another tile. Without flags the
  // environment gets an empty function, which stands for no configuration.
  void show(const MessageAttachment& tile, std::function<featureflags::ParameterStore()> flags = {}) {
    app.setRoot(TemplateAttachmentView(tile)
                    .frame(72, 72)
                    .environmentObject<AttachmentComposer>(composer)
                    .environment(compositionParameterStoreKey(), std::move(flags)));
  }
  template <class Picker>
  Picker* presented() {
    // Gives a presentation or a dismissal time to finish, so the same helper can also show that a
    // picker has closed.
    app.advance(0.5);
    ui::ViewController* top = app.window().topViewController();
    // The picker is sought among the children of the top controller, not as that controller
    // itself. Null means that no such picker is showing.
    for (const auto& c : top->children()) {
      if (auto* p = dynamic_cast<Picker*>(c.get())) return p;
    }
    return nullptr;
  }
  // Reads the live composition, so a call after a pick sees the filled tile. The reference points
  // into the vector and does not survive a change to the list; a bad index throws.
  const MessageAttachment& attachment(std::size_t i) { return composer->composition_.attachments.at(i); }

  ui::TestApp app;
  std::shared_ptr<Composer> composer = std::make_shared<Composer>();
  std::shared_ptr<TileStore> store = std::make_shared<TileStore>();
};

TEST_F(TemplateTilesTest, TitlesFollowTheExpandedFlag) {
  static const struct {
    Kind kind;
    const char* title;
    const char* expanded;
  } cases[] = {{Kind::camera, "Take photo", "Tap to take photo"},
               {Kind::photos, "Attach photo", "Tap to attach photo"},
               {Kind::files, "Attach file", "Tap to attach file"}};
  for (const auto& c : cases) {
    show(templateTile("x", c.kind));
    EXPECT_NE(app.find(ui::byText(c.title)), nullptr) << c.title;
    show(templateTile("x", c.kind, /*expanded=*/true));
    EXPECT_NE(app.find(ui::byText(c.expanded)), nullptr) << c.expanded;
  }
}

TEST_F(TemplateTilesTest, FileTypesComeFromConfigurationOrTheDefaults) {
  auto ids = [](const std::vector<foundation::UniformType>& types) {
    std::vector<std::string> out;
    for (const auto& t : types) out.push_back(t.identifier());
    return out;
  };
  // No parameter store at all gives the four built-in types.
  EXPECT_EQ(ids(TemplateAttachmentFilling::allowedContentTypes(nullptr)),
            (std::vector<std::string>{"public.png", "public.jpeg", "com.adobe.pdf", "public.text"}));
  featureflags::ParameterStore configured("composition", {{"upload_allowed_type_identifiers", {"public.png", "no.such.type"}}});
  // An identifier the system does not know is dropped, and the known one beside it is kept.
  EXPECT_EQ(ids(TemplateAttachmentFilling::allowedContentTypes(&configured)), std::vector<std::string>{"public.png"});
  featureflags::ParameterStore wrong("composition", {{"upload_allowed_type_identifiers", 3}});
  // A value of the wrong type, here a number instead of a list, falls back to the four defaults.
  EXPECT_EQ(ids(TemplateAttachmentFilling::allowedContentTypes(&wrong)).size(), 4u);

  // The same configuration now goes through the environment, which shows that the picker really
  // receives the filtered list.
  show(attachment(0), [configured] { return configured; });
  app.tap(*app.find(ui::byText("Attach file")));
  auto* picker = presented<ui::DocumentPickerViewController>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(ids(picker->contentTypes()), std::vector<std::string>{"public.png"});
}

TEST_F(TemplateTilesTest, FilePickFillsTheTemplateFocusesTheTextAndUploadsOnce) {
  // The offered plain text lets an rtf file through; the app cannot attach it.
  show(attachment(0));
  app.tap(*app.find(ui::byText("Attach file")));
  ASSERT_TRUE(presented<ui::DocumentPickerViewController>()->pick({"file:///Users/me/notes.rtf"}));
  ASSERT_EQ(app.window().system().alerts.size(), 1u);
  EXPECT_EQ(app.window().system().alerts[0].title, "Error");
  EXPECT_EQ(app.window().system().alerts[0].message, "The file type rtf is not supported yet.");
  // A name without an extension leaves the place of the type empty, hence the two spaces in a row.
  EXPECT_EQ(TemplateAttachmentFilling::unsupportedFileTypeMessage("file:///Users/me/README"),
            "The file type  is not supported yet.");
  // The refusal happens before the composition is written, so the tile is still a template and can
  // be tapped again.
  EXPECT_EQ(composer->updates, 0);
  EXPECT_TRUE(attachment(0).source->isTemplate());

  app.tap(*app.find(ui::byText("Attach file")));
  // The upper-case extension is deliberate input: it must still be recognised as a pdf.
  ASSERT_TRUE(presented<ui::DocumentPickerViewController>()->pick({"file:///Users/me/Scan.PDF"}));
  // One fill writes the composition three times, yet the store below is called once. The count
  // starts from zero because the refused rtf wrote nothing.
  EXPECT_EQ(composer->updates, 3);
  ASSERT_TRUE(attachment(0).source->fileURL());
  EXPECT_EQ(*attachment(0).source->fileURL(), "file:///Users/me/Scan.PDF");
  EXPECT_EQ(attachment(0).mimeType, FileMimeType(FileMimeType::Kind::pdf));
  EXPECT_EQ(attachment(0).filename, "keep");  // the other fields stay
  EXPECT_EQ(composer->focusRequests, std::vector<bool>{true});
  ASSERT_EQ(store->added.size(), 1u);
  EXPECT_EQ(store->added[0].size(), 2u);  // the whole list; the store picks the new one
}

TEST_F(TemplateTilesTest, CameraAndLibraryPhotosFillAsJpegWithoutFocus) {
  composer->composition_.attachments.push_back(templateTile("t3", Kind::camera, /*expanded=*/true));
  show(attachment(2));
  app.tap(*app.find(ui::byText("Tap to take photo")));
  auto* camera = presented<ui::ImagePickerController>();
  ASSERT_NE(camera, nullptr);
  // The full-screen style belongs to the top controller, which holds the camera as a child.
  EXPECT_EQ(app.window().topViewController()->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
  camera->takePicture(ui::Image::named("photo", {400, 300}));
  app.advance(0.5);
  EXPECT_EQ(attachment(2).mimeType, FileMimeType(FileMimeType::Kind::image_jpg));
  // A camera shot is stored as the image itself, while a library photo, further down, is kept as a
  // picker item with its identifier.
  ASSERT_TRUE(attachment(2).source->image());
  // The tile started expanded, so this shows that filling resets the flag.
  EXPECT_FALSE(attachment(2).isExpandedHorizontally);
  EXPECT_EQ(presented<ui::ImagePickerController>(), nullptr);  // closed itself

  show(attachment(1));
  app.tap(*app.find(ui::byText("Attach photo")));
  presented<ui::PhotosPickerController>()->pick({"IMG_0001"});
  app.advance(0.5);
  ASSERT_TRUE(attachment(1).source->pickerItem());
  EXPECT_EQ(attachment(1).source->pickerItem()->itemIdentifier, "IMG_0001");
  EXPECT_EQ(attachment(1).mimeType, FileMimeType(FileMimeType::Kind::image_jpg));
  // Covers both fills above; of the picks tested here, the file pick is the one that asks for text
  // focus.
  EXPECT_TRUE(composer->focusRequests.empty());
}

TEST_F(TemplateTilesTest, PicksThatMustNotFillChangeNothing) {
  // A library photo another attachment already holds.
  MessageAttachment held;
  held.localID = "held";
  held.source = MessageAttachmentSource::photosPickerItem({"IMG_0001"});
  composer->composition_.attachments.push_back(held);
  show(attachment(1));
  app.tap(*app.find(ui::byText("Attach photo")));
  presented<ui::PhotosPickerController>()->pick({"IMG_0001"});
  app.advance(0.5);
  // IMG_0001 is already attached under another id, so the pick is declined and the tile stays a
  // template.
  EXPECT_TRUE(attachment(1).source->isTemplate());

  // The template went away while the picker was open.
  show(attachment(0));
  app.tap(*app.find(ui::byText("Attach file")));
  auto* picker = presented<ui::DocumentPickerViewController>();
  // Removing t1 moves t2 to index 0. A fill that trusted the old position would now put the file
  // into the photo tile.
  composer->composition_.attachments.erase(composer->composition_.attachments.begin());
  picker->pick({"file:///a.png"});
  // Nothing resets the counter in between, so zero updates holds for the duplicate photo as well
  // as for the vanished template.
  EXPECT_EQ(composer->updates, 0);
  EXPECT_TRUE(store->added.empty());
}

}  // namespace
}  // namespace zorb::appui
