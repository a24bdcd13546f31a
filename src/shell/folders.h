#pragma once
// The user's folders.
#include <string>

#include "shell/result.h"

namespace norv::shell {

// The App's folder resolver.
class Folders {
 public:
  virtual ~Folders() = default;
  // The user's roaming application-data folder, and the application's own
  // data folder inside it (named by the identifier).
  virtual Result<std::string> roaming_data_dir() const = 0;
  virtual Result<std::string> app_data_dir() const = 0;
  // The user's cache folder (XDG_CACHE_HOME): what can be made again.
  virtual Result<std::string> cache_dir() const = 0;
  // The user's download folder.
  virtual Result<std::string> downloads_dir() const = 0;
  // The user's home folder.
  virtual Result<std::string> home_dir() const = 0;
};

}  // namespace norv::shell
