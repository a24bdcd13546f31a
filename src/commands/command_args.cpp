/*
 * Reads single named arguments of a page command out of its JSON argument text, one key per call,
 * with the strict record reader's cursor. Each public accessor hands read_argument a reader for
 * one type. read_argument scans the top-level object, skips other keys and keeps the last value
 * for the wanted key. It turns a reader error or a missing required key into a failure text naming
 * the key and the command. The integer and byte readers add range checks of their own, and two
 * record layouts let notification and download parameters be read field by field.
 */
#include "commands/command_args.h"

#include <array>
#include <limits>

#include "config/record_reader.h"

namespace norv::commands {
namespace {

using downloads::DownloadFileParams;
using records::Field;
using records::Need;
using records::RecordLayout;

// Every field but silent is required; silent alone may be left out and then keeps its default of
// false.
constexpr std::array<Field<NotificationParams>, 5> kNotificationFields{{
    {"id", Need::Required, records::read_member<NotificationParams, &NotificationParams::id>},
    {"title", Need::Required, records::read_member<NotificationParams, &NotificationParams::title>},
    {"body", Need::Required, records::read_member<NotificationParams, &NotificationParams::body>},
    {"icon", Need::Required, records::read_member<NotificationParams, &NotificationParams::icon>},
    {"silent", Need::Defaulted, records::read_member<NotificationParams, &NotificationParams::silent>},
}};
constexpr RecordLayout<NotificationParams> kNotificationLayout{
    "struct NotificationParams", "struct NotificationParams with 5 elements", kNotificationFields};

// language, user_agent and page_url accept null; url and filename must hold a value.
constexpr std::array<Field<DownloadFileParams>, 5> kDownloadFields{{
    {"url", Need::Required, records::read_member<DownloadFileParams, &DownloadFileParams::url>},
    {"filename", Need::Required, records::read_member<DownloadFileParams, &DownloadFileParams::filename>},
    {"language", Need::Nullable, records::read_member<DownloadFileParams, &DownloadFileParams::language>},
    {"user_agent", Need::Nullable, records::read_member<DownloadFileParams, &DownloadFileParams::user_agent>},
    {"page_url", Need::Nullable, records::read_member<DownloadFileParams, &DownloadFileParams::page_url>},
}};
constexpr RecordLayout<DownloadFileParams> kDownloadLayout{
    "struct DownloadFileParams", "struct DownloadFileParams with 5 elements", kDownloadFields};

bool read_integer(json::Cursor& c, std::optional<std::int64_t>& out) {
  constexpr std::string_view kExpected = "i64";
  const json::Token t = c.peek();
  // An explicit null clears the value, so for optional_integer it reads the same as a missing key.
  if (t == json::Token::Null) {
    out.reset();
    return c.read_null();
  }
  if (t != json::Token::Number) return c.fail_invalid_type(kExpected);
  json::Number n;
  if (!c.read_number(n)) return false;
  if (!n.is_integer)
    return c.fail("invalid type: " + json::describe_number(n) + ", expected " + std::string(kExpected));
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // A negative value may reach a magnitude of 2^63, one past the positive limit:
  // -9223372036854775808 fits, 9223372036854775808 does not.
  if (n.negative ? n.magnitude > kMax + 1 : n.magnitude > kMax) return c.fail_invalid_value(n, kExpected);
  // 0 - magnitude is computed in unsigned arithmetic and wraps, which is how the magnitude 2^63
  // becomes the minimum int64.
  out = n.negative ? static_cast<std::int64_t>(0 - n.magnitude) : static_cast<std::int64_t>(n.magnitude);
  return true;
}

bool read_byte(json::Cursor& c, std::uint8_t& out) {
  constexpr std::string_view kExpected = "u8";
  if (c.peek() != json::Token::Number) return c.fail_invalid_type(kExpected);
  json::Number n;
  if (!c.read_number(n)) return false;
  if (!n.is_integer)
    return c.fail("invalid type: " + json::describe_number(n) + ", expected " + std::string(kExpected));
  // Negative zero passes as 0; any other negative value, or anything above 255, is rejected as out
  // of range, e.g. -1 or 256.
  if ((n.negative && n.magnitude != 0) || n.magnitude > 255) return c.fail_invalid_value(n, kExpected);
  out = static_cast<std::uint8_t>(n.magnitude);
  return true;
}

// Finds `key` in the argument object and reads its value with `read`. A key
// that is missing (or arguments that are no object) is `absent`'s business:
// optional arguments accept it, required ones fail.
template <class T, class Reader>
Result<T> read_argument(std::string_view command, std::string_view text, std::string_view key, Reader read,
                        bool required) {
  const auto failure = [&](const std::string& why) {
    return Result<T>::failure("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                              "`: " + why);
  };
  // Empty argument text is read as an empty object, so a required key fails with the missing-key
  // text rather than a parse error.
  json::Cursor c(text.empty() ? std::string_view("{}") : text);
  std::optional<T> found;
  // Arguments that are not an object are not scanned, and the key then falls to the missing-key
  // rules below.
  if (c.peek() == json::Token::Object && c.enter_object()) {
    bool first = true, done = false;
    std::string name;
    while (c.next_key(first, name, done) && !done) {
      if (!c.expect_colon()) break;
      if (name != key) {
        if (!c.skip_value()) break;
        continue;
      }
      // A key given twice at this level: the later value counts, as for the layer's own commands.
      T value{};
      if (!read(c, value)) break;
      found = std::move(value);
    }
  }
  // Any cursor error, whether from a later duplicate or malformed JSON after the wanted key, wins
  // over a value already found.
  if (c.failed()) return failure(c.error());
  if (found) return Result<T>::success(std::move(*found));
  if (required) {
    return failure("command " + std::string(command) + " missing required key " + std::string(key));
  }
  // Optional accessors get a default T here, which is an empty optional.
  return Result<T>::success(T{});
}

}  // namespace

Result<std::string> CommandArgs::text(std::string_view key) const {
  return read_argument<std::string>(
      command_, text_, key, [](json::Cursor& c, std::string& out) { return records::read_value(c, out); }, true);
}

Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
  return read_argument<std::optional<std::string>>(
      command_, text_, key,
      [](json::Cursor& c, std::optional<std::string>& out) { return records::read_value(c, out); }, false);
}

Result<std::vector<std::string>> CommandArgs::texts(std::string_view key) const {
  return read_argument<std::vector<std::string>>(
      command_, text_, key, [](json::Cursor& c, std::vector<std::string>& out) { return records::read_value(c, out); },
      true);
}

// Uses read_integer rather than the generic value reader, so null and 64-bit range are handled as
// above.
Result<std::optional<std::int64_t>> CommandArgs::optional_integer(std::string_view key) const {
  return read_argument<std::optional<std::int64_t>>(command_, text_, key, read_integer, false);
}

Result<double> CommandArgs::number(std::string_view key) const {
  return read_argument<double>(
      command_, text_, key, [](json::Cursor& c, double& out) { return records::read_value(c, out); }, true);
}

Result<std::uint8_t> CommandArgs::byte(std::string_view key) const {
  return read_argument<std::uint8_t>(command_, text_, key, read_byte, true);
}

Result<NotificationParams> CommandArgs::notification_params(std::string_view key) const {
  return read_argument<NotificationParams>(
      command_, text_, key,
      [](json::Cursor& c, NotificationParams& out) { return records::read_record(c, kNotificationLayout, out); }, true);
}

Result<DownloadFileParams> CommandArgs::download_file_params(std::string_view key) const {
  return read_argument<DownloadFileParams>(
      command_, text_, key,
      [](json::Cursor& c, DownloadFileParams& out) { return records::read_record(c, kDownloadLayout, out); }, true);
}

}  // namespace norv::commands
