#pragma once
// The arguments of the program's own commands, read from the JSON object a
// page sent with the strict reader of the configuration records. A value
// that does not read rejects the command with the argument error text:
// "invalid args `<key>` for command `<command>`: <reader's text>".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/download_file.h"
#include "util/result.h"

namespace norv::commands {

// The argument of send_notification.
struct NotificationParams {
  std::string id;
  std::string title;
  std::string body;
  std::string icon;
  bool silent = false;
};

class CommandArgs {
 public:
  // `json_text`: the argument object as the page sent it.
  CommandArgs(std::string_view command, std::string_view json_text) : command_(command), text_(json_text) {}

  Result<std::string> text(std::string_view key) const;
  // Absent or null: nothing.
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  // An array of texts.
  Result<std::vector<std::string>> texts(std::string_view key) const;
  // Absent or null: nothing; otherwise an integer that fits 64 signed bits.
  Result<std::optional<std::int64_t>> optional_integer(std::string_view key) const;
  Result<double> number(std::string_view key) const;
  Result<std::uint8_t> byte(std::string_view key) const;
  // An object by key, or an array of 4 or 5 elements.
  Result<NotificationParams> notification_params(std::string_view key) const;
  // An object by key, or an array of exactly 5 elements.
  Result<downloads::DownloadFileParams> download_file_params(std::string_view key) const;

 private:
  std::string command_;
  std::string_view text_;
};

}  // namespace norv::commands
