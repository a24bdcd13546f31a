#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "fake_shell.h"
#include "shell/async_runtime.h"

using norv::shell::App;
using norv::shell::AsyncRuntime;
using namespace std::chrono_literals;

TEST(AsyncRuntime, ATaskThatNeverEndsHoldsUpNoOther) {
  AsyncRuntime runtime;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < 20; ++i) runtime.spawn([released] { released.wait(); });
  std::promise<void> ran;
  runtime.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(30s), std::future_status::ready);
  release.set_value();
}

TEST(AsyncRuntime, WorkReachesTheAppOnlyWhileItIsAttached) {
  norv::fakes::FakeApp app(norv::shell::AppSetup{});
  AsyncRuntime runtime;
  EXPECT_FALSE(runtime.post([](App&) { ADD_FAILURE() << "no App yet"; }));
  runtime.attach(app);

  std::promise<std::optional<int>> asked;
  runtime.spawn([&] { asked.set_value(runtime.ask<int>([](App&, std::function<void(int)> done) { done(42); })); });
  EXPECT_EQ(asked.get_future().get(), 42);

  // A callback dropped without an answer gives nothing rather than a wait for good.
  std::promise<std::optional<int>> dropped;
  runtime.spawn([&] { dropped.set_value(runtime.ask<int>([](App&, std::function<void(int)>) {})); });
  EXPECT_EQ(dropped.get_future().get(), std::nullopt);

  runtime.detach();
  EXPECT_FALSE(runtime.post([](App&) { ADD_FAILURE() << "the App has gone"; }));
  std::promise<std::optional<int>> late;
  runtime.spawn([&] { late.set_value(runtime.ask<int>([](App&, std::function<void(int)> done) { done(1); })); });
  EXPECT_EQ(late.get_future().get(), std::nullopt);
}
