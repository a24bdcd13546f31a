#pragma once
// The download command: fetches an http or https address as the requesting
// page would (its cookies, its user agent, a referrer), follows at most 10
// redirects itself, and streams a 2xx body into a new file in the download
// folder, telling the user through the page's toasts.
#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

// The files the download command is writing, each download's kept by its own
// entry: two downloads that reserved one name (the first's empty file removed
// meanwhile) never finish or remove each other's files. When the program ends
// with downloads still running, their transfers stop and their files go: no
// partial file stays behind, as none does when a transfer breaks off.
//
// It also gives downloads their turns: only as many run at once as the
// limit on open descriptors leaves room for, beside a reserve for the rest
// of the program (its windows, saving its state, a second launch handing
// over); the others wait.
class OpenDownloads {
 public:
  // Descriptors one running download holds at most: its reserved and part
  // files, its connection and one more while a redirect opens the next, and
  // the transfer's wake-up pair (or, while a name is looked up, the lookup's).
  static constexpr std::size_t kDescriptorsPerDownload = 6;
  // Descriptors kept for the rest of the program.
  static constexpr std::size_t kDescriptorReserve = 256;
  // How many downloads may run at once under the process's present limit
  // (at least one).
  static std::size_t turns_for_descriptor_limit();

  explicit OpenDownloads(std::size_t turns = turns_for_descriptor_limit()) : turns_(turns) {}

  // A running download's turn, given back when it goes.
  class Turn {
   public:
    explicit Turn(OpenDownloads& open) : open_(&open) {}
    Turn(Turn&& other) noexcept : open_(std::exchange(other.open_, nullptr)) {}
    Turn& operator=(Turn&&) = delete;
    ~Turn();

   private:
    OpenDownloads* open_;
  };
  // Waits until fewer downloads run than may; nothing once the program is
  // ending.
  std::optional<Turn> wait_turn();

  // Reserves a free name from `target` as create_download_file does, creates
  // its part file and holds both as being written; refused once the program
  // is ending.
  Result<PartialDownload> create(const std::string& target);
  // The body is whole: the part file takes the name the download reserved,
  // or the next free name when that is no longer its own empty file (removed,
  // written into, or taken by another download meanwhile), and is closed.
  // Gives the path that now holds the body; nothing when the end came first
  // and removed its files. When the part file's name no longer holds the
  // file this download wrote (removed or replaced meanwhile) it fails saying
  // so and renames nothing. A failure removes the download's own files and
  // gives the error text.
  Result<std::optional<std::string>> keep(PartialDownload& download);
  // Closes the part file and removes the files of a download that could not
  // finish (unless the end already did); a name no longer its own, or a
  // reserved file the user wrote into, is left alone.
  void discard(PartialDownload& download);
  // The program ends: every file still being written is removed, and no new
  // one is made. Call once the event loop has ended.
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
    DownloadFile reserved;  // held open: it is told from a file that took its name later
    std::string part;
    FileId part_id;
  };
  // Whether `path` is still the file the entry made, not one another
  // download or the user put there after it was removed.
  static bool is_own(const std::string& path, const FileId& id);
  // Whether the file's path still names it, and it is still empty.
  static bool is_own_empty(const DownloadFile& file);
  static std::optional<FileId> id_of(int fd);
  // Removes the part file and the reserved name, each while it is still its
  // own (the reserved one while it is also empty).
  static void remove_files(const Entry& entry);
  // Renames the part file, held open as `part`, to the download's name; the
  // path it now has.
  static Result<std::string> finish(const Entry& entry, const DownloadFile& part);

  mutable std::mutex mutex_;
  std::condition_variable turn_free_;
  std::size_t turns_;
  std::size_t running_ = 0;
  bool ending_ = false;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, Entry> writing_;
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

// The whole download, on a worker thread of `runtime` (it waits on the
// network and the disk); window operations go to the event-loop thread.
// Null when the file is saved, else the error text.
shell::CommandResult download_file(shell::AsyncRuntime& runtime, const DownloadCall& call);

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
