#pragma once
// The single-instance guard: the first instance listens on a Unix socket in
// a folder only the user can change (the runtime folder, else the cache
// folder, else a folder of the user's own in the temporary folder:
// shell/instance_socket.h); a later launch hands it its arguments and
// working folder and ends with exit code 0. Only peers of the same user are
// heard, and nothing of another user's is ever removed or followed.
// Every exchange has a short deadline on both sides, so a peer that connects
// and stays silent, or an instance that no longer answers, holds nobody up:
// when every place for a peer is taken, the one silent longest gives way,
// and a launch that gets no answer runs on its own, leaving the socket to
// the instance that bound it. A socket stands on the path only once it
// listens, so that whichever launch puts one on a free path first is the
// instance; a socket that refuses is replaced only under a lock on a file
// beside it, so that two launches never both replace it. Once the instance
// is ending it answers no launch, so that a launch then takes the path over
// rather than handing over to a program about to go; it removes its socket
// while it still listens, as only then is the socket on the path surely its
// own.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/app.h"
#include "shell/instance_hand_over.h"

namespace norv::shell {

using SecondInstanceHandler =
    std::function<void(App& app, const std::vector<std::string>& args, const std::string& working_dir)>;

class SingleInstanceGuard final : public Plugin {
 public:
  // `socket_path` empty: a path named by the application identifier.
  SingleInstanceGuard(SecondInstanceHandler handler, std::string socket_path = {});
  ~SingleInstanceGuard() override;

  std::optional<int> on_start(App& app) override;
  void on_exit_requested(App& app) override;
  void on_exit(App& app) override;

  // The arguments and folder of this process, as a second launch sends them.
  static std::vector<std::string> own_arguments();

  // For tests: called while this launch holds the lock and has found a stale
  // socket on the path, just before it replaces it.
  void set_take_over_pause(std::function<void()> pause) { take_over_pause_ = std::move(pause); }

 private:
  enum class TakeOver { Listening, InstanceFound, Unavailable };
  TakeOver take_over_path();
  TakeOver publish();
  void withdraw();
  void serve(App& app);
  bool ending() const;
  void deliver(App& app, std::vector<std::string> args, std::string cwd);
  void stop();

  SecondInstanceHandler handler_;
  std::string socket_path_;
  std::function<void()> take_over_pause_;
  int listener_ = -1;  // owned by the listening thread once it runs
  int wake_ = -1;      // written to stop the listening thread
  std::atomic<bool> ending_{false};
  dev_t bound_device_ = 0;
  ino_t bound_inode_ = 0;
  std::thread thread_;
};

}  // namespace norv::shell
