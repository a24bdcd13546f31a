#pragma once
// The application context: what the window shell must know before it is
// built (identity, configuration snapshot with its tray entry, icons, package
// information, asset provider, permission model). Fixed when the program is
// built, except the asset provider handed over at start.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/assets.h"
#include "assets/icons.h"
#include "permissions/permissions.h"
#include "util/result.h"

namespace norv {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;  // after "-"
  std::string build;        // after "+"
  bool operator==(const SemanticVersion&) const = default;
};
// "MAJOR.MINOR.PATCH[-pre][+build]", numbers without leading zeros.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

struct TrayEntry {
  std::string id;
  std::string icon_path;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
  bool icon_as_template = false;
  bool menu_on_left_click = true;
};

// The window shell's configuration as it was built: no windows and no
// content-security policy; unlike the embedded document, a tray entry.
struct ConfigSnapshot {
  std::string product_name;
  std::string main_binary_name;
  std::string version;
  std::string identifier;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  std::optional<TrayEntry> tray;
  std::optional<std::string> csp;
};

struct PackageInfo {
  std::string name;  // the product name
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;  // "norv"
};

struct AppContext {
  ConfigSnapshot config;
  PackageInfo package;
  // No application icon of its own: windows use the default window icon.
  std::optional<RgbaImage> app_icon;
  // The program's own icon, largest image first; empty when absent.
  std::span<const std::span<const std::uint8_t>> default_window_icon;
  RgbaImage tray_icon;
  permissions::PermissionModel permissions;
  std::shared_ptr<const AssetProvider> assets;
  bool global_api = false;  // no page scripts of the window shell itself
};

// The embedded capability "norv-capability" (capabilities/default.json),
// resolved against the manifests of the command table when the program was
// built: a permission no manifest defines fails the build.
permissions::PermissionModel built_in_permissions();

// Assembles the context from the constants built into the program.
AppContext build_app_context(std::shared_ptr<const AssetProvider> assets);

// The context thread's body.
AppContext context_thread_main(std::shared_ptr<const AssetProvider> assets);

// Builds the context on its own thread (8 MiB stack), waits for it at once and
// moves the result out. If the thread cannot start the process ends with
// "unable to create thread with 8MiB stack: <reason>"; if building fails on it,
// with a line saying so; both with exit code 101.
AppContext create_context(std::shared_ptr<const AssetProvider> assets);

// The same with another body, for tests of the thread and its failures.
AppContext create_context_using(const std::function<AppContext()>& body);

inline constexpr std::size_t kContextThreadStackBytes = 8u * 1024 * 1024;
inline constexpr const char* kContextThreadName = "norv-gen-ctx";  // at most 15 bytes

}  // namespace norv
