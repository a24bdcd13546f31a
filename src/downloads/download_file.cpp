#include "downloads/download_file.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

#include "downloads/download_helpers.h"
#include "util/log.h"
#include "util/text.h"

namespace norv::downloads {

using shell::CommandResult;

namespace {

constexpr int kMaxRedirects = 10;
constexpr long kReceiveBuffer = 256 * 1024;

// Visible ASCII, space and tab: what a header value may hold.
bool is_header_value(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

// Bytes a header can carry as text: visible ASCII, space and tab.
bool is_visible_text(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c >= 0x7F) return false;
  }
  return true;
}

bool is_web_scheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

std::string error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// ---- the shared client ----

// What every transfer shares: the DNS cache and TLS sessions. Connections are
// kept per download (across its redirects): libcurl does not share them
// between threads safely.
struct Client {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* client) {
  static_cast<Client*>(client)->locks[data].lock();
}
void unlock_share(CURL*, curl_lock_data data, void* client) { static_cast<Client*>(client)->locks[data].unlock(); }

Result<Client*> build_client() {
  const auto failed = [](std::string why) {
    return Result<Client*>::failure("Failed to build download HTTP client: " + why);
  };
  if (CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) return failed(curl_easy_strerror(code));
  // Lives for the process, as the transfers that use it may.
  auto* client = new Client;
  client->share = curl_share_init();
  if (!client->share) return failed("no share handle");
  CURLSHcode code = curl_share_setopt(client->share, CURLSHOPT_LOCKFUNC, lock_share);
  if (code == CURLSHE_OK) code = curl_share_setopt(client->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
  if (code == CURLSHE_OK) code = curl_share_setopt(client->share, CURLSHOPT_USERDATA, client);
  if (code == CURLSHE_OK) code = curl_share_setopt(client->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  if (code == CURLSHE_OK) code = curl_share_setopt(client->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  if (code != CURLSHE_OK) return failed(curl_share_strerror(code));
  return Result<Client*>::success(client);
}

// The shared client, built on first use, or the kept failure text.
const Result<Client*>& download_client() {
  static const Result<Client*> cell = build_client();  // built once, also when two downloads start together
  return cell;
}

// ---- one request ----

// One request and its response, as the curl callbacks see it.
struct Exchange {
  enum class Stop { None, Redirect, Status, CreateFailed, WriteFailed };

  std::string target;  // where the file goes
  OpenDownloads* open = nullptr;
  long status = 0;
  std::optional<std::string> location;
  Stop stop = Stop::None;
  std::string error;
  std::optional<PartialDownload> file;
  bool body_started = false;

  // At the end of a header block: decides whether the body is wanted.
  bool headers_done() {
    if (status >= 100 && status < 200) {  // an interim answer; the real one follows
      status = 0;
      location.reset();
      return true;
    }
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (redirect && location) {
      stop = Stop::Redirect;
      return false;
    }
    if (status < 200 || status > 299) {
      stop = Stop::Status;
      return false;
    }
    auto created = open->create(target);
    if (!created) {
      stop = Stop::CreateFailed;
      error = created.error();
      return false;
    }
    file.emplace(std::move(created.value()));
    body_started = true;
    return true;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto& self = *static_cast<Exchange*>(self_ptr);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      const std::size_t space = line.find(' ');
      self.status = space == std::string_view::npos
                        ? 0
                        : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
      self.location.reset();
    } else if (line.empty()) {
      if (!self.headers_done()) return 0;
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos && !self.location &&
                                                         colon == 8 && strncasecmp(line.data(), "location", 8) == 0) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      self.location = std::string(value);
    }
    return length;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto& self = *static_cast<Exchange*>(self_ptr);
    const std::size_t length = size * count;
    if (!self.file) return 0;
    // Each chunk is written whole before the next is read.
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n = ::write(self.file->part.fd(), data + done, length - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        self.stop = Stop::WriteFailed;
        self.error = n < 0 ? error_text(errno) : "no bytes written";
        return 0;
      }
      done += static_cast<std::size_t>(n);
    }
    return length;
  }

  // Called by libcurl while the transfer runs, at least about once a second
  // while nothing arrives: a program that is ending stops its transfers.
  static int on_progress(void* self_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Exchange*>(self_ptr)->open->ending() ? 1 : 0;
  }
};

struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void add(const std::string& header) { list = curl_slist_append(list, header.c_str()); }
};

