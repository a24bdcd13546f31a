#pragma once
// The files the download command is writing, and the turns downloads take.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "downloads/download_helpers.h"
#include "downloads/held_folder.h"
#include "shell/async_runtime.h"
#include "shell/result.h"

namespace norv::downloads {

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

}  // namespace norv::downloads
