#include "startup/remote_origins.h"

#include <algorithm>
#include <cctype>

#include "commands/command_table.h"
#include "config/documents.h"
#include "permissions/capability_document.h"
#include "util/address.h"

namespace norv {

namespace {

// Whether the address's host holds a wildcard or pattern character. The URL
// parser here refuses such hosts outright; they are no literal origin.
bool host_has_pattern(std::string_view url) {
  const std::size_t start = url.find("://");
  if (start == std::string_view::npos) return false;
  std::string_view authority = url.substr(start + 3);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return authority.find_first_of("*(){}") != std::string_view::npos;
}

constexpr const char* kNotLiteral = "Remote IPC requires a literal HTTP or HTTPS origin";

}  // namespace

Result<std::vector<std::string>> remote_origin_patterns(const NorvConfig& config) {
  using R = Result<std::vector<std::string>>;
  std::vector<std::string> patterns;
  for (const WindowConfig& entry : config.windows) {
    if (entry.url_type != "web") continue;
    if (host_has_pattern(entry.url)) return R::failure(kNotLiteral);
    auto url = address::parse_url(entry.url);
    if (!url) return R::failure(url.error());
    const address::Url& u = url.value();
    if (u.host.empty()) return R::failure("Remote IPC requires a hostname");
    if ((u.scheme != "http" && u.scheme != "https") || u.host.find_first_of("*?(){}\\") != std::string::npos)
      return R::failure(kNotLiteral);
    std::string host;
    // Each ':' of the host gets a backslash before it, so "[::1]" is written "[\:\:1]".
    for (char c : u.host) {
      if (c == ':') host += '\\';
      host += c;
    }
    const std::string port = u.port ? ":" + std::to_string(*u.port) : "";
    std::string pattern = u.scheme + "://" + host + port + "/*";
    if (auto error = remote_pattern_error(pattern)) return R::failure(*error);
    // Two entries on the same origin yield one pattern, and first-seen order is kept.
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(std::move(pattern));
  }
  return R::success(std::move(patterns));
}

std::optional<std::string> remote_pattern_error(std::string_view pattern) {
  const std::string text(pattern);
  const std::size_t scheme_end = pattern.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0)
    return "invalid remote address pattern '" + text + "': no scheme";
  for (char c : pattern.substr(0, scheme_end))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return "invalid remote address pattern '" + text + "': bad scheme";
  const std::size_t path = pattern.find('/', scheme_end + 3);
  if (path == std::string_view::npos) return "invalid remote address pattern '" + text + "': no path";
  if (path == scheme_end + 3) return "invalid remote address pattern '" + text + "': no host";
  return std::nullopt;
}

Result<permissions::Capability> remote_origin_capability(std::vector<std::string> patterns) {
  // The embedded capability is read against the command manifests, then relabelled and limited to
  // remote pages at these patterns. A read failure is passed on unchanged.
  auto capability = permissions::read_capability(commands::kManifests, capability_text());
  if (!capability) return capability;
  capability.value().identifier = "norv-configured-origins";
  capability.value().local = false;
  capability.value().remote_urls = std::move(patterns);
  return capability;
}

Status add_remote_origin_capability(shell::App& app, const NorvConfig& config) {
  auto patterns = remote_origin_patterns(config);
  if (!patterns) return Status::failure(patterns.error());
  // No web entries means no capability and success.
  if (patterns.value().empty()) return {};
  auto capability = remote_origin_capability(std::move(patterns.value()));
  if (!capability) return Status::failure(capability.error());
  if (!app.context().add_capability) return Status::failure("capabilities cannot be added");
  return app.context().add_capability(capability.value());
}

}  // namespace norv
