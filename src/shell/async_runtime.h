#pragma once
// The async run time: worker threads for the work that must not hold the
// event loop (downloads, tasks that wait), and the way back from them to the
// event-loop thread. Tasks may outlive the App: once it is detached, what
// they send back is dropped.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "shell/app.h"

namespace norv::shell {

// Worker threads for tasks that may wait: a new worker starts when none is
// idle, up to `max_workers`, beyond which tasks wait their turn; idle
// workers end after a while.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_workers);
  void spawn(std::function<void()> fn);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class AsyncRuntime {
 public:
  // At most this many worker threads; tasks beyond them wait their turn.
  static constexpr std::size_t kMaxWorkers = 512;

  AsyncRuntime() = default;

  // The App whose event loop the tasks report to; from then until detach().
  void attach(App& app);
  // Called on the event-loop thread before the App goes: afterwards post()
  // reaches nothing. Waits for posts that are under way on other threads.
  void detach();

  // Runs fn on a worker thread. A new worker starts when none is idle (a
  // task may wait a while: the deferred shows wait 3 s); idle workers end
  // after a while. Downloads wait on the network in a pool of their own.
  void spawn(std::function<void()> fn);

  // Runs fn on the event-loop thread (at once when called there); false when
  // no App is attached.
  bool post(std::function<void(App&)> fn);

  // From a worker thread only: runs fn on the event-loop thread and waits for
  // the value fn hands to its callback. Nothing when no App is attached or
  // the callback is dropped uncalled.
  template <class T>
  std::optional<T> ask(std::function<void(App&, std::function<void(T)>)> fn) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    const bool posted = post([fn = std::move(fn), promise = std::move(promise)](App& app) mutable {
      // Held by the callback alone: dropping it uncalled breaks the promise.
      auto holder = std::make_shared<std::shared_ptr<std::promise<T>>>(std::move(promise));
      fn(app, [holder](T value) {
        if (*holder) (*holder)->set_value(std::move(value));
        holder->reset();
      });
    });
    if (!posted) return std::nullopt;
    try {
      return answer.get();
    } catch (const std::future_error&) {
      return std::nullopt;
    }
  }

 private:
  WorkerPool pool_{kMaxWorkers};

  std::mutex app_mutex_;
  std::condition_variable posts_done_;
  App* app_ = nullptr;
  int posting_ = 0;
};

}  // namespace norv::shell
