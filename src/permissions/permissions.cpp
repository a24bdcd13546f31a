/*
 * Decides whether a page may send a command by splitting it into module and name, keeping the
 * capabilities whose label pattern and origin fit, and scanning their resolved grants. Any
 * matching deny refuses at once, even after an allow. The glob matcher serves both label and
 * address patterns, and resolve_permissions turns identifier lists into grants through
 * resolve_permission.
 */
#include "permissions/permissions.h"

#include "assets/local_origin.h"

namespace norv::permissions {

namespace {

// "window.close" -> ("window", "close"); "download_file" -> ("", "download_file").
// A name with nothing before its dot gives a module no manifest has, so
// nothing matches.
std::pair<std::string_view, std::string_view> split_command(std::string_view command) {
  // Only the first dot splits, so "a.b.c" gives ("a", "b.c").
  const std::size_t dot = command.find('.');
  if (dot == std::string_view::npos) return {{}, command};
  if (dot == 0) return {command, {}};
  return {command.substr(0, dot), command.substr(dot + 1)};
}

bool origin_matches(const Capability& capability, std::string_view page_origin) {
  // The local origin must match exactly; remote patterns are tried only after that.
  if (capability.local && page_origin == kAssetOrigin) return true;
  // Address patterns cover every path of their origin ("https://host/*").
  const std::string address = std::string(page_origin) + "/";
  for (const std::string& pattern : capability.remote_urls) {
    if (pattern_matches(pattern, address)) return true;
  }
  return false;
}

bool label_matches(const Capability& capability, std::string_view label) {
  for (const std::string& pattern : capability.webviews) {
    if (pattern_matches(pattern, label)) return true;
  }
  return false;
}

}  // namespace

std::string refusal_text(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

bool pattern_matches(std::string_view pattern, std::string_view text) {
  // Iterative glob with one backtrack point: linear in practice, never recursive.
  std::size_t p = 0, t = 0;
  // star is the pattern index of the last '*' and resume the text index it started from. On a
  // mismatch the star takes one more byte and matching retries. Pattern "*b" on "abb" fails at
  // 'a', matches the first 'b', then hits the pattern's end with text left, backtracks to t=2 and
  // matches the last 'b'.
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
      continue;
    }
    if (p < pattern.size()) {
      // A trailing backslash has nothing to escape and matches a literal backslash.
      const bool escaped = pattern[p] == '\\' && p + 1 < pattern.size();
      const char literal = escaped ? pattern[p + 1] : pattern[p];
      if (literal == text[t]) {
        p += escaped ? 2 : 1;
        ++t;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    p = star + 1;
    t = ++resume;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Result<std::vector<Grant>> resolve_permissions(const Manifests& manifests, std::span<const std::string> identifiers) {
  std::vector<Grant> grants;
  for (const std::string& identifier : identifiers) {
    // Grants already collected are dropped along with the failure.
    if (!resolve_permission(manifests, identifier, [&](Grant g) { grants.push_back(g); })) {
      return Result<std::vector<Grant>>::failure("Permission " + identifier + " not found");
    }
  }
  return Result<std::vector<Grant>>::success(std::move(grants));
}

void PermissionModel::add_capability(Capability capability) { capabilities_.push_back(std::move(capability)); }

std::optional<std::string> PermissionModel::check_command(std::string_view command, std::string_view label,
                                                          std::string_view page_origin) const {
  const auto [module, name] = split_command(command);
  bool allowed = false;
  for (const Capability& capability : capabilities_) {
    if (!label_matches(capability, label) || !origin_matches(capability, page_origin)) continue;
    for (const Grant& grant : capability.grants) {
      // Bare commands carry module "", so they match only the program's own grants.
      if (grant.module != module || grant.command != name) continue;
      if (grant.deny) return refusal_text(command);
      allowed = true;
    }
  }
  if (allowed) return std::nullopt;
  return refusal_text(command);
}

}  // namespace norv::permissions
