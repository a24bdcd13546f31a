#pragma once
// A fresh folder on the real disk for one test, removed afterwards.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace norv::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "norv-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void touch(const std::string& name) const { std::ofstream(*this / name) << "taken"; }
  // The names directly inside `sub` (the folder itself when empty).
  std::set<std::string> names(const std::string& sub = "") const {
    std::set<std::string> out;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(sub.empty() ? path_ : *this / sub, ec))
      out.insert(entry.path().filename().string());
    return out;
  }

 private:
  std::string path_;
};

}  // namespace norv::testing
