#include "shell/async_runtime.h"

#include <chrono>
#include <thread>

namespace norv::shell {

struct WorkerPool::State {
  std::size_t max_workers = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::size_t workers = 0;
  std::size_t idle = 0;

  static void work(std::shared_ptr<State> pool) {
    using namespace std::chrono_literals;
    std::unique_lock lock(pool->mutex);
    for (;;) {
      if (pool->queue.empty()) {
        ++pool->idle;
        const bool woken = pool->wake.wait_for(lock, 10s, [&] { return !pool->queue.empty(); });
        --pool->idle;
        if (!woken) {
          --pool->workers;
          return;
        }
      }
      std::function<void()> task = std::move(pool->queue.front());
      pool->queue.pop_front();
      lock.unlock();
      task();
      task = nullptr;  // its captures go before the lock is taken again
      lock.lock();
    }
  }
};

WorkerPool::WorkerPool(std::size_t max_workers) : state_(std::make_shared<State>()) {
  state_->max_workers = max_workers;
}

void WorkerPool::spawn(std::function<void()> fn) {
  std::lock_guard lock(state_->mutex);
  state_->queue.push_back(std::move(fn));
  // Every waiting task needs an idle worker of its own, or a new one.
  if (state_->idle >= state_->queue.size()) {
    state_->wake.notify_one();
  } else if (state_->workers < state_->max_workers) {
    ++state_->workers;
    std::thread(State::work, state_).detach();
  }
}

void AsyncRuntime::attach(App& app) {
  std::lock_guard lock(app_mutex_);
  app_ = &app;
}

void AsyncRuntime::detach() {
  std::unique_lock lock(app_mutex_);
  app_ = nullptr;
  posts_done_.wait(lock, [&] { return posting_ == 0; });
}

void AsyncRuntime::spawn(std::function<void()> fn) { pool_.spawn(std::move(fn)); }

bool AsyncRuntime::post(std::function<void(App&)> fn) {
  App* app;
  {
    std::lock_guard lock(app_mutex_);
    if (!app_) return false;
    app = app_;
    ++posting_;
  }
  // Outside the lock: on the event-loop thread dispatch runs fn at once, and
  // fn may post again.
  app->dispatch([app, fn = std::move(fn)] { fn(*app); });
  {
    std::lock_guard lock(app_mutex_);
    --posting_;
  }
  posts_done_.notify_all();
  return true;
}

}  // namespace norv::shell
