#include "tests/structure/folder_layers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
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

TEST(FolderLayersTest, TheLayoutsFoldersAreEveryAppPathOfItsFirstColumnInOrder) {
  EXPECT_EQ(layoutFolders(kReadme), (std::vector<std::string>{"models", "ui", "ui/kit", "chat/hub", "models/extra",
                                                              "shell", "chat"}));
}

// The build's order: ZORB_SOURCE_DIRS, each folder followed by the folders
// its CMakeLists.txt adds (comments and other calls aside), depth first.
TEST(FolderLayersTest, TheBuildsFoldersFollowTheSourceDirsAndTheSubfoldersEachAdds) {
  Tree tree;
  tree.write("CMakeLists.txt",
             "project(x)\nset(OTHER app/ignored)\n"
             "set(ZORB_SOURCE_DIRS\n  platform/runtime\n  app/models\n  # app/commented\n  app/companions\n  app/root\n)\n");
  tree.write("app/companions/CMakeLists.txt",
             "# zorb_add_subdirs(commented)\nzorb_add_subdirs(appearance animation)\nzorb_library(x)\n"
             "zorb_add_subdirs(screens)\n");
  tree.write("app/companions/appearance/CMakeLists.txt", "zorb_add_subdirs(controller)\n");
  EXPECT_EQ(buildFolders(tree.root()),
            (std::vector<std::string>{"models", "companions", "companions/appearance", "companions/appearance/controller",
                                      "companions/animation", "companions/screens", "root"}));
}

// A file is in the deepest listed folder that holds it, so a subfolder is a
// layer of its own beside its parent.
TEST(FolderLayersTest, AListedSubfolderIsALayerOfItsOwn) {
  Tree tree;
  tree.write("app/voice/camera/camera.h", "#include \"app/voice/realtime/socket.h\"\n");
  tree.write("app/voice/screens.cpp", "#include \"app/voice/camera/camera.h\"\n#include \"app/voice/other.h\"\n");
  const std::vector<std::string> folders = {"voice/camera", "voice"};
  EXPECT_EQ(described(appIncludes(tree.root(), folders)),
            (std::vector<std::string>{
                "app/voice/camera/camera.h:1 includes app/voice/realtime/socket.h (voice/camera -> voice)",
                "app/voice/screens.cpp:1 includes app/voice/camera/camera.h (voice -> voice/camera)",
            }));
  EXPECT_EQ(described(upIncludes(appIncludes(tree.root(), folders), folders)),
            (std::vector<std::string>{
                "app/voice/camera/camera.h:1 includes app/voice/realtime/socket.h (voice/camera -> voice)"}));
  EXPECT_TRUE(appIncludes(tree.root()).empty());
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
// the table lists the build's folders in the build's order, and no folder
// (a subfolder the table or the build lists being one of its own) includes
// from one above it, so the folders form no cycle.
class ThisTreeTest : public testing::Test {
 protected:
  const fs::path root_ = ZORB_SOURCE_DIR;
  const std::string readme_ = readFile(root_ / "README.md");
  const std::vector<std::string> order_ = layerOrder(readme_);
  const std::vector<std::string> folders_ = layoutFolders(readme_);
  const std::vector<FolderInclude> includes_ = appIncludes(root_);
};

TEST_F(ThisTreeTest, TheLayoutTableListsTheBuildsFoldersInTheBuildsOrder) {
  const auto build = buildFolders(root_);
  ASSERT_FALSE(build.empty()) << "no ZORB_SOURCE_DIRS in " << root_ / "CMakeLists.txt";
  std::vector<std::string> listed;
  for (const auto& folder : folders_) {
    if (std::find(build.begin(), build.end(), folder) != build.end()) listed.push_back(folder);
  }
  for (const auto& folder : build) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), folder), listed.end())
        << "app/" << folder << " of ZORB_SOURCE_DIRS is missing from the layout table of README.md";
  }
  if (listed.size() == build.size()) {
    EXPECT_EQ(listed, build) << "the layout table of README.md and ZORB_SOURCE_DIRS order the folders differently";
  }
}

TEST_F(ThisTreeTest, EveryFolderOfAppHasAPlaceInTheReadmesLayout) {
  for (const auto& folder : appFolders(root_)) {
    EXPECT_NE(std::find(order_.begin(), order_.end(), folder), order_.end())
        << "app/" << folder << " is missing from the layout table of README.md";
  }
}

TEST_F(ThisTreeTest, NoFolderIncludesFromAFolderAboveIt) {
  ASSERT_FALSE(includes_.empty()) << "no includes found under " << root_;
  for (const auto& include : upIncludes(appIncludes(root_, folders_), folders_)) ADD_FAILURE() << describe(include);
}

TEST_F(ThisTreeTest, TheFoldersFormNoCycle) {
  for (const auto& cycle : folderCycles(includes_)) ADD_FAILURE() << describe(cycle);
}

// The app reads the process environment in one place, its settings
// (ZorbAppSettings::fromEnvironment); everything else is handed what it needs.
TEST_F(ThisTreeTest, OnlyTheAppsSettingsReadTheEnvironment) {
  const std::regex read(R"(\b(secure_)?getenv\s*\(|\benviron\b)");
  const fs::path settings = root_ / "app" / "root" / "zorb_app.cpp";
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "app")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || entry.path() == settings) continue;
    std::istringstream lines(readFile(entry.path()));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (std::regex_search(line, read)) {
        ADD_FAILURE() << fs::relative(entry.path(), root_).string() << ":" << number << " reads the environment";
      }
    }
  }
}

// The program drives the app through its door alone: of the app's headers,
// the sources of tools/zorb include app/root/driver.h only.
TEST_F(ThisTreeTest, TheProgramReachesTheAppThroughItsDoorAlone) {
  const std::regex appInclude(R"re(^\s*#\s*include\s*"(app/[^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "tools" / "zorb")) {
    if (!entry.is_regular_file()) continue;
    std::istringstream lines(readFile(entry.path()));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      std::smatch m;
      if (std::regex_search(line, m, appInclude) && m[1] != "app/root/driver.h") {
        ADD_FAILURE() << fs::relative(entry.path(), root_).string() << ":" << number << " includes " << m[1];
      }
    }
  }
}

// One name, one thing: no two sources of app/ share a file name, so a name
// met in a log, a stack or a search leads to one file.
TEST_F(ThisTreeTest, NoTwoSourcesOfTheAppShareAFileName) {
  std::map<std::string, fs::path> first;
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "app")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const auto [seen, added] = first.emplace(entry.path().filename().string(), entry.path());
    if (!added) {
      ADD_FAILURE() << fs::relative(entry.path(), root_).string() << " has the name of "
                    << fs::relative(seen->second, root_).string();
    }
  }
}

}  // namespace
}  // namespace zorb::structure
