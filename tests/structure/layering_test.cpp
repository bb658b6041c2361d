// The layers of src/ include only downwards, and only the window uses Qt Widgets. The rule
// lives in the build as much as in people's heads: a static library that includes a higher
// layer still links in the programs, so nothing else would notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Rank of each layer: a layer may include its own headers and those of lower ranks. Layers
// of the same rank never include each other: upload and preview both stand on files, app
// and cli are both on top.
const std::map<std::string, int> kRank = {
    {"settings", 0}, {"model", 1},  {"image", 2},   {"mesh", 3}, {"files", 4}, {"upload", 5},
    {"preview", 5},  {"editor", 6}, {"session", 7}, {"app", 8},  {"cli", 8},
};

struct Include {
  std::string file;  // path below src/
  int line;
  std::string target;  // what stands between the quotes or angle brackets
  bool quoted;
};

std::vector<Include> includesOf(const fs::path& src) {
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      const auto first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line.compare(first, 1, "#") != 0) continue;
      const auto inc = line.find("include", first);
      if (inc == std::string::npos) continue;
      const auto open = line.find_first_of("\"<", inc);
      if (open == std::string::npos) continue;
      const char close = line[open] == '"' ? '"' : '>';
      const auto end = line.find(close, open + 1);
      if (end == std::string::npos) continue;
      out.push_back({fs::relative(entry.path(), src).generic_string(), n,
                     line.substr(open + 1, end - open - 1), line[open] == '"'});
    }
  }
  return out;
}

std::string layerOf(const std::string& path) { return path.substr(0, path.find('/')); }

std::set<std::string> widgetHeaders() {
  std::set<std::string> names;
  for (const char* dir : {TURNEL_QT_WIDGETS_DIR, TURNEL_QT_OPENGLWIDGETS_DIR}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      names.insert(e.path().filename().string());
  }
  return names;
}

TEST(Layering, EveryIncludeOfOurOwnPointsToTheSameOrALowerLayer) {
  const auto includes = includesOf(TURNEL_SOURCE_DIR);
  ASSERT_GT(includes.size(), 100u) << "the sources were not found at " << TURNEL_SOURCE_DIR;
  std::vector<std::string> wrong;
  for (const auto& inc : includes) {
    if (!inc.quoted) continue;
    const std::string from = layerOf(inc.file);
    const std::string to = layerOf(inc.target);
    if (!kRank.contains(from) || !kRank.contains(to)) {
      wrong.push_back(inc.file + ":" + std::to_string(inc.line) + " includes \"" + inc.target +
                      "\", which is not in a known layer");
      continue;
    }
    const bool ok = from == to || kRank.at(to) < kRank.at(from);
    if (!ok)
      wrong.push_back(inc.file + ":" + std::to_string(inc.line) + " (" + from + ") includes \"" +
                      inc.target + "\" (" + to + ")");
  }
  EXPECT_TRUE(wrong.empty()) << [&] {
    std::string s;
    for (const auto& w : wrong) s += "  " + w + "\n";
    return s;
  }();
}

TEST(Layering, OnlyTheWindowIncludesQtWidgets) {
  const auto widgets = widgetHeaders();
  ASSERT_TRUE(widgets.contains("QWidget"))
      << "Qt Widgets headers not found at " << TURNEL_QT_WIDGETS_DIR;
  std::vector<std::string> wrong;
  for (const auto& inc : includesOf(TURNEL_SOURCE_DIR)) {
    if (layerOf(inc.file) == "app") continue;
    std::string name = inc.target;
    const bool moduleForm =
        name.rfind("QtWidgets/", 0) == 0 || name.rfind("QtOpenGLWidgets/", 0) == 0;
    if (const auto slash = name.rfind('/'); slash != std::string::npos)
      name = name.substr(slash + 1);
    if (moduleForm || name == "QtWidgets" || name == "QtOpenGLWidgets" || widgets.contains(name))
      wrong.push_back(inc.file + ":" + std::to_string(inc.line) + " includes <" + inc.target + ">");
  }
  EXPECT_TRUE(wrong.empty()) << [&] {
    std::string s;
    for (const auto& w : wrong) s += "  " + w + "\n";
    return s;
  }();
}

}  // namespace
