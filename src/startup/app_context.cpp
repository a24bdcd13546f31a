#include "startup/app_context.h"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace norv {

namespace {
#include "app_identity.inc"

bool parse_number(std::string_view text, std::uint64_t& out) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  std::string_view rest = text;
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    if (v.build.empty()) return Result<SemanticVersion>::failure("empty build metadata in version " + std::string(text));
  }
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre_release = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    if (v.pre_release.empty()) return Result<SemanticVersion>::failure("empty pre-release in version " + std::string(text));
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

AppContext build_app_context(std::shared_ptr<const AssetProvider> assets) {
  auto version = parse_semantic_version(kVersion);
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
  context.permissions = permissions::PermissionModel::built_in();
  context.assets = std::move(assets);
  return context;
}

AppContext context_thread_main(std::shared_ptr<const AssetProvider> assets) {
  return build_app_context(std::move(assets));
}

namespace {
struct ContextThreadJob {
  const std::function<AppContext()>* body;
  std::optional<AppContext> result;
  std::string failure;
};

void* run_context_job(void* arg) {
  auto* job = static_cast<ContextThreadJob*>(arg);
  pthread_setname_np(pthread_self(), kContextThreadName);
  try {
    job->result = (*job->body)();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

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
  if (error == 0) error = pthread_create(&thread, &attributes, &run_context_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) exit_with(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_join(thread, nullptr);
  if (!job.result) exit_with("the generated application context failed during its creation: " + job.failure);
  return std::move(*job.result);
}

AppContext create_context(std::shared_ptr<const AssetProvider> assets) {
  return create_context_using([&] { return context_thread_main(assets); });
}

}  // namespace norv
