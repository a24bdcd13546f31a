#pragma once
// The download command: fetches an http or https address as the requesting
// page would (its cookies, its user agent, a referrer), follows at most 10
// redirects itself, and streams a 2xx body into a new file in the download
// folder, telling the user through the page's toasts.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "downloads/download_helpers.h"
#include "shell/async_runtime.h"
#include "shell/page_bridge.h"
#include "shell/web_view.h"
#include "state/shared_state.h"
#include "util/address.h"

namespace norv::downloads {

// The argument of download_file.
struct DownloadFileParams {
  std::string url;
  std::string filename;
  std::optional<std::string> language;
  std::optional<std::string> user_agent;
  std::optional<std::string> page_url;
};

// A download being written: its entry among the open downloads, the name it
// reserved with an empty file, and the part file beside it ("name.part")
// that takes the body until it is whole. Until then nothing that looks
// finished stands under the name, even when the program is killed.
struct PartialDownload {
  std::uint64_t id = 0;
  std::string path;
  DownloadFile part;
};

// A folder held open: the files made in it are found there again wherever
// the folder is moved.
class HeldFolder {
 public:
  // Opens the folder at `path` (following a link there, as the path means it).
  static Result<HeldFolder> open(const std::string& path);
  HeldFolder(HeldFolder&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}
  HeldFolder& operator=(HeldFolder&&) = delete;
  ~HeldFolder();

  int fd() const { return fd_; }
  // Where the folder is now; the path it was opened at when that cannot be
  // told.
  std::string path_now() const;

 private:
  HeldFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

// The files the download command is writing, each download's kept by its own
// entry: two downloads that reserved one name (the first's empty file removed
// meanwhile) never finish or remove each other's files. Each entry holds the
// folder its files were made in: they are checked, renamed and removed there,
// also when the user has moved that folder or put something else at its path
// meanwhile. When the program ends with downloads still running, their
// transfers stop and their files go: no partial file stays behind, as none
// does when a transfer breaks off.
//
// It also gives downloads their turns: only as many run at once as the
// limit on open descriptors leaves room for, beside a reserve for the rest
// of the program (its windows, saving its state, a second launch handing
// over); the others wait, holding no thread.
class OpenDownloads {
 public:
  // Descriptors one running download holds at most: its folder, its reserved
  // and part files, its connection and one more while a redirect opens the
  // next, and the transfer's wake-up pair (or, while a name is looked up, the
  // lookup's).
  static constexpr std::size_t kDescriptorsPerDownload = 7;
  // Descriptors kept for the rest of the program; under a limit too low for
  // that, half of it.
  static constexpr std::size_t kDescriptorReserve = 256;
  // Downloads that may run at once however low the limit: a stalled one
  // never keeps every other from starting.
  static constexpr std::size_t kLeastTurns = 2;
  // How many downloads may run at once under a limit of `soft` open
  // descriptors, and under the process's present limit.
  static std::size_t turns_for(std::size_t soft);
  static std::size_t turns_for_descriptor_limit();

  explicit OpenDownloads(std::size_t turns = turns_for_descriptor_limit()) : turns_(turns) {}

  // A running download's turn, handed to the first download waiting when it
  // goes.
  class Turn {
   public:
    Turn(Turn&& other) noexcept : open_(std::exchange(other.open_, nullptr)) {}
    Turn& operator=(Turn&&) = delete;
    ~Turn();

   private:
    friend class OpenDownloads;
    explicit Turn(OpenDownloads& open) : open_(&open) {}
    OpenDownloads* open_;
  };
  // Runs `transfer` with a turn on a thread of the downloads' own, never on
  // one of the async run time's, which other tasks need: at once when fewer
  // downloads run than may, else when a turn is given back. A download
  // waiting for its turn holds no thread. Once the program is ending it is
  // called without a turn instead.
  void when_turn(std::function<void(std::optional<Turn>)> transfer);

