#pragma once
// The single-instance guard: the first instance listens on a Unix socket in
// the user's runtime folder; a later launch hands it its arguments and working
// folder and ends with exit code 0. Only peers of the same user are heard.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/app.h"

namespace norv::shell {

using SecondInstanceHandler =
    std::function<void(App& app, const std::vector<std::string>& args, const std::string& working_dir)>;

class SingleInstanceGuard final : public Plugin {
 public:
  // `socket_path` empty: a path named by the application identifier.
  SingleInstanceGuard(SecondInstanceHandler handler, std::string socket_path = {});
  ~SingleInstanceGuard() override;

  std::optional<int> on_start(App& app) override;
  void on_exit(App& app) override;

  // The arguments and folder of this process, as a second launch sends them.
  static std::vector<std::string> own_arguments();

 private:
  void serve(App& app);
  void stop();

  SecondInstanceHandler handler_;
  std::string socket_path_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Sends the arguments to an instance listening on `socket_path`; false when
// none answers.
bool hand_over_to_running_instance(const std::string& socket_path, const std::vector<std::string>& args,
                                   const std::string& working_dir);

}  // namespace norv::shell
