/*
 * Runs the download command in two stages: download_file settles the folder, the target path, the
 * address, the referrer and the shared client, then queues on the open-downloads object, and fetch
 * runs once that queue grants a turn. fetch drives one libcurl handle through each hop with
 * send_request and reads how the Exchange stopped. It follows redirects itself and hands the
 * finished body file to open_downloads to keep, or discards it. Every path ends in a reply, most
 * failures with a toast in the page as well.
 */
#include "downloads/download_file.h"

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "downloads/download_helpers.h"
#include "downloads/download_request.h"
#include "downloads/download_status.h"
#include "downloads/http_client.h"
#include "util/text.h"

namespace norv::downloads {

using shell::CommandResult;

namespace {

// Hops counted from 0: hops 0 to 9 may redirect and be followed, so a redirect answered on hop 10
// ends the download.
constexpr int kMaxRedirects = 10;

// Bytes a header can carry as text: visible ASCII, space and tab.
bool is_visible_text(std::string_view value) {
  for (unsigned char c : value) {
    // Bytes 0x7F and above fail too, so a Location holding raw UTF-8 is refused rather than
    // resolved.
    if ((c < 0x20 && c != '\t') || c >= 0x7F) return false;
  }
  return true;
}

// The download once it has its turn, from the first request to the file
// kept or removed.
CommandResult fetch(shell::AsyncRuntime& runtime, const DownloadCall& call, const std::string& target, address::Url hop,
                    std::optional<std::string> referrer, Client& client) {
  const DownloadFileParams& params = call.params;
  // Shows a toast of `kind` in the page before returning the error text; the break in the body
  // below returns without one.
  const auto failed = [&](DownloadMessage kind, std::string error) {
    show_status(runtime, call.label, kind, params.language);
    return CommandResult::failure(std::move(error));
  };

  // One handle serves every hop; send_request resets its options each time, and the unique_ptr
  // cleans it up on any return.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return failed(DownloadMessage::Failed, "Failed to build download HTTP client: no transfer handle");

  for (int redirects = 0;; ++redirects) {
    if (!is_web_scheme(hop.scheme)) return failed(DownloadMessage::Failed, "Downloads require an HTTP(S) URL");

    const std::string hop_url = hop.serialize();
    // Cookies for this hop's URL are read from the window on the event-loop thread; a closed
    // window, a failed lookup or an ask that yields nothing sends no Cookie header.
    auto cookies = runtime.ask<std::optional<std::string>>(
        [label = call.label, hop_url](shell::App& app, std::function<void(std::optional<std::string>)> done) {
          shell::Window* window = app.window(label);
          if (!window) return done(std::nullopt);
          window->cookies_for(hop_url, [done](Result<std::vector<shell::Cookie>> cookies) {
            done(cookies ? cookie_header(cookies.value()) : std::nullopt);
          });
        });
    const DownloadHeaders headers = download_headers(cookies.value_or(std::nullopt), params.user_agent, referrer, hop);
    // The referer actually sent feeds the next hop, so once it has been cut to an origin or
    // dropped it never grows back.
    referrer = headers.referer;

    Exchange exchange;
    exchange.target = target;
    // The Exchange creates the body file through the shared open-downloads object, which also
    // tells it when the program is ending.
    exchange.open = call.open_downloads.get();
    std::string error;
    const CURLcode code = send_request(easy.get(), client, hop, headers, exchange, error);

    // The stop reason is read before the curl code: a callback that stops the transfer also makes
    // curl_easy_perform fail, and only the reason says why.
    switch (exchange.stop) {
      case Exchange::Stop::Redirect: {
        if (redirects == kMaxRedirects) return failed(DownloadMessage::Failed, "Download exceeded 10 redirects");
        if (!is_visible_text(*exchange.location)) {
          return failed(DownloadMessage::Failed, "Invalid download redirect: the Location header is not visible text");
        }
        // The Location is resolved against the current hop; the scheme check at the top of the
        // loop then refuses a target that is not http(s).
        auto next = address::resolve_url(hop, *exchange.location);
        if (!next) return failed(DownloadMessage::Failed, "Invalid download redirect: " + next.error());
        hop = std::move(next.value());
        continue;
      }
      case Exchange::Stop::Status:
        return failed(DownloadMessage::Failed, "Download failed with HTTP status " + status_text(exchange.status));
      case Exchange::Stop::CreateFailed:
        return failed(DownloadMessage::CannotSave, "Failed to create file: " + exchange.error);
      case Exchange::Stop::WriteFailed:
        // The body file already exists here, so it is discarded before failing.
        call.open_downloads->discard(*exchange.file);
        return failed(DownloadMessage::CannotSave, "Failed to write chunk: " + exchange.error);
      case Exchange::Stop::None: break;
    }

    if (code != CURLE_OK) {
      // Before the body no file exists yet, so only the message is needed.
      if (!exchange.body_started) return failed(DownloadMessage::Failed, error);
      // The transfer broke off in the body: no file is left, and no further toast.
      call.open_downloads->discard(*exchange.file);
      return CommandResult::failure("Failed to get chunk: " + error);
    }
    // The transfer ended cleanly but headers_done never created a file.
    if (!exchange.file) return failed(DownloadMessage::Failed, "no response");

    // The path that holds the body is the one the saved toast offers to show.
    auto kept = call.open_downloads->keep(*exchange.file);
    // keep fails when finishing the file fails, gives an empty path when the program is ending,
    // and otherwise gives the path the file now has.
    if (!kept) return failed(DownloadMessage::CannotSave, "Failed to finish writing file: " + kept.error());
    if (!kept.value()) return CommandResult::failure("Download cancelled: the program is ending");

    notify_download_finished(runtime, call.label, params.language, call.last_download, *kept.value());
    return CommandResult::success();
  }
}

}  // namespace

void download_file(std::shared_ptr<shell::AsyncRuntime> runtime, DownloadCall call, shell::Reply reply) {
  const DownloadFileParams& params = call.params;
  // failed shows a toast and replies; refused below only replies.
  const auto failed = [&](DownloadMessage kind, std::string error) {
    show_status(*runtime, call.label, kind, params.language);
    reply(CommandResult::failure(std::move(error)));
  };
  const auto refused = [&](std::string error) { reply(CommandResult::failure(std::move(error))); };

  show_status(*runtime, call.label, DownloadMessage::Start, params.language);

  // The folder is named on the event-loop thread and created here.
  auto named = runtime->ask<Result<std::string>>(
      [](shell::App& app, std::function<void(Result<std::string>)> done) { done(download_dir_path(app)); });
  // An empty answer from the event loop means no configuration; an error from naming the folder is
  // passed on as it is, and creation is skipped.
  if (!named) return refused("Missing app download configuration");
  auto folder = named->ok() ? create_download_dir(named->value()) : *named;
  if (!folder) return failed(DownloadMessage::CannotSave, folder.error());

  // clean_file_name keeps only the text after the last slash or backslash, so the target sits
  // directly inside the folder.
  std::string target = folder.value() + "/" + clean_file_name(params.filename);
  if (!is_valid_utf8(target)) return refused("Invalid output path");

  auto parsed = address::parse_url(params.url);
  if (!parsed) return refused("Invalid URL: " + parsed.error());

  // The page's URL is sent as referrer only when it shares its origin with the window's current
  // http(s) page.
  std::optional<std::string> referrer = same_origin(params.page_url, call.current_url);

  const auto& client = download_client();
  if (!client) return failed(DownloadMessage::Failed, client.error());

  // Beyond what the descriptor limit leaves room for, a download waits its
  // turn, holding no thread; the transfer and its files go before the turn
  // is given back.
  const auto open = call.open_downloads;
  // The pointer is copied out before `call` is moved into the callback in this same statement.
  open->when_turn([runtime, call = std::move(call), target = std::move(target), hop = std::move(parsed).value(),
                   referrer = std::move(referrer), client = client.value(),
                   reply = std::move(reply)](std::optional<OpenDownloads::Turn> turn) {
    // An empty turn gets the ending message as its reply, with no toast.
    if (!turn) return reply(CommandResult::failure("Download cancelled: the program is ending"));
    // fetch runs and replies inside the callback, while `turn` is still held.
    reply(fetch(*runtime, call, target, hop, referrer, *client));
  });
}

}  // namespace norv::downloads