  // Reserves a free name from `target` as create_download_file does, creates
  // its part file and holds both as being written; refused once the program
  // is ending.
  Result<PartialDownload> create(const std::string& target);
  // The body is whole: the part file takes the name the download reserved,
  // or the next free name when that is no longer its own empty file (removed,
  // written into, or taken by another download meanwhile), and is closed.
  // Gives the path that now holds the body, in the folder where it is now;
  // nothing when the end came first and removed its files. When the part
  // file's name no longer holds the file this download wrote (removed or
  // replaced meanwhile) it fails saying so and renames nothing. A failure
  // removes the download's own files and gives the error text.
  Result<std::optional<std::string>> keep(PartialDownload& download);
  // Closes the part file and removes the files of a download that could not
  // finish (unless the end already did); a name no longer its own, or a
  // reserved file the user wrote into, is left alone.
  void discard(PartialDownload& download);
  // The program ends: every file still being written is removed, and no new
  // one is made; downloads waiting for their turn answer without one. Call
  // once the event loop has ended.
  void end();
  bool ending() const;

 private:
  // A file known by its device and inode number. Each file an entry names is
  // held open until the entry goes, so no other file can take its number.
  struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
  };
  struct Entry {
    HeldFolder folder;      // where the files were made, wherever it is now
    DownloadFile reserved;  // held open: it is told from a file that took its name later
    std::string part;
    FileId part_id;
  };
  // Whether the name of `path` in `folder` is still the file the entry
  // made, not one another download or the user put there after it was
  // removed.
  static bool is_own(int folder, const std::string& path, const FileId& id);
  // Whether the file's name in `folder` still names it, and it is still empty.
  static bool is_own_empty(int folder, const DownloadFile& file);
  static std::optional<FileId> id_of(int fd);
  // Removes the part file and the reserved name, each while it is still its
  // own (the reserved one while it is also empty).
  static void remove_files(const Entry& entry);
  // Renames the part file, held open as `part`, to the download's name; the
  // name it now has in the folder.
  static Result<std::string> finish(const Entry& entry, const DownloadFile& part);
  // Runs `transfer` on a thread of `transfers_` with a turn already counted.
  void start(std::function<void(std::optional<Turn>)> transfer);
  // A turn that went: to the first download waiting, else free.
  void give_back();

  mutable std::mutex mutex_;
  std::size_t turns_;
  std::size_t running_ = 0;
  std::deque<std::function<void(std::optional<Turn>)>> waiting_;
  bool ending_ = false;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, Entry> writing_;
  // The threads transfers run on; a turn for each, and the end's answers to
  // those that waited.
  shell::WorkerPool transfers_{shell::AsyncRuntime::kMaxWorkers};
};

// What the command takes from the event-loop thread when it starts.
struct DownloadCall {
  std::string label;                       // the calling window
  std::optional<std::string> current_url;  // its current page
  std::shared_ptr<LastDownloadState> last_download;
  DownloadFileParams params;
  // The program's open downloads (a call of its own has its own).
  std::shared_ptr<OpenDownloads> open_downloads = std::make_shared<OpenDownloads>();
};

// The whole download: begun on a worker thread of `runtime` (the folder and
// the address), fetched and written once it has its turn; window operations
// go to the event-loop thread. `reply` gets null when the file is saved,
// else the error text.
void download_file(std::shared_ptr<shell::AsyncRuntime> runtime, DownloadCall call, shell::Reply reply);

// The page address, kept only when it has the origin of the window's current
// http or https page.
std::optional<std::string> same_origin(const std::optional<std::string>& page_url,
                                       const std::optional<std::string>& current_url);

// The cookies as "name=value; name=value", when that is a valid header value.
std::optional<std::string> cookie_header(const std::vector<shell::Cookie>& cookies);

struct DownloadHeaders {
  std::optional<std::string> cookie;
  std::optional<std::string> user_agent;
  std::optional<std::string> referer;
};

// The request headers: the referrer is the candidate without credentials and
// fragment for the same origin, its origin and "/" for another, none from an
// https page to an http address. Values that are no valid header values are
// left out.
DownloadHeaders download_headers(const std::optional<std::string>& cookie, const std::optional<std::string>& user_agent,
                                 const std::optional<std::string>& referrer, const address::Url& target);

// "404 Not Found"; "599 <unknown status code>" for a code without a reason.
std::string status_text(long code);

}  // namespace norv::downloads
