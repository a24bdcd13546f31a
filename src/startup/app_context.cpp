/*
 * Builds the application context: configuration, package data, icons and a permission model made
 * from the compiled-in capability tables, with the version parsed first. The building runs on a
 * thread of its own with a set stack size and is joined at once. Any failure there, a thrown error
 * included, ends the process with one line on stderr.
 */
#include "startup/app_context.h"

#include <pthread.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "commands/command_table.h"

namespace norv {

namespace {
#include "app_identity.inc"
#include "capability.inc"

using permissions::Grant;

// Runs only at compile time. A permission that resolves to nothing makes the throw happen during
// constant evaluation, so the build fails instead of the program. Each grant the resolver reports
// adds one to the count.
consteval std::size_t count_capability_grants() {
  std::size_t count = 0;
  for (std::string_view identifier : kCapabilityPermissions) {
    if (!permissions::resolve_permission(commands::kManifests, identifier, [&](Grant) { ++count; })) {
      throw "the capability document names a permission that no manifest defines";
    }
  }
  return count;
}

// The embedded capability's grants, worked out by the compiler.
constexpr auto kCapabilityGrants = [] {
  // The array is sized by the count; this second pass fills it in the same order the count was
  // taken.
  std::array<Grant, count_capability_grants()> grants{};
  std::size_t next = 0;
  for (std::string_view identifier : kCapabilityPermissions) {
    permissions::resolve_permission(commands::kManifests, identifier, [&](Grant g) { grants[next++] = g; });
  }
  return grants;
}();

// Rejects empty text and leading zeros ("01"), but accepts "0". from_chars must consume every
// character, so "1a" fails, and a value too large for 64 bits fails too.
bool parse_number(std::string_view text, std::uint64_t& out) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

// The build part is cut at the first '+' before the pre-release is cut at the first '-', so a '-'
// inside the build stays there. Example: "1.2.3-rc.1+abc" gives build "abc", pre-release "rc.1"
// and the numbers 1, 2 and 3.
Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  std::string_view rest = text;
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    if (v.build.empty())
      return Result<SemanticVersion>::failure("empty build metadata in version " + std::string(text));
  }
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre_release = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    if (v.pre_release.empty())
      return Result<SemanticVersion>::failure("empty pre-release in version " + std::string(text));
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const auto dot = i < 2 ? rest.find('.') : rest.size();
    if (dot == std::string_view::npos || !parse_number(rest.substr(0, dot), *parts[i])) {
      return Result<SemanticVersion>::failure("invalid version " + std::string(text));
    }
    rest = i < 2 ? rest.substr(dot + 1) : std::string_view{};
  }
  return Result<SemanticVersion>::success(std::move(v));
}

// The model holds exactly one capability, made from the compiled-in tables.
permissions::PermissionModel built_in_permissions() {
  permissions::Capability capability;
  capability.identifier = kCapabilityIdentifier;
  capability.local = kCapabilityLocal;
  capability.webviews.assign(kCapabilityWebviews.begin(), kCapabilityWebviews.end());
  capability.remote_urls.assign(kCapabilityRemoteUrls.begin(), kCapabilityRemoteUrls.end());
  capability.grants.assign(kCapabilityGrants.begin(), kCapabilityGrants.end());
  permissions::PermissionModel model;
  model.add_capability(std::move(capability));
  return model;
}

AppContext build_app_context(std::shared_ptr<const AssetProvider> assets) {
  auto version = parse_semantic_version(kVersion);
  // The throw reaches the catch in run_context_job when the context is built through
  // create_context.
  if (!version) throw std::runtime_error(version.error());

  AppContext context;
  context.config.product_name = kProductName;
  context.config.main_binary_name = kMainBinaryName;
  context.config.version = kVersion;
  context.config.identifier = kIdentifier;
  context.config.frontend_dist = kFrontendDist;
  context.config.bundle_icons = {std::string(kBundleIcon)};
  context.config.tray = TrayEntry{"norv-tray", "png/quarle_512.png", std::nullopt, std::nullopt, false, true};

  context.package.name = kProductName;
  context.package.version = std::move(version.value());
  context.package.authors = "The Murlo Varnek developers";
  context.package.description = "A downhill-skiing game in a desktop shell";
  context.package.package_name = "norv";

  context.default_window_icon = window_icon_pngs();
  context.tray_icon = tray_icon_image();
  context.permissions = built_in_permissions();
  context.assets = std::move(assets);
  return context;
}

AppContext context_thread_main(std::shared_ptr<const AssetProvider> assets) {
  return build_app_context(std::move(assets));
}

namespace {
// body points at the caller's function, which stays alive because the thread is joined before the
// caller returns.
struct ContextThreadJob {
  const std::function<AppContext()>* body;
  std::optional<AppContext> result;
  std::string failure;
};

void* run_context_job(void* arg) {
  auto* job = static_cast<ContextThreadJob*>(arg);
  pthread_setname_np(pthread_self(), kContextThreadName);
  // Every exception is caught here, so none leaves the thread function. Its text travels back in
  // failure.
  try {
    job->result = (*job->body)();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

// Exits with status 101.
[[noreturn]] void exit_with(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::exit(101);
}
}  // namespace

AppContext create_context_using(const std::function<AppContext()>& body) {
  // std::thread cannot choose its stack size; the context is built on a
  // thread of its own with a generous stack, joined at once.
  ContextThreadJob job{&body, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, kContextThreadStackBytes);
  pthread_t thread;
  // A failed stack-size setting skips thread creation, and either error is reported by the same
  // line.
  if (error == 0) error = pthread_create(&thread, &attributes, &run_context_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) exit_with(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_join(thread, nullptr);
  // result is set only when the body returned normally.
  if (!job.result) exit_with("the generated application context failed during its creation: " + job.failure);
  return std::move(*job.result);
}

AppContext create_context(std::shared_ptr<const AssetProvider> assets) {
  // assets is captured by reference, which holds only because create_context_using joins the
  // thread before it returns.
  return create_context_using([&] { return context_thread_main(assets); });
}

}  // namespace norv
