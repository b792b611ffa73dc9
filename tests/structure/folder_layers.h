// The layering of app/'s folders, read from the tree: the order of the
// top-level folders in the README's layout table (lowest first), every
// `#include "app/<folder>/..."` of a source file under app/, the includes that
// run from a folder to one above it, and the cycles of the folder graph.
//
// Plain functions over files; no state, any thread.
//
//   auto order = layerOrder(readFile(root / "README.md"));
//   for (const auto& up : upIncludes(appIncludes(root), order)) std::cout << describe(up) << "\n";
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorb::structure {

// One include of a file under app/ of another top-level folder of app/.
struct FolderInclude {
  std::string file;  // the including file, relative to the root
  int line = 0;      // 1-based
  std::string included;  // the included path, as written
  std::string from;  // the top-level folder of `file` ("chat")
  std::string to;    // the top-level folder of `included` ("models")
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

// The top-level folders under `root`/app.
std::vector<std::string> appFolders(const std::filesystem::path& root);

// Every include from one top-level folder of app/ to another, from the C++
// sources and headers under `root`/app, sorted by file and line.
std::vector<FolderInclude> appIncludes(const std::filesystem::path& root);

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
