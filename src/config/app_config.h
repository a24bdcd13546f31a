#pragma once
// The application configuration: the identity and security policy of the
// program, read by start-up after norv.json. Installer settings in the same
// document are for packaging only and are skipped.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace norv {

struct SecurityConfig {
  std::map<std::string, std::string> headers;  // extra response headers
  std::optional<std::string> csp;              // none: no content-security policy is set
  bool operator==(const SecurityConfig&) const = default;
};

struct AppSection {
  bool global_api = false;  // publish the shell's own page API; off here
  SecurityConfig security;
  bool operator==(const AppSection&) const = default;
};

struct BuildSection {
  std::string frontend_dist;
  bool operator==(const BuildSection&) const = default;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  BuildSection build;
  AppSection app;
  std::string main_binary_name;
  bool operator==(const AppConfig&) const = default;
};

Result<AppConfig> read_app_config(std::string_view json_text);

}  // namespace norv
