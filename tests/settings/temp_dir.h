// A scratch folder for one test, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace turnel::test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "turnel_settings_XXXXXX").string();
    // mkdtemp fills in the XXXXXX of tmpl's own buffer in place; if it fails, path_ stays empty
    // and the destructor removes nothing.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // Copying is deleted so that two objects never remove the same folder.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  // Copies the whole file in one step; a file that cannot be opened yields an empty string.
  ss << in.rdbuf();
  return ss.str();
}

inline void writeAll(const std::string& path, const std::string& text) {
  // trunc replaces any earlier contents, and binary writes line ends unchanged.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace turnel::test
