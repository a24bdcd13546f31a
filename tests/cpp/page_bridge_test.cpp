#include <gtest/gtest.h>

#include "fake_shell.h"
#include "shell/page_bridge.h"

using namespace norv;
using norv::fakes::FakeApp;

namespace {

struct Bridge {
  FakeApp app;
  fakes::FakeWindow* main;
  fakes::FakeWindow* other;
  std::vector<std::string> forwarded;

  Bridge() : app(setup()) {
    shell::WindowSpec a, b;
    a.label = "norv";
    b.label = "norv-2";
    main = &fakes::as_fake(*app.build_window(a).value());
    other = &fakes::as_fake(*app.build_window(b).value());
  }
  static shell::AppSetup setup() {
    shell::AppSetup s;
    s.context.permits = [](std::string_view command, std::string_view label, std::string_view origin) {
      return origin == "norv://localhost" && label.starts_with("norv") && command != "window.destroy";
    };
    return s;
  }
  shell::CommandResult call(std::string command, nlohmann::json args, std::string origin = "norv://localhost") {
    shell::CommandResult out = shell::CommandResult::failure("no reply");
    shell::CommandHook hook = [this](shell::App&, shell::Window&, const shell::BridgeCall& c, shell::Reply r) {
      forwarded.push_back(c.command);
      r(shell::CommandResult::success("forwarded"));
    };
    shell::answer_bridge_call(app, *main, {std::move(command), std::move(args), std::move(origin), "norv"}, hook,
                              [&](shell::CommandResult r) { out = std::move(r); });
    return out;
  }
};

}  // namespace

TEST(PageBridge, RefusedCallsRunNothing) {
  Bridge b;
  for (auto [command, origin] :
       std::vector<std::pair<std::string, std::string>>{{"window.destroy", "norv://localhost"},
                                                        {"window.close", "https://elsewhere.test"},
                                                        {"download_file", "null"}}) {
    auto r = b.call(command, {{"label", "norv"}}, origin);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Command " + command + " not allowed by ACL");
  }
  EXPECT_TRUE(b.main->calls.empty());
  EXPECT_TRUE(b.forwarded.empty());
}

TEST(PageBridge, ArgumentsThatDoNotReadAreRefusedAfterThePermissionCheck) {
  Bridge b;
  const nlohmann::json unreadable(nlohmann::json::value_t::discarded);
  ::testing::internal::CaptureStderr();
  auto foreign = b.call("window.close", unreadable, "https://elsewhere.test");
  auto own = b.call("window.close", unreadable);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(foreign.error, "Command window.close not allowed by ACL");
  EXPECT_EQ(own.error, "Invalid JSON arguments for command window.close");
  // One line, only for the admitted call.
  EXPECT_EQ(logged, "[Norv] Invalid JSON arguments for command window.close\n");
  EXPECT_TRUE(b.main->calls.empty());
  EXPECT_TRUE(b.forwarded.empty());
}

TEST(PageBridge, AdmittedCallsGoToTheCommandHook) {
  Bridge b;
  auto r = b.call("download_file", {{"params", nlohmann::json::object()}});
  EXPECT_EQ(r.value, "forwarded");
  EXPECT_EQ(b.call("window.close", {{"label", "norv"}}).value, "forwarded");
  EXPECT_EQ(b.forwarded, (std::vector<std::string>{"download_file", "window.close"}));
  EXPECT_TRUE(b.main->calls.empty());
}

TEST(PageBridge, InternalsScriptCarriesTheLabelAsJson) {
  auto script = shell::bridge_internals_script("norv\"-x");
  EXPECT_NE(script.find("let label = \"norv\\\"-x\";"), std::string::npos);
  EXPECT_NE(script.find("norv-ipc://localhost/"), std::string::npos);
  EXPECT_NE(shell::own_label_script("norv-popup-\"3").find("adoptLabel(\"norv-popup-\\\"3\")"), std::string::npos);
}
