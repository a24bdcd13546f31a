#include "shell/async_runtime.h"

#include <chrono>
#include <thread>

namespace norv::shell {

struct AsyncRuntime::Pool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::size_t workers = 0;
  std::size_t idle = 0;

  static void work(std::shared_ptr<Pool> pool) {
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

AsyncRuntime::AsyncRuntime() : pool_(std::make_shared<Pool>()) {}

void AsyncRuntime::attach(App& app) {
  std::lock_guard lock(app_mutex_);
  app_ = &app;
}

void AsyncRuntime::detach() {
  std::unique_lock lock(app_mutex_);
  app_ = nullptr;
  posts_done_.wait(lock, [&] { return posting_ == 0; });
}

void AsyncRuntime::spawn(std::function<void()> fn) {
  std::lock_guard lock(pool_->mutex);
  pool_->queue.push_back(std::move(fn));
  // Every waiting task needs an idle worker of its own, or a new one.
  if (pool_->idle >= pool_->queue.size()) {
    pool_->wake.notify_one();
  } else if (pool_->workers < kMaxWorkers) {
    ++pool_->workers;
    std::thread(Pool::work, pool_).detach();
  }
}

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
