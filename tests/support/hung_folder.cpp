// A folder that has stopped taking data, as on a hung network mount, for
// the real-window tests: a FUSE file system laid over <folder> that shows
// what the folder held (lookups, stat, listings and reads are answered) and
// holds every request that would make or change anything there (a new file
// or folder, an open for writing, a write, a rename, a removal...)
// unanswered, until the file system ends. Mounts, writes the pid of the
// process that serves it to <pid file> (outside the folder) and exits 0;
// the caller kills that pid, which fails the held requests and leaves the
// mount dead. Run it in a mount namespace of the caller's own (unshare -m),
// so that nothing else sees the mount.
//   norv_hung_folder <folder> <pid file>
#define FUSE_USE_VERSION 312
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

// A fixture left behind (its caller killed first) ends by itself.
constexpr unsigned kLifetimeSeconds = 1800;
// Each held request holds a thread of the server.
constexpr unsigned kMaxThreads = 1000;

// The folder under the mount, opened before the mount hid it.
int below = -1;

// A path of the file system as one relative to `below`.
const char* relative(const char* path) { return path[1] != '\0' ? path + 1 : "."; }

// Never answered: the caller waits as on a server that has stopped answering.
int hold() {
  for (;;) pause();
}

int fs_getattr(const char* path, struct stat* st, fuse_file_info*) {
  return fstatat(below, relative(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

int fs_readlink(const char* path, char* buffer, size_t size) {
  const ssize_t n = readlinkat(below, relative(path), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
  return 0;
}

int fs_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  const int fd = openat(below, relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) return -errno;
  while (const dirent* entry = ::readdir(dir))
    fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  closedir(dir);
  return 0;
}

int fs_open(const char* path, fuse_file_info* fi) {
  if ((fi->flags & O_ACCMODE) != O_RDONLY || (fi->flags & O_TRUNC)) return hold();
  const int fd = openat(below, relative(path), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int fs_read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  const ssize_t n = pread(static_cast<int>(fi->fh), buffer, size, offset);
  return n >= 0 ? static_cast<int>(n) : -errno;
}

int fs_release(const char*, fuse_file_info* fi) {
  close(static_cast<int>(fi->fh));
  return 0;
}

int fs_statfs(const char*, struct statvfs* st) { return fstatvfs(below, st) == 0 ? 0 : -errno; }

int fs_access(const char* path, int mode) { return faccessat(below, relative(path), mode, 0) == 0 ? 0 : -errno; }

// Every request that would make or change anything.
int fs_create(const char*, mode_t, fuse_file_info*) { return hold(); }
int fs_mknod(const char*, mode_t, dev_t) { return hold(); }
int fs_mkdir(const char*, mode_t) { return hold(); }
int fs_write(const char*, const char*, size_t, off_t, fuse_file_info*) { return hold(); }
int fs_truncate(const char*, off_t, fuse_file_info*) { return hold(); }
int fs_unlink(const char*) { return hold(); }
int fs_rmdir(const char*) { return hold(); }
int fs_rename(const char*, const char*, unsigned) { return hold(); }
int fs_symlink(const char*, const char*) { return hold(); }
int fs_link(const char*, const char*) { return hold(); }
int fs_chmod(const char*, mode_t, fuse_file_info*) { return hold(); }
int fs_chown(const char*, uid_t, gid_t, fuse_file_info*) { return hold(); }
int fs_utimens(const char*, const timespec*, fuse_file_info*) { return hold(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: norv_hung_folder <folder> <pid file>\n");
    return 2;
  }
  below = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (below < 0) {
    std::perror("norv_hung_folder: the folder");
    return 1;
  }
  fuse_operations ops{};
  ops.getattr = fs_getattr;
  ops.readlink = fs_readlink;
  ops.readdir = fs_readdir;
  ops.open = fs_open;
  ops.read = fs_read;
  ops.release = fs_release;
  ops.statfs = fs_statfs;
  ops.access = fs_access;
  ops.create = fs_create;
  ops.mknod = fs_mknod;
  ops.mkdir = fs_mkdir;
  ops.write = fs_write;
  ops.truncate = fs_truncate;
  ops.unlink = fs_unlink;
  ops.rmdir = fs_rmdir;
  ops.rename = fs_rename;
  ops.symlink = fs_symlink;
  ops.link = fs_link;
  ops.chmod = fs_chmod;
  ops.chown = fs_chown;
  ops.utimens = fs_utimens;

  char* args_text[] = {argv[0], nullptr};
  fuse_args args = FUSE_ARGS_INIT(1, args_text);
  fuse* fs = fuse_new(&args, &ops, sizeof ops, nullptr);
  if (!fs || fuse_mount(fs, argv[1]) != 0) {
    std::fprintf(stderr, "norv_hung_folder: cannot mount %s\n", argv[1]);
    return 1;
  }
  std::fflush(nullptr);
  const pid_t server = fork();
  if (server < 0) {
    std::perror("norv_hung_folder: fork");
    fuse_unmount(fs);
    return 1;
  }
  if (server > 0) {
    // Mounted: the caller goes on once this exits.
    FILE* file = std::fopen(argv[2], "w");
    if (!file || std::fprintf(file, "%d\n", static_cast<int>(server)) < 0 || std::fclose(file) != 0) {
      std::perror("norv_hung_folder: the pid file");
      kill(server, SIGKILL);
      return 1;
    }
    return 0;
  }
  // The server lets go of the caller's input and output, so that nothing
  // waits on them.
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
  alarm(kLifetimeSeconds);
  fuse_loop_config* config = fuse_loop_cfg_create();
  fuse_loop_cfg_set_max_threads(config, kMaxThreads);
  fuse_loop_mt(fs, config);
  return 0;
}
