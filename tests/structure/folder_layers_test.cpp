#include "tests/structure/folder_layers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace zorb::structure {
namespace {

namespace fs = std::filesystem;

// A tree of its own in a fresh temporary folder, removed at the end.
class Tree {
 public:
  Tree() {
    std::string name = (fs::temp_directory_path() / "folder-layers-XXXXXX").string();
    root_ = mkdtemp(name.data()) ? fs::path(name) : fs::path();
  }
  ~Tree() {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }
  void write(const std::string& path, const std::string& text) const {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }

 private:
  fs::path root_;
};

const char* const kReadme =
    "# Project\n\n"
    "| folder | what |\n|---|---|\n| `app/ignored` | a table before the layout |\n\n"
    "## Layout\n\n"
    "| folder | what it holds |\n"
    "|---|---|\n"
    "| `platform/runtime` | not app |\n"
    "| `app/models` | models; `app/root` named here in the text does not count |\n"
    "| `app/ui`, `app/ui/kit` | shared views |\n"
    "| `app/chat/hub`, `app/models/extra` | a subfolder names its folder |\n"
    "| `app/shell` | the shell |\n"
    "| `app/chat` | named again: keeps its first place |\n\n"
    "## Afterwards\n\n"
    "| `app/later` | another table |\n";

std::vector<std::string> described(const std::vector<FolderInclude>& includes) {
  std::vector<std::string> lines;
  for (const auto& include : includes) lines.push_back(describe(include));
  return lines;
}

TEST(FolderLayersTest, TheOrderIsTheFirstMentionOfEachFolderInTheLayoutTable) {
  EXPECT_EQ(layerOrder(kReadme), (std::vector<std::string>{"models", "ui", "chat", "shell"}));
  EXPECT_TRUE(layerOrder("# No layout\n| `app/chat` | x |\n").empty());
}

TEST(FolderLayersTest, IncludesIntoAHigherFolderAreNamedWithFileAndLine) {
  Tree tree;
  tree.write("app/models/message.h", "#pragma once\n#include <string>\n#include \"app/models/other.h\"\n");
  tree.write("app/ui/button.h",
             "#pragma once\n"
             "#include \"app/models/message.h\"\n"            // down: fine
             "  #  include \"app/chat/hub/manager.h\"\n"      // up, however it is spaced
             "// #include \"app/shell/shell.h\" in a comment\n"  // not an include
             "#include \"platform/ui/view.h\"\n");
  tree.write("app/chat/store.cpp", "#include \"app/ui/button.h\"\n#include \"app/shell/shell.h\"\n");
  tree.write("app/shell/shell.h", "#include \"app/chat/store.h\"\n");
  tree.write("app/shell/notes.txt", "#include \"app/root/x.h\"\n");  // not a source
  const auto up = upIncludes(appIncludes(tree.root()), layerOrder(kReadme));
  EXPECT_EQ(described(up), (std::vector<std::string>{
                               "app/chat/store.cpp:2 includes app/shell/shell.h (chat -> shell)",
                               "app/ui/button.h:3 includes app/chat/hub/manager.h (ui -> chat)",
                           }));
  EXPECT_EQ(appFolders(tree.root()), (std::vector<std::string>{"chat", "models", "shell", "ui"}));
}

TEST(FolderLayersTest, CyclesAreFoundWhateverTheOrderAndNamedStepByStep) {
  Tree tree;
  // chat -> shell -> voice -> chat is one cycle; ui -> models is not in one;
  // input <-> cards is another.
  tree.write("app/chat/a.h", "#include \"app/shell/b.h\"\n#include \"app/models/m.h\"\n");
  tree.write("app/shell/b.h", "#include \"app/voice/c.h\"\n");
  tree.write("app/voice/c.h", "#include \"app/ui/u.h\"\n#include \"app/chat/a.h\"\n");
  tree.write("app/ui/u.h", "#include \"app/models/m.h\"\n");
  tree.write("app/input/i.h", "#include \"app/cards/k.h\"\n");
  tree.write("app/cards/k.h", "#include \"app/input/i.h\"\n");
  const auto cycles = folderCycles(appIncludes(tree.root()));
  ASSERT_EQ(cycles.size(), 2u);
  EXPECT_EQ(cycles[0].folders, (std::vector<std::string>{"cards", "input"}));
  EXPECT_EQ(cycles[1].folders, (std::vector<std::string>{"chat", "shell", "voice"}));
  EXPECT_EQ(describe(cycles[1]),
            "chat -> shell -> voice -> chat\n"
            "  app/chat/a.h:1 includes app/shell/b.h (chat -> shell)\n"
            "  app/shell/b.h:1 includes app/voice/c.h (shell -> voice)\n"
            "  app/voice/c.h:2 includes app/chat/a.h (voice -> chat)");

  Tree layered;
  layered.write("app/chat/a.h", "#include \"app/models/m.h\"\n");
  layered.write("app/ui/u.h", "#include \"app/models/m.h\"\n");
  EXPECT_TRUE(folderCycles(appIncludes(layered.root())).empty());
}

// The tree itself: every folder of app/ has its place in the README's order,
// and no folder includes from one above it, so the folders form no cycle.
class ThisTreeTest : public testing::Test {
 protected:
  const fs::path root_ = ZORB_SOURCE_DIR;
  const std::vector<std::string> order_ = layerOrder(readFile(root_ / "README.md"));
  const std::vector<FolderInclude> includes_ = appIncludes(root_);
};

TEST_F(ThisTreeTest, EveryFolderOfAppHasAPlaceInTheReadmesLayout) {
  for (const auto& folder : appFolders(root_)) {
    EXPECT_NE(std::find(order_.begin(), order_.end(), folder), order_.end())
        << "app/" << folder << " is missing from the layout table of README.md";
  }
}

TEST_F(ThisTreeTest, NoFolderIncludesFromAFolderAboveIt) {
  ASSERT_FALSE(includes_.empty()) << "no includes found under " << root_;
  for (const auto& include : upIncludes(includes_, order_)) ADD_FAILURE() << describe(include);
}

TEST_F(ThisTreeTest, TheFoldersFormNoCycle) {
  for (const auto& cycle : folderCycles(includes_)) ADD_FAILURE() << describe(cycle);
}

}  // namespace
}  // namespace zorb::structure
