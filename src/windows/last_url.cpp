/*
 * Keeps the main window's last http or https address in one small file in the application's data
 * folder. Reading and writing both go through address::parse_url and drop any other scheme, so
 * only a reserialized web address ever crosses the file. save_last_url feeds write_last_url the
 * current address of the window labelled "norv" and logs what fails.
 */
#include "windows/last_url.h"

#include <filesystem>

#include "util/address.h"
#include "util/log.h"
#include "util/small_file.h"

namespace norv::windows {
namespace {

// As the window state's file: an address is never that long.
constexpr std::size_t kMaxLastUrlFile = 64 * 1024;

bool is_web(const address::Url& url) { return url.scheme == "http" || url.scheme == "https"; }

}  // namespace

std::optional<std::string> read_last_url(const std::string& folder) {
  auto text = read_small_file(folder + "/" + std::string(kLastUrlFile), kMaxLastUrlFile);
  if (!text) {
    log_line("Could not read the last URL: " + text.error());
    return std::nullopt;
  }
  // The read worked but found no file: nothing, and no log line.
  if (!text.value()) return std::nullopt;
  auto url = address::parse_url(*text.value());
  if (!url || !is_web(url.value())) return std::nullopt;
  return url.value().serialize();
}

Status write_last_url(const std::string& folder, std::string_view url) {
  auto parsed = address::parse_url(url);
  // An address that does not parse or is not web returns the default status without touching the
  // file.
  if (!parsed || !is_web(parsed.value())) return {};
  // The fragment stays: a page that routes by it opens where it was left.
  address::Url clean = parsed.value();
  clean.user.clear();
  clean.password.clear();
  std::error_code ec;
  // On a first save the folder may not exist yet; one that already exists is no error.
  std::filesystem::create_directories(folder, ec);
  if (ec) return Status::failure(ec.message());
  return replace_small_file(folder + "/" + std::string(kLastUrlFile), clean.serialize());
}

void save_last_url(shell::App& app) {
  shell::Window* main = app.window("norv");
  if (!main) return;
  auto url = main->current_url();
  if (!url) return;
  auto folder = app.app_data_dir();
  if (!folder) {
    log_line("Could not save the last URL: " + folder.error());
    return;
  }
  Status status = write_last_url(folder.value(), *url);
  if (!status) log_line("Could not save the last URL: " + status.error());
}

}  // namespace norv::windows
