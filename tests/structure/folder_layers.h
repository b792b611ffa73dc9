// The layering of app/'s folders, read from the tree: the order of the
// folders in the README's layout table (lowest first) and in the build
// (`ZORB_SOURCE_DIRS` of CMakeLists.txt, each folder followed by the ones its
// CMakeLists.txt adds with zorb_add_subdirs), every `#include "app/..."` of a
// source file under app/, the includes that run from a folder to one above
// it, and the cycles of the graph of top-level folders.
//
// A file belongs to the deepest of the ordered folders that holds it: with
// `chat` and `chat/hub` both listed, app/chat/hub/x.h is in `chat/hub` and
// app/chat/x.h in `chat`, so the two are layers of their own.
//
// Plain functions over files; no state, any thread.
//
//   auto order = layoutFolders(readFile(root / "README.md"));
//   for (const auto& up : upIncludes(appIncludes(root, order), order)) std::cout << describe(up) << "\n";
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorb::structure {

// One include of a file under app/ of another folder of app/.
struct FolderInclude {
  std::string file;  // the including file, relative to the root
  int line = 0;      // 1-based
  std::string included;  // the included path, as written
  std::string from;  // the folder of `file` ("chat" or, when listed, "chat/hub")
  std::string to;    // the folder of `included` ("models")
};

// A cycle of folders: `folders` in order, each including the next and the
// last the first; `edges[i]` is one include from `folders[i]` to the next.
struct FolderCycle {
  std::vector<std::string> folders;
  std::vector<FolderInclude> edges;
};

std::string readFile(const std::filesystem::path& path);

// The top-level folders of app/ in the order of their first mention in the
// first column of the table under "## Layout" (`app/chat/...` counts as
// `chat`). Empty without such a section.
std::vector<std::string> layerOrder(const std::string& readme);

// Every folder of app/ the first column of that table names, in the order of
// first mention, without "app/" ("chat", "chat/hub", "voice/camera").
std::vector<std::string> layoutFolders(const std::string& readme);

// The folders of app/ the build adds, in its order, without "app/": the
// entries of `ZORB_SOURCE_DIRS` in `root`/CMakeLists.txt, each followed by
// the folders its own CMakeLists.txt adds with zorb_add_subdirs (and theirs).
std::vector<std::string> buildFolders(const std::filesystem::path& root);

// The top-level folders under `root`/app.
std::vector<std::string> appFolders(const std::filesystem::path& root);

// Every include from one folder of app/ to another, from the C++ sources and
// headers under `root`/app, sorted by file and line. A path's folder is the
// deepest of `folders` that holds it, else its top-level folder.
std::vector<FolderInclude> appIncludes(const std::filesystem::path& root,
                                       const std::vector<std::string>& folders = {});

// The includes that run to a folder later in `order` than their own. Folders
// missing from `order` are left to the caller (see appFolders).
std::vector<FolderInclude> upIncludes(const std::vector<FolderInclude>& includes,
                                      const std::vector<std::string>& order);

// One cycle through each group of folders that reach each other (a strongly
// connected component of more than one folder), the shortest through the
// group's first folder by name.
std::vector<FolderCycle> folderCycles(const std::vector<FolderInclude>& includes);

// "app/chat/x.h:3 includes app/shell/y.h (chat -> shell)".
std::string describe(const FolderInclude& include);
// "chat -> shell -> chat" followed by one include of each step.
std::string describe(const FolderCycle& cycle);

}  // namespace zorb::structure
