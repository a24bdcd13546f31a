#include "downloads/open_downloads.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "util/log.h"

namespace norv::downloads {
namespace {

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

}  // namespace norv::downloads
