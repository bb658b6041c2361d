// A 64 KiB tmpfs for the full-disk cases of the writers. Mounting needs root; without it
// (or where mounting is not allowed) skipReason() says why and the test skips.
#pragma once

#include <errno.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace turnel::test {

class SmallDisk {
 public:
  SmallDisk() {
    if (::geteuid() != 0) {
      skip_ = "the full-disk case needs root to mount a small tmpfs";
      return;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "turnel_disk_XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      skip_ = std::string("no scratch folder: ") + std::strerror(errno);
      return;
    }
    path_ = tmpl;
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      skip_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      std::error_code ec;
      std::filesystem::remove(path_, ec);
      path_.clear();
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Empty when the disk is ready.
  const std::string& skipReason() const { return skip_; }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Writes name with bytes (before the disk is filled).
  bool put(const std::string& name, const std::string& bytes) const {
    std::ofstream f(file(name), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    f.close();
    return bool(f);
  }
  std::string get(const std::string& name) const {
    std::ifstream f(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // Takes every free byte but `leave` (rounded to pages) with one file.
  void fill(std::size_t leave = 0) const {
    const std::size_t total = std::filesystem::space(path_).available;
    std::FILE* f = std::fopen(file(".fill").c_str(), "wb");
    if (!f) return;
    const std::vector<char> block(4096, '\0');
    std::size_t written = 0;
    while (written + block.size() + leave <= total &&
           std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0)
      written += block.size();
    if (leave == 0)  // the last bytes too, one at a time
      while (std::fwrite(block.data(), 1, 1, f) == 1 && std::fflush(f) == 0) {
      }
    std::fclose(f);
  }

 private:
  std::string path_;
  std::string skip_;
  bool mounted_ = false;
};

}  // namespace turnel::test
