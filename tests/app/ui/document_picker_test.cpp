/*
 * Presents the document picker from a button inside a test app and then acts on the presented
 * controller, picking files or cancelling. What it reports goes through a callback into a list
 * with one entry per call, and the button's title shows whether the presenting flag is still set.
 * A last test checks type lookup and conformance without an app.
 */
#include "app/ui/document_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;
using foundation::UniformType;
using URLs = std::vector<std::string>;

std::vector<UniformType> types(std::initializer_list<const char*> ids) {
  std::vector<UniformType> out;
  // The lookup is dereferenced unchecked, so the ids must be known ones; an unknown id gives
  // nullopt.
  for (const char* id : ids) out.push_back(*UniformType::fromIdentifier(id));
  return out;
}

// A button that opens the picker, with the types and mode of the test.
class DocumentPickerTest : public ::testing::Test {
 protected:
  void show(bool multiple) {
    app.setRoot(Component([this, multiple](ui::BuildContext& ctx) {
      auto open = ctx.state<bool>(false);
      auto allowed = ctx.state<std::vector<UniformType>>(types({"com.adobe.pdf", "public.png"}));
      // The builder hands its state's binding to the fixture, so a test can change the types after
      // show() has returned.
      contentTypes = allowed.binding();
      return documentPicker(Button(open.get() ? "open" : "closed", [open] { open.set(true); }),
                            {.isPresented = open.binding(),
                             .contentTypes = allowed.get(),
                             .allowsMultipleSelection = multiple,
                             .onPickerResult = [this](const URLs& urls) { results.push_back(urls); }});
    }));
    // The button is found by its "closed" title, so this works while the flag is still false.
    app.tap(*app.find(ui::byText("closed")));
    app.advance(0.5);
  }
  // Looks among the top controller's children and gives null when no picker is there. Ask again
  // after a step that may close it rather than keep the pointer.
  ui::DocumentPickerViewController* picker() {
    ui::ViewController* top = app.window().topViewController();
    for (const auto& c : top->children()) {
      if (auto* p = dynamic_cast<ui::DocumentPickerViewController*>(c.get())) return p;
    }
    return nullptr;
  }
  // Moves time on first, so that a dismissal under way can finish before the title is read.
  bool isOpen() {
    app.advance(0.5);
    return app.find(ui::byText("open")) != nullptr;
  }

  ui::TestApp app;
  std::vector<URLs> results;
  ui::Binding<std::vector<UniformType>> contentTypes;
};

TEST_F(DocumentPickerTest, SingleSelectionReportsOneFileInPlaceAndClosesTheSheet) {
  show(/*multiple=*/false);
  ASSERT_NE(picker(), nullptr);
  // Two files in single mode are refused as a whole, not cut down to the first, and the refusal
  // leaves no entry in results.
  EXPECT_FALSE(picker()->pick({"file:///Users/me/a.pdf", "file:///Users/me/b.pdf"}));
  EXPECT_FALSE(picker()->pick({"file:///Users/me/notes.rtf"}));  // not an offered type
  // The extension is matched without regard to case: "PDF" counts as com.adobe.pdf.
  EXPECT_TRUE(picker()->pick({"file:///Users/me/Scan.PDF"}));
  EXPECT_EQ(results, (std::vector<URLs>{{"file:///Users/me/Scan.PDF"}}));  // the file where it lives
  EXPECT_FALSE(isOpen());
  EXPECT_EQ(picker(), nullptr);
}

TEST_F(DocumentPickerTest, MultipleSelectionReportsAllPicksInOneCallInOrder) {
  show(/*multiple=*/true);
  ASSERT_TRUE(picker()->pick({"file:///b.png", "file:///a.pdf"}));
  EXPECT_EQ(results, (std::vector<URLs>{{"file:///b.png", "file:///a.pdf"}}));
}

TEST_F(DocumentPickerTest, CancelReportsNothingAndClearsTheBinding) {
  show(/*multiple=*/false);
  ASSERT_TRUE(isOpen());
  picker()->cancel();
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(isOpen());
}

TEST_F(DocumentPickerTest, TypesChangedWhileOpenDoNotReachTheOpenPicker) {
  show(/*multiple=*/false);
  // The state changes under the open picker, which keeps the list it was presented with, so a .txt
  // that fits just the new list is refused.
  contentTypes.set(types({"public.text"}));
  app.advance(0.5);
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->contentTypes(), types({"com.adobe.pdf", "public.png"}));
  EXPECT_FALSE(picker()->pick({"file:///notes.txt"}));
}

TEST(UniformTypeTest, TypesConformUpTheirParentsAndComeFromExtensions) {
  // Conformance follows parent types: rtf reaches public.text without passing through
  // public.plain-text, while md does conform to plain text.
  static const struct {
    const char* extension;
    const char* to;
    bool conforms;
  } cases[] = {
      {"rtf", "public.text", true},        {"rtf", "public.plain-text", false},
      {"PDF", "com.adobe.pdf", true},      {"jpg", "public.image", true},
      {"md", "public.plain-text", true},   {"py", "public.text", true},
      {"png", "public.jpeg", false},       {"docx", "public.data", true},
  };
  for (const auto& c : cases) {
    auto from = UniformType::fromFilenameExtension(c.extension);
    ASSERT_TRUE(from) << c.extension;
    EXPECT_EQ(from->conforms(*UniformType::fromIdentifier(c.to)), c.conforms) << c.extension << " " << c.to;
  }
  EXPECT_EQ(UniformType::fromIdentifier("public.nothing-like-this"), std::nullopt);
  EXPECT_EQ(UniformType::fromFilenameExtension(""), std::nullopt);
  EXPECT_EQ(UniformType::fromIdentifier("public.jpeg")->preferredFilenameExtension(), "jpeg");
}

}  // namespace
}  // namespace zorb::appui
