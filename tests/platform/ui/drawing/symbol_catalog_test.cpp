#include "platform/ui/drawing/symbol_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <map>

#include "platform/ui/drawing/cairo_context.h"

namespace zorb::ui {
namespace {

// Every symbol name the sources hand to a symbol image: literals passed to
// the symbol constructor, stored in the fields that later reach it, or given
// to the functions that forward them.
std::map<std::string, std::string> symbolNamesInSources() {
  static const std::regex kDirect(R"re(systemNamed\("([^"]+)")re");
  static const std::regex kField(R"re((?:imageName|symbolName|systemImage|systemIcon)\s*=\s*"([^"]+)")re");
  static const std::regex kFallback(R"re(systemIcon\.value_or\("([^"]+)"\))re");
  static const std::regex kAppearance(R"re(Appearance\{"([^"]+)")re");
  // Calls of forwarding functions: every lower-case literal on the line.
  static const std::regex kForwarder(R"re(\b(?:buttonContent|symbol)\()re");
  static const std::regex kLowerLiteral(R"re("([a-z0-9]+(?:\.[a-z0-9]+)*)")re");
  std::map<std::string, std::string> found;  // name -> where
  const std::filesystem::path root = ZORB_SOURCE_DIR;
  for (const char* dir : {"app", "platform", "tools", "extensions"}) {
    if (!std::filesystem::exists(root / dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / dir)) {
      const auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        if (line.find("//") != std::string::npos && line.find("//") < line.find('"')) continue;
        const std::string where = entry.path().lexically_relative(root).string() + ":" + std::to_string(n);
        for (const std::regex* re : {&kDirect, &kField, &kFallback, &kAppearance}) {
          for (std::sregex_iterator it(line.begin(), line.end(), *re), end; it != end; ++it)
            found.emplace((*it)[1], where);
        }
        if (std::regex_search(line, kForwarder)) {
          for (std::sregex_iterator it(line.begin(), line.end(), kLowerLiteral), end; it != end; ++it)
            found.emplace((*it)[1], where);
        }
      }
    }
  }
  return found;
}

TEST(SymbolCatalogTest, EverySymbolNameInTheSourcesHasAnIcon) {
  auto names = symbolNamesInSources();
  // The walk itself works: names known to be used are found.
  ASSERT_TRUE(names.count("xmark") && names.count("checkmark.circle.fill") && names.count("arrow.down.to.line"));
  for (const auto& [name, where] : names) {
    EXPECT_NE(SymbolCatalog::find(name), nullptr) << where << " uses \"" << name
                                                  << "\", which has no line in platform/ui/drawing/symbol_map.txt";
  }
}

TEST(SymbolCatalogTest, FillNamesTakeTheFilledVariant) {
  ASSERT_NE(SymbolCatalog::find("person.fill"), nullptr);
  EXPECT_TRUE(SymbolCatalog::find("person.fill")->filled);
  EXPECT_FALSE(SymbolCatalog::find("person")->filled);
  EXPECT_STREQ(SymbolCatalog::find("square.on.square")->icon, "content_copy");
  EXPECT_EQ(SymbolCatalog::find("no.such.symbol"), nullptr);
  // Outlines are read into the unit square.
  Rect box = SymbolCatalog::outline("checkmark")->boundingBox();
  EXPECT_GE(box.minX(), 0);
  EXPECT_GE(box.minY(), 0);
  EXPECT_LE(box.maxX(), 1);
  EXPECT_LE(box.maxY(), 1);
}

PixelBuffer drawSymbol(const Image& image, double side = 48, double scale = 1) {
  CairoContext ctx(static_cast<int>(side), static_cast<int>(side), scale, nullptr);
  ctx.drawImage(image, {0, 0, side, side}, *Color::fromHex("#FF0000"));
  return ctx.pixels();
}

int inked(const PixelBuffer& px) {
  int n = 0;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) n += px.at(x, y)[3] > 127;
  return n;
}

TEST(SymbolCatalogTest, ASymbolDrawsItsIconTintedAsATemplate) {
  // The check mark's long arm runs from (0.39, 0.74) up to (0.84, 0.30) of the box.
  PixelBuffer px = drawSymbol(Image::systemNamed("checkmark", 48));
  EXPECT_EQ(px.at(28, 23), (PixelBuffer::Pixel{255, 0, 0, 255})) << "on the long arm";
  EXPECT_EQ(px.at(19, 22)[3], 0) << "between the arms";
  EXPECT_EQ(px.at(5, 5)[3], 0) << "top-left corner";
  EXPECT_EQ(px.at(40, 42)[3], 0) << "bottom-right corner";

  // The image's own tint wins over the one drawing passes; at scale 2 the same shape lands on twice the pixels.
  PixelBuffer blue = drawSymbol(Image::systemNamed("checkmark", 48).withTintColor(*Color::fromHex("#0000FF")), 48, 2);
  EXPECT_EQ(blue.at(57, 47), (PixelBuffer::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(blue.at(38, 44)[3], 0);
}

TEST(SymbolCatalogTest, FilledVariantAndWeightChangeTheInk) {
  // Inside the circle, left of the check: ink only in the filled variant.
  PixelBuffer outlined = drawSymbol(Image::systemNamed("checkmark.circle"));
  PixelBuffer filled = drawSymbol(Image::systemNamed("checkmark.circle.fill"));
  EXPECT_EQ(outlined.at(9, 24)[3], 0);
  EXPECT_EQ(filled.at(9, 24)[3], 255);

  int regular = inked(drawSymbol(Image::systemNamed("xmark")));
  int bold = inked(drawSymbol(Image::systemNamed("xmark").withSymbolWeight(FontWeight::bold)));
  EXPECT_GT(bold, regular * 5 / 4);
}

TEST(SymbolCatalogTest, AnUnknownNameDrawsAnOutlineNotABox) {
  PixelBuffer px = drawSymbol(Image::systemNamed("no.such.symbol"));
  EXPECT_GT(inked(px), 40) << "something visible";
  EXPECT_EQ(px.at(14, 14)[3], 0) << "the inside stays open";
}

}  // namespace
}  // namespace zorb::ui
