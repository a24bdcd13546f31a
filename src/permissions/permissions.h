#pragma once
// The permission model: capabilities grant commands to web views by label
// pattern and page origin; the page bridge asks check_command before a command
// reaches the dispatcher.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "permissions/manifests.h"
#include "util/result.h"

namespace norv::permissions {

// Resolves one capability permission identifier through the manifests,
// calling emit(Grant) for each command it allows or denies (a set once per
// member). False when the identifier names no permission. Usable at compile
// time, so the embedded capability is resolved when the program is built.
template <class Emit>
constexpr bool resolve_permission(const Manifests& manifests, std::string_view identifier, Emit&& emit);

// The text a refused command is rejected with.
std::string refusal_text(std::string_view command);

// A capability with its grants resolved.
struct Capability {
  std::string identifier;
  std::vector<std::string> webviews;     // label patterns: "norv", "norv-*"
  bool local = true;                     // serves pages of the local asset origin
  std::vector<std::string> remote_urls;  // address patterns of remote pages: "https://example.com/*"
  std::vector<Grant> grants;
};

// Resolves a list of permission identifiers; the error names the first unknown one.
Result<std::vector<Grant>> resolve_permissions(const Manifests& manifests, std::span<const std::string> identifiers);

// Glob match used for labels and address patterns: "*" matches any run of
// bytes, a backslash makes the next byte literal ("\:" in IPv6 hosts).
bool pattern_matches(std::string_view pattern, std::string_view text);

class PermissionModel {
 public:
  // Adds a capability, e.g. the remote-origin one made at setup.
  void add_capability(Capability capability);

  // Nothing when a capability matching the web view's label and the page's
  // origin (scheme://host[:port], as the engine reports it) grants the
  // command and none denies it; otherwise the refusal text.
  std::optional<std::string> check_command(std::string_view command, std::string_view label,
                                           std::string_view page_origin) const;

  std::span<const Capability> capabilities() const { return capabilities_; }

 private:
  std::vector<Capability> capabilities_;
};

// ---------------------------------------------------------------------------

namespace detail {

// An index rather than a pointer: pointer comparisons in constant
// expressions trip up the sanitizer builds.
constexpr std::size_t find_module(const Manifests& manifests, std::string_view prefix) {
  for (std::size_t i = 0; i < manifests.modules.size(); ++i) {
    if (manifests.modules[i].prefix == prefix) return i;
  }
  return manifests.modules.size();
}

template <class Emit>
constexpr bool resolve_local(const Manifest& m, std::string_view local, Emit& emit, bool inside_default) {
  if (local == "default" && !inside_default) {
    if (m.default_kind == DefaultSet::None) return false;
    if (m.default_kind == DefaultSet::AllCommands) {
      for (std::string_view command : m.commands) emit(Grant{m.module, command, false});
      return true;
    }
    for (std::string_view member : m.default_set) {
      if (!resolve_local(m, member, emit, true)) return false;
    }
    return true;
  }
  for (const ExtraPermission& extra : m.extras) {
    if (extra.identifier == local) {
      for (std::string_view command : extra.commands) emit(Grant{m.module, command, false});
      return true;
    }
  }
  const bool deny = local.starts_with("deny-");
  if (!deny && !local.starts_with("allow-")) return false;
  const std::string_view hyphenated = local.substr(deny ? 5 : 6);
  for (std::string_view command : m.commands) {
    if (names_command(hyphenated, command)) {
      emit(Grant{m.module, command, deny});
      return true;
    }
  }
  return false;
}

}  // namespace detail

template <class Emit>
constexpr bool resolve_permission(const Manifests& manifests, std::string_view identifier, Emit&& emit) {
  if (identifier == "core:default") {
    for (std::size_t i = 0; i < kCoreModuleCount && i < manifests.modules.size(); ++i) {
      if (!detail::resolve_local(manifests.modules[i], "default", emit, false)) return false;
    }
    return true;
  }
  const std::size_t colon = identifier.rfind(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view{} : identifier.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? identifier : identifier.substr(colon + 1);
  if (prefix.empty()) return detail::resolve_local(manifests.program, local, emit, false);
  const std::size_t module = detail::find_module(manifests, prefix);
  return module < manifests.modules.size() && detail::resolve_local(manifests.modules[module], local, emit, false);
}

}  // namespace norv::permissions