// The scheme is http or https, the headers are set; the response is read
// into `exchange`. Gives libcurl's result and error text.
CURLcode send_request(CURL* easy, Client& client, const address::Url& hop, const DownloadHeaders& headers,
                      Exchange& exchange, std::string& error) {
  char error_buffer[CURL_ERROR_SIZE] = {0};
  curl_easy_reset(easy);
  CurlList list;
  if (headers.cookie) list.add("Cookie: " + *headers.cookie);
  if (headers.user_agent) list.add("User-Agent: " + *headers.user_agent);
  if (headers.referer) list.add("Referer: " + *headers.referer);
  const std::string url = hop.serialize();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_SHARE, client.share);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.list);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  // One connection kept at a time: a redirect to another host closes the
  // last, so a download's descriptors stay within its share.
  curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Exchange::on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Exchange::on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Exchange::on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(easy);
  error = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  return code;
}

// A descriptor closed when it goes.
// The last name of a path.
const char* name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

// Removes the name of `path` in `folder`.
void remove_partial(int folder, const std::string& path) {
  if (::unlinkat(folder, name_of(path), 0) != 0)
    log_line("Failed to remove partial download " + path + ": " + error_text(errno));
}

}  // namespace

Result<HeldFolder> HeldFolder::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result<HeldFolder>::failure(error_text(errno));
  return Result<HeldFolder>::success(HeldFolder(path, fd));
}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string HeldFolder::path_now() const {
  std::array<char, 4096> buffer;
  const std::string link = "/proc/self/fd/" + std::to_string(fd_);
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) == buffer.size() || buffer[0] != '/') return path_;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::optional<OpenDownloads::FileId> OpenDownloads::id_of(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

bool OpenDownloads::is_own(int folder, const std::string& path, const FileId& id) {
  struct stat info;
  return ::fstatat(folder, name_of(path), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == id.device &&
         info.st_ino == id.inode;
}

bool OpenDownloads::is_own_empty(int folder, const DownloadFile& file) {
  struct stat info;
  if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || info.st_size != 0) return false;
  return is_own(folder, file.path(), FileId{info.st_dev, info.st_ino});
}

void OpenDownloads::remove_files(const Entry& entry) {
  const int folder = entry.folder.fd();
  if (is_own(folder, entry.part, entry.part_id)) remove_partial(folder, entry.part);
  // Once the user has written into it, the reserved file is theirs.
  if (is_own_empty(folder, entry.reserved)) remove_partial(folder, entry.reserved.path());
}

Result<PartialDownload> OpenDownloads::create(const std::string& target) {
  // Created and held in one step: the end never misses a file just made.
  std::lock_guard lock(mutex_);
  if (ending_) return Result<PartialDownload>::failure("the program is ending");
  const std::size_t slash = target.rfind('/');
  auto folder = HeldFolder::open(slash == std::string::npos ? "." : target.substr(0, slash + 1));
  if (!folder) return Result<PartialDownload>::failure(folder.error());
  const int in = folder.value().fd();
  auto reserved = create_download_file(target, kLongestName, in);
  if (!reserved) return Result<PartialDownload>::failure(reserved.error());
  const std::string path = reserved.value().path();
  auto part = create_part_file(path, in);
  const auto part_id = part ? id_of(part.value().fd()) : std::nullopt;
  if (!part || !part_id) {
    const std::string error = part ? error_text(errno) : part.error();
    if (part) remove_partial(in, part.value().path());
    remove_partial(in, path);
    return Result<PartialDownload>::failure(error);
  }
  const std::uint64_t id = ++next_id_;
  writing_.emplace(id, Entry{std::move(folder).value(), std::move(reserved).value(), part.value().path(), *part_id});
  return Result<PartialDownload>::success(PartialDownload{id, path, std::move(part).value()});
}

Result<std::optional<std::string>> OpenDownloads::keep(PartialDownload& download) {
  using R = Result<std::optional<std::string>>;
  std::lock_guard lock(mutex_);
  const auto it = writing_.find(download.id);
  if (it == writing_.end()) {
    download.part.close();
    return R::success(std::nullopt);
  }
  Entry entry = std::move(it->second);
  writing_.erase(it);
  // The part file is held open until the end: its inode number stays its
  // own, so no file made meanwhile is taken for it.
  auto kept = finish(entry, download.part);
  if (!kept) remove_files(entry);
  const Status closed = download.part.close();
  if (kept && !closed) {
    if (is_own(entry.folder.fd(), kept.value(), entry.part_id)) remove_partial(entry.folder.fd(), kept.value());
    remove_files(entry);
    return R::failure(closed.error());
  }
  if (!kept) return R::failure(kept.error());
  return R::success(entry.folder.path_now() + "/" + kept.value());
}

Result<std::string> OpenDownloads::finish(const Entry& entry, const DownloadFile& part) {
  using R = Result<std::string>;
  // The part file is renamed only while its name, in the folder it was made
  // in, still holds the file this download writes through `part`: the user
  // may have removed it, or put a file, a link or a pipe there.
  const int folder = entry.folder.fd();
  struct stat held;
  struct stat named;
  if (::fstat(part.fd(), &held) != 0 || held.st_nlink == 0 || !S_ISREG(held.st_mode) ||
      ::fstatat(folder, name_of(entry.part), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != held.st_dev ||
      named.st_ino != held.st_ino) {
    return R::failure("the partial file " + entry.part + " was removed or replaced meanwhile");
  }
  // The reserved name, while it is still the empty file this download made;
  // else the next free name (the user removed that file or wrote into it,
  // and maybe another download reserved the name again).
  std::optional<DownloadFile> fresh;
  const std::string& reserved = entry.reserved.path();
  if (!is_own_empty(folder, entry.reserved)) {
    auto created = create_download_file(reserved, kLongestName, folder);
    if (!created) return R::failure(created.error());
    fresh.emplace(std::move(created).value());
  }
  const std::string name = name_of(fresh ? fresh->path() : reserved);
  if (::renameat(folder, name_of(entry.part), folder, name.c_str()) != 0) {
    const std::string error = error_text(errno);
    if (fresh && is_own_empty(folder, *fresh)) remove_partial(folder, fresh->path());
    return R::failure(error);
  }
  return R::success(name);
}

void OpenDownloads::discard(PartialDownload& download) {
  std::lock_guard lock(mutex_);
  const auto it = writing_.find(download.id);
  if (it != writing_.end()) {
    // Before the part file is closed, while its inode number is still its own.
    remove_files(it->second);
    writing_.erase(it);
  }
  download.part.close();
}

std::size_t OpenDownloads::turns_for(std::size_t soft) {
  const std::size_t reserve = std::min(kDescriptorReserve, soft / 2);
  return std::max(kLeastTurns, (soft - reserve) / kDescriptorsPerDownload);
}

std::size_t OpenDownloads::turns_for_descriptor_limit() {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return kLeastTurns;
  return turns_for(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

void OpenDownloads::when_turn(std::function<void(std::optional<Turn>)> transfer) {
  bool ending;
  {
    std::lock_guard lock(mutex_);
    ending = ending_;
    if (!ending && running_ >= turns_) {
      waiting_.push_back(std::move(transfer));
      return;
    }
    if (!ending) ++running_;
  }
  if (ending) return transfer(std::nullopt);
  start(std::move(transfer));
}

void OpenDownloads::start(std::function<void(std::optional<Turn>)> transfer) {
  transfers_.spawn([this, transfer = std::move(transfer)] {
    Turn turn(*this);
    // A turn handed on as the program ends starts nothing.
    if (ending()) return transfer(std::nullopt);
    transfer(std::move(turn));
  });
}

void OpenDownloads::give_back() {
  std::function<void(std::optional<Turn>)> next;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) {
      --running_;
      return;
    }
    next = std::move(waiting_.front());
    waiting_.pop_front();
  }
  // The turn passes straight on.
  start(std::move(next));
}

OpenDownloads::Turn::~Turn() {
  if (open_) open_->give_back();
}

void OpenDownloads::end() {
  auto waited = std::make_shared<std::deque<std::function<void(std::optional<Turn>)>>>();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    waited->swap(waiting_);
    for (const auto& [id, entry] : writing_) remove_files(entry);
    writing_.clear();
  }
  if (!waited->empty()) {
    transfers_.spawn([waited] {
      for (auto& transfer : *waited) transfer(std::nullopt);
    });
  }
}

bool OpenDownloads::ending() const {
  std::lock_guard lock(mutex_);
  return ending_;
}

namespace {

// Records the path for the reveal command, then shows the toast that offers it.
void notify_download_finished(shell::AsyncRuntime& runtime, const DownloadCall& call, const std::string& path) {
  if (call.last_download) {
    std::lock_guard lock(call.last_download->mutex);
    call.last_download->path = path;
  }
  runtime.post(
      [label = call.label, message = download_message(DownloadMessage::Saved, call.params.language)](shell::App& app) {
        if (shell::Window* window = app.window(label)) show_toast(*window, message, "reveal_download");
      });
}

}  // namespace

std::string status_text(long code) {
  // clang-format off
  static constexpr std::pair<long, const char*> kReasons[] = {
      {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"}, {103, "Early Hints"},
      {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"}, {204, "No Content"},
      {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"}, {208, "Already Reported"},
      {226, "IM Used"}, {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
      {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
      {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
      {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Content Too Large"}, {414, "URI Too Long"},
      {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
      {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Content"}, {423, "Locked"},
      {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
      {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
      {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"}, {508, "Loop Detected"}, {510, "Not Extended"},
      {511, "Network Authentication Required"}};
  // clang-format on
  std::string text = std::to_string(code) + " ";
  for (const auto& [known, reason] : kReasons) {
    if (known == code) return text + reason;
  }
  return text + "<unknown status code>";
}

std::optional<std::string> same_origin(const std::optional<std::string>& page_url,
                                       const std::optional<std::string>& current_url) {
  if (!page_url || !current_url) return std::nullopt;
  auto page = address::parse_url(*page_url);
  auto current = address::parse_url(*current_url);
  if (!page || !current || !is_web_scheme(current.value().scheme)) return std::nullopt;
  if (!address::same_origin(page.value(), current.value())) return std::nullopt;
  return page_url;
}

std::optional<std::string> cookie_header(const std::vector<shell::Cookie>& cookies) {
  if (cookies.empty()) return std::nullopt;
  std::string value;
  for (const auto& cookie : cookies) {
    if (!value.empty()) value += "; ";
    value += cookie.name + "=" + cookie.value;
  }
  if (!is_header_value(value)) return std::nullopt;
  return value;
}

DownloadHeaders download_headers(const std::optional<std::string>& cookie, const std::optional<std::string>& user_agent,
                                 const std::optional<std::string>& referrer, const address::Url& target) {
  DownloadHeaders headers;
  headers.cookie = cookie;
  if (user_agent && is_header_value(*user_agent)) headers.user_agent = user_agent;
  if (!referrer || !is_web_scheme(target.scheme)) return headers;
  auto parsed = address::parse_url(*referrer);
  if (!parsed || !is_web_scheme(parsed.value().scheme)) return headers;
  const address::Url clean = parsed.value().without_credentials_and_fragment();
  std::string value;
  if (address::same_origin(clean, target)) {
    value = clean.serialize();
  } else if (clean.scheme == "https" && target.scheme == "http") {
    return headers;
  } else {
    value = clean.origin() + "/";
  }
  if (is_header_value(value)) headers.referer = std::move(value);
  return headers;
}

namespace {

void show_status(shell::AsyncRuntime& runtime, const DownloadCall& call, DownloadMessage kind) {
  runtime.post([label = call.label, message = download_message(kind, call.params.language)](shell::App& app) {
    if (shell::Window* window = app.window(label)) show_toast(*window, message);
  });
}

// The download once it has its turn, from the first request to the file
// kept or removed.
CommandResult fetch(shell::AsyncRuntime& runtime, const DownloadCall& call, const std::string& target, address::Url hop,
                    std::optional<std::string> referrer, Client& client) {
  const DownloadFileParams& params = call.params;
  const auto failed = [&](DownloadMessage kind, std::string error) {
    show_status(runtime, call, kind);
    return CommandResult::failure(std::move(error));
  };

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return failed(DownloadMessage::Failed, "Failed to build download HTTP client: no transfer handle");

  for (int redirects = 0;; ++redirects) {
    if (!is_web_scheme(hop.scheme)) return failed(DownloadMessage::Failed, "Downloads require an HTTP(S) URL");

    const std::string hop_url = hop.serialize();
    auto cookies = runtime.ask<std::optional<std::string>>(
        [label = call.label, hop_url](shell::App& app, std::function<void(std::optional<std::string>)> done) {
          shell::Window* window = app.window(label);
          if (!window) return done(std::nullopt);
          window->cookies_for(hop_url, [done](Result<std::vector<shell::Cookie>> cookies) {
            done(cookies ? cookie_header(cookies.value()) : std::nullopt);
          });
        });
    const DownloadHeaders headers = download_headers(cookies.value_or(std::nullopt), params.user_agent, referrer, hop);
    referrer = headers.referer;

    Exchange exchange;
    exchange.target = target;
    exchange.open = call.open_downloads.get();
    std::string error;
    const CURLcode code = send_request(easy.get(), client, hop, headers, exchange, error);

    switch (exchange.stop) {
      case Exchange::Stop::Redirect: {
        if (redirects == kMaxRedirects) return failed(DownloadMessage::Failed, "Download exceeded 10 redirects");
        if (!is_visible_text(*exchange.location)) {
          return failed(DownloadMessage::Failed, "Invalid download redirect: the Location header is not visible text");
        }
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
        call.open_downloads->discard(*exchange.file);
        return failed(DownloadMessage::CannotSave, "Failed to write chunk: " + exchange.error);
      case Exchange::Stop::None: break;
    }

    if (code != CURLE_OK) {
      if (!exchange.body_started) return failed(DownloadMessage::Failed, error);
      // The transfer broke off in the body: no file is left, and no further toast.
      call.open_downloads->discard(*exchange.file);
      return CommandResult::failure("Failed to get chunk: " + error);
    }
    if (!exchange.file) return failed(DownloadMessage::Failed, "no response");

    // The path that holds the body is the one the saved toast offers to show.
    auto kept = call.open_downloads->keep(*exchange.file);
    if (!kept) return failed(DownloadMessage::CannotSave, "Failed to finish writing file: " + kept.error());
    if (!kept.value()) return CommandResult::failure("Download cancelled: the program is ending");

    notify_download_finished(runtime, call, *kept.value());
    return CommandResult::success();
  }
}

}  // namespace

void download_file(std::shared_ptr<shell::AsyncRuntime> runtime, DownloadCall call, shell::Reply reply) {
  const DownloadFileParams& params = call.params;
  const auto failed = [&](DownloadMessage kind, std::string error) {
    show_status(*runtime, call, kind);
    reply(CommandResult::failure(std::move(error)));
  };
  const auto refused = [&](std::string error) { reply(CommandResult::failure(std::move(error))); };

  show_status(*runtime, call, DownloadMessage::Start);

  // The folder is named on the event-loop thread and created here.
  auto named = runtime->ask<Result<std::string>>(
      [](shell::App& app, std::function<void(Result<std::string>)> done) { done(download_dir_path(app)); });
  if (!named) return refused("Missing app download configuration");
  auto folder = named->ok() ? create_download_dir(named->value()) : *named;
  if (!folder) return failed(DownloadMessage::CannotSave, folder.error());

  std::string target = folder.value() + "/" + clean_file_name(params.filename);
  if (!is_valid_utf8(target)) return refused("Invalid output path");

  auto parsed = address::parse_url(params.url);
  if (!parsed) return refused("Invalid URL: " + parsed.error());

  std::optional<std::string> referrer = same_origin(params.page_url, call.current_url);

  const auto& client = download_client();
  if (!client) return failed(DownloadMessage::Failed, client.error());

  // Beyond what the descriptor limit leaves room for, a download waits its
  // turn, holding no thread; the transfer and its files go before the turn
  // is given back.
  const auto open = call.open_downloads;
  open->when_turn([runtime, call = std::move(call), target = std::move(target), hop = std::move(parsed).value(),
                   referrer = std::move(referrer), client = client.value(),
                   reply = std::move(reply)](std::optional<OpenDownloads::Turn> turn) {
    if (!turn) return reply(CommandResult::failure("Download cancelled: the program is ending"));
    reply(fetch(*runtime, call, target, hop, referrer, *client));
  });
}

}  // namespace norv::downloads
