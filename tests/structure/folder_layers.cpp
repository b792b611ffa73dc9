/*
 * Works out the app's folder structure from text alone: the README's layout table, the CMake files
 * and the #include lines. The README gives a layer order and a folder list, and CMake gives the
 * folders in build order. appIncludes turns the sources into includes between folders, and its
 * result feeds both upIncludes, which picks those going against the order, and folderCycles, which
 * finds folders that include each other in a ring. Folder names are relative to app/ throughout,
 * so the lists can be compared directly.
 */
#include "tests/structure/folder_layers.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <queue>
#include <regex>
#include <set>
#include <sstream>

namespace zorb::structure {

namespace fs = std::filesystem;

namespace {

// The top-level folder of an app path ("app/chat/hub/x.h" -> "chat"); empty
// for anything else, and for files directly in app/.
std::string topFolder(const std::string& path) {
  if (path.rfind("app/", 0) != 0) return {};
  // The search starts at 4, just past "app/". In "app/main.cpp" no further slash follows, so the
  // result is empty.
  const auto end = path.find('/', 4);
  if (end == std::string::npos) return {};
  return path.substr(4, end - 4);
}

// The folder of an app path among `folders`: the deepest that holds it
// ("app/chat/hub/x.h" -> "chat/hub" when listed), else its top-level folder.
std::string folderOf(const std::string& path, const std::vector<std::string>& folders) {
  std::string best;
  for (const auto& folder : folders) {
    // The slash after the folder keeps "chat" from matching "app/chatter/x.h". Only a longer match
    // replaces the best one, so the order of `folders` does not matter.
    if (folder.size() > best.size() && path.rfind("app/" + folder + "/", 0) == 0) best = folder;
  }
  return best.empty() ? topFolder(path) : best;
}

// The backticked app/ paths of the first column of each row of the
// "## Layout" table, in order, with "app/" and a trailing "/" taken off.
std::vector<std::string> layoutCells(const std::string& readme) {
  // Paths may repeat here; layerOrder and layoutFolders drop the duplicates.
  std::vector<std::string> paths;
  std::istringstream lines(readme);
  std::string line;
  bool inLayout = false;
  static const std::regex backticked("`([^`]*)`");
  while (std::getline(lines, line)) {
    if (line.rfind("## ", 0) == 0) {
      // The next "## " heading ends the section, so tables further down are not read.
      if (inLayout) break;
      inLayout = line == "## Layout";
      continue;
    }
    if (!inLayout || line.rfind("|", 0) != 0) continue;
    const auto cellEnd = line.find('|', 1);
    // The cell starts at 1, so its length is cellEnd - 1. A row without a second bar is taken to
    // its end.
    const std::string cell = line.substr(1, cellEnd == std::string::npos ? std::string::npos : cellEnd - 1);
    for (std::sregex_iterator it(cell.begin(), cell.end(), backticked), end; it != end; ++it) {
      std::string path = (*it)[1].str();
      while (!path.empty() && path.back() == '/') path.pop_back();
      // The slashes are already off: `app/chat/` becomes "app/chat" and is kept as "chat", while a
      // bare `app/` becomes "app" and fails the prefix test.
      if (path.rfind("app/", 0) == 0 && path.size() > 4) paths.push_back(path.substr(4));
    }
  }
  return paths;
}

// A CMake file's text with its comments taken off.
std::string cmakeText(const fs::path& path) {
  // The match stops before the newline, so words on neighbouring lines stay apart.
  static const std::regex comment("#[^\n]*");
  return std::regex_replace(readFile(path), comment, "");
}

// The words of the first `name(...)` call of a CMake text from `from` on;
// `from` moves past the call. Empty when there is none.
std::vector<std::string> cmakeCall(const std::string& text, const std::string& name, std::size_t& from) {
  std::vector<std::string> words;
  for (;;) {
    const auto at = text.find(name + "(", from);
    if (at == std::string::npos) {
      // Moving to the end of the text is what stops the callers' loops, which run while from <
      // text.size().
      from = text.size();
      return words;
    }
    from = at + name.size() + 1;
    // The name must not be the tail of a longer one: a search for "set" would otherwise stop at
    // "unset(". `from` is already past this match, so the loop goes on.
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
    const auto close = text.find(')', from);
    // Without a closing bracket the length is huge, and substr cuts it to the rest of the text.
    const std::string args = text.substr(from, close - from);
    from = close == std::string::npos ? text.size() : close + 1;
    std::istringstream in(args);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }
}

// `dir` (relative to the root), then what its CMakeLists.txt adds, in order.
void addBuildFolder(const fs::path& root, const std::string& dir, std::vector<std::string>& folders) {
  // A folder is listed before its subfolders: "app/chat" that adds "hub" gives "chat", then
  // "chat/hub". A folder outside app/ is not listed, but its subfolders are still followed.
  if (dir.rfind("app/", 0) == 0) folders.push_back(dir.substr(4));
  // A missing CMakeLists.txt reads as empty text, so the folder simply has no subfolders.
  const std::string text = cmakeText(root / dir / "CMakeLists.txt");
  for (std::size_t from = 0; from < text.size();) {
    for (const auto& sub : cmakeCall(text, "zorb_add_subdirs", from)) addBuildFolder(root, dir + "/" + sub, folders);
  }
}

bool isSource(const fs::path& path) {
  static const std::set<std::string> kinds = {".h", ".hpp", ".cpp", ".cc", ".inc"};
  return kinds.count(path.extension().string()) > 0;
}

}  // namespace

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> layerOrder(const std::string& readme) {
  std::vector<std::string> order;
  for (const auto& path : layoutCells(readme)) {
    // The added slash lets topFolder find the end of a name: "chat" becomes "app/chat/" and
    // "chat/hub" becomes "app/chat/hub/", both giving "chat". The first mention sets a folder's
    // place in the order.
    const std::string folder = topFolder("app/" + path + "/");
    if (std::find(order.begin(), order.end(), folder) == order.end()) order.push_back(folder);
  }
  return order;
}

// Unlike layerOrder, this keeps nested paths whole, so "chat" and "chat/hub" are separate entries.
std::vector<std::string> layoutFolders(const std::string& readme) {
  std::vector<std::string> folders;
  for (const auto& path : layoutCells(readme)) {
    if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
  }
  return folders;
}

std::vector<std::string> buildFolders(const fs::path& root) {
  const std::string text = cmakeText(root / "CMakeLists.txt");
  std::vector<std::string> folders;
  // The first set(ZORB_SOURCE_DIRS ...) names the folders.
  for (std::size_t from = 0; from < text.size();) {
    const auto words = cmakeCall(text, "set", from);
    // The first word of a set call is the variable's name. Calls for other variables, and empty
    // ones, are passed over.
    if (words.empty() || words.front() != "ZORB_SOURCE_DIRS") continue;
    for (std::size_t i = 1; i < words.size(); ++i) addBuildFolder(root, words[i], folders);
    break;
  }
  return folders;
}

std::vector<std::string> appFolders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(root / "app")) {
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order, so sorting makes the result repeatable.
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::vector<FolderInclude> appIncludes(const fs::path& root, const std::vector<std::string>& folders) {
  // Only quoted includes that begin with app/ count; angle brackets and other roots are ignored.
  static const std::regex include(R"re(^\s*#\s*include\s*"(app/[^"]+)")re");
  std::vector<FolderInclude> includes;
  for (const auto& entry : fs::recursive_directory_iterator(root / "app")) {
    if (!entry.is_regular_file() || !isSource(entry.path())) continue;
    // folderOf looks for forward slashes, which generic_string gives on every platform.
    const std::string file = fs::relative(entry.path(), root).generic_string();
    const std::string from = folderOf(file, folders);
    if (from.empty()) continue;
    std::istringstream lines(readFile(entry.path()));
    std::string line;
    std::smatch match;
    for (int number = 1; std::getline(lines, line); ++number) {
      if (!std::regex_search(line, match, include)) continue;
      const std::string included = match[1].str();
      const std::string to = folderOf(included, folders);
      // Includes within one folder are left out. If `folders` lists "chat/hub", an include from
      // there into the rest of "chat" does count.
      if (to.empty() || to == from) continue;
      includes.push_back({file, number, included, from, to});
    }
  }
  // Directory order is not fixed. folderCycles keeps the first include it sees for a pair of
  // folders, so this sort also settles which one it reports.
  std::sort(includes.begin(), includes.end(), [](const FolderInclude& a, const FolderInclude& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  return includes;
}

std::vector<FolderInclude> upIncludes(const std::vector<FolderInclude>& includes,
                                      const std::vector<std::string>& order) {
  auto rank = [&](const std::string& folder) {
    // A folder that is not in `order` gets order.size() as its rank, and the test below drops its
    // includes. With the order {base, chat}, base including chat goes up (1 > 0), and chat
    // including base does not.
    return std::find(order.begin(), order.end(), folder) - order.begin();
  };
  std::vector<FolderInclude> up;
  for (const auto& include : includes) {
    const auto from = rank(include.from);
    const auto to = rank(include.to);
    if (from < static_cast<std::ptrdiff_t>(order.size()) && to < static_cast<std::ptrdiff_t>(order.size()) &&
        to > from) {
      up.push_back(include);
    }
  }
  return up;
}

std::vector<FolderCycle> folderCycles(const std::vector<FolderInclude>& includes) {
  // One include per pair of folders (the first by file and line).
  std::map<std::string, std::map<std::string, FolderInclude>> graph;
  for (const auto& include : includes) {
    // Gives a folder that is only included an entry too, so the walks below find every node in the
    // map and add none while going through it.
    graph[include.to];
    // emplace does not replace an existing entry, which is how the first include of a pair is
    // kept.
    graph[include.from].emplace(include.to, include);
  }

  // Tarjan's strongly connected components.
  std::map<std::string, int> index;
  std::map<std::string, int> low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::vector<std::string>> components;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    // `index` is the order of first visits; `low` is the smallest index known to be reachable
    // within the group still on the stack.
    index[folder] = low[folder] = next++;
    stack.push_back(folder);
    onStack.insert(folder);
    for (const auto& [to, include] : graph[folder]) {
      if (!index.count(to)) {
        visit(to);
        low[folder] = std::min(low[folder], low[to]);
      } else if (onStack.count(to)) {
        // A visited folder that has left the stack belongs to a finished group and must not lower
        // this one.
        low[folder] = std::min(low[folder], index[to]);
      }
    }
    // A lower value means that an earlier folder can be reached, so that folder will close the
    // group. When the two are equal, everything above this folder on the stack is its group.
    if (low[folder] != index[folder]) return;
    std::vector<std::string> component;
    std::string member;
    do {
      member = stack.back();
      stack.pop_back();
      onStack.erase(member);
      component.push_back(member);
    } while (member != folder);
    // A group of one has no ring through other folders.
    if (component.size() > 1) components.push_back(std::move(component));
  };
  for (const auto& [folder, edges] : graph) {
    if (!index.count(folder)) visit(folder);
  }

  std::vector<FolderCycle> cycles;
  for (auto& component : components) {
    std::sort(component.begin(), component.end());
    const std::set<std::string> members(component.begin(), component.end());
    // After the sort this is the first name alphabetically, so a ring is reported from the same
    // folder whatever order the walk took.
    const std::string& start = component.front();
    // The shortest way from the first folder back to itself, inside the group.
    std::map<std::string, std::string> cameFrom;
    std::queue<std::string> queue;
    queue.push(start);
    bool closed = false;
    std::string last;
    while (!queue.empty() && !closed) {
      const std::string folder = queue.front();
      queue.pop();
      for (const auto& [to, include] : graph[folder]) {
        // Every member can reach every other inside the group, so leaving it is not needed and the
        // way back to `start` is sure to be found.
        if (!members.count(to)) continue;
        if (to == start) {
          last = folder;
          closed = true;
          break;
        }
        // emplace succeeds only the first time a folder is reached. That marks it as seen and, as
        // the search goes breadth first, keeps its shortest way from `start`.
        if (cameFrom.emplace(to, folder).second) queue.push(to);
      }
    }
    FolderCycle cycle;
    // Follows the steps backwards. For a -> b -> c -> a, `last` is c, so the list is c, b, then a,
    // and the reverse gives a, b, c.
    for (std::string folder = last; folder != start; folder = cameFrom[folder]) cycle.folders.push_back(folder);
    cycle.folders.push_back(start);
    std::reverse(cycle.folders.begin(), cycle.folders.end());
    for (std::size_t i = 0; i < cycle.folders.size(); ++i) {
      // The remainder wraps the last folder round to the first, so edge i leads from folder i to
      // the next and the final edge closes the ring.
      const std::string& to = cycle.folders[(i + 1) % cycle.folders.size()];
      cycle.edges.push_back(graph[cycle.folders[i]].at(to));
    }
    cycles.push_back(std::move(cycle));
  }
  // Components come out in the order the walk finished them; sorting by folder names gives a
  // steady report.
  std::sort(cycles.begin(), cycles.end(),
            [](const FolderCycle& a, const FolderCycle& b) { return a.folders < b.folders; });
  return cycles;
}

std::string describe(const FolderInclude& include) {
  return include.file + ":" + std::to_string(include.line) + " includes " + include.included + " (" + include.from +
         " -> " + include.to + ")";
}

std::string describe(const FolderCycle& cycle) {
  std::string text;
  for (const auto& folder : cycle.folders) text += folder + " -> ";
  // The first folder is repeated to show the ring closed, as in "a -> b -> a", with one include
  // per line below as evidence for each step.
  text += cycle.folders.front();
  for (const auto& edge : cycle.edges) text += "\n  " + describe(edge);
  return text;
}

}  // namespace zorb::structure
