/*
 * Tests how a page's bridge call is answered. A Bridge fixture builds a fake app with two windows
 * and a permission rule, then sends each call through answer_bridge_call with a hook that records
 * the command names it is handed, and keeps the reply. The tests check four things. Refused,
 * unreadable and over-large calls reach neither the window nor the hook, while admitted calls
 * reach the hook in order. Command names shown in answers are cut and cleaned. Logging of
 * unreadable calls is held to a few lines a second, with the rest counted and logged later by a
 * timer.
 */
#include <gtest/gtest.h>

#include "fake_shell.h"
#include "shell/page_bridge.h"
#include "util/log.h"

using namespace norv;
using norv::fakes::FakeApp;

namespace {

// A fake app with windows labelled "norv" and "norv-2", and the names of the commands the hook was
// handed, in order of arrival.
struct Bridge {
  FakeApp app;
  fakes::FakeWindow* main;
  fakes::FakeWindow* other;
  std::vector<std::string> forwarded;

  // app is built first from setup(), and main and other then point into windows it built; value()
  // takes each build to have succeeded.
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
  shell::CommandResult call(std::string command, nlohmann::json args, std::string origin = "norv://localhost",
                            bool too_large = false) {
    // The answer starts as a failure, so a call that never replies reads as "no reply" and not as
    // a success.
    shell::CommandResult out = shell::CommandResult::failure("no reply");
    // The hook stands in for running the command: it records the name and replies at once, so any
    // call that reaches it answers "forwarded".
    shell::CommandHook hook = [this](shell::App&, shell::Window&, const shell::BridgeCall& c, shell::Reply r) {
      forwarded.push_back(c.command);
      r(shell::CommandResult::success("forwarded"));
    };
    // Calls come from the main window labelled "norv"; out is read as soon as answer_bridge_call
    // returns, so only a reply given during the call counts.
    shell::answer_bridge_call(app, *main,
                              {std::move(command), std::move(args), std::move(origin), "norv", "", too_large}, hook,
                              [&](shell::CommandResult r) { out = std::move(r); });
    return out;
  }
};

}  // namespace

// The first call is refused for its command, the other two for their origin; none may touch the
// window or the hook.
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
  // A discarded json value stands for arguments that failed to parse; the foreign call is refused
  // on its origin before its arguments are looked at, so it gets the ACL text and logs nothing.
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

// A quote in the label must come out JSON-escaped, so it cannot end the script's string early.
TEST(PageBridge, InternalsScriptCarriesTheLabelAsJson) {
  auto script = shell::bridge_internals_script("norv\"-x");
  EXPECT_NE(script.find("let label = \"norv\\\"-x\";"), std::string::npos);
  EXPECT_NE(script.find("norv-ipc://localhost/"), std::string::npos);
  EXPECT_NE(shell::own_label_script("norv-popup-\"3").find("adoptLabel(\"norv-popup-\\\"3\")"), std::string::npos);
}

TEST(PageBridge, ArgumentsOverTheCapAreCalledTooLarge) {
  Bridge b;
  ::testing::internal::CaptureStderr();
  // The arguments are also unreadable here, yet the too-large answer is the one given.
  auto r = b.call("window.close", nlohmann::json(nlohmann::json::value_t::discarded), "norv://localhost", true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Arguments too large for command window.close: more than 16 MiB\n");
  EXPECT_EQ(r.error, "Arguments too large for command window.close: more than 16 MiB");
  EXPECT_TRUE(b.forwarded.empty());
}

// A page names the command: what comes back of the name is short, valid
// UTF-8 and one line, whatever the page sent.
TEST(PageBridge, AnswersShowACutAndCleanedCommandName) {
  Bridge b;
  // Invalid bytes, the newline, escape, delete and a two-byte control character each become one
  // replacement character, and the name is then cut to 100 characters (16 from the cleaned start
  // and 84 x's) followed by an ellipsis.
  std::string hostile = "bad\xff\xc0name\n\x1b[2J\x7f\xc2\x85";
  hostile += std::string(100000, 'x');
  const std::string shown = "bad\xEF\xBF\xBD\xEF\xBF\xBDname\xEF\xBF\xBD\xEF\xBF\xBD[2J\xEF\xBF\xBD\xEF\xBF\xBD" +
                            std::string(84, 'x') + "\xE2\x80\xA6";
  EXPECT_EQ(b.call(hostile, nlohmann::json::object(), "https://elsewhere.test").error,
            "Command " + shown + " not allowed by ACL");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(b.call(hostile, nlohmann::json(nlohmann::json::value_t::discarded)).error,
            "Invalid JSON arguments for command " + shown);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Norv] Invalid JSON arguments for command " + shown + "\n");
  // Names that are already clean, including one of multi-byte UTF-8 characters, come back
  // unchanged.
  EXPECT_EQ(shell::command_not_found_text(hostile), "Command " + shown + " not found");
  for (std::string name : {"download_file", "window.close", "\xe5\x90\x8d\xe5\xad\x97"})
    EXPECT_EQ(shell::command_refusal_text(name), "Command " + name + " not allowed by ACL");
}

TEST(PageBridge, UnreadableCallsAreLoggedAFewASecondThenCounted) {
  Bridge b;
  ::testing::internal::CaptureStderr();
  // Of 1000 unreadable calls only 5 lines are logged, and one timer a second later logs the 995
  // left over.
  for (int i = 0; i < 1000; ++i) b.call("window.theme", nlohmann::json(nlohmann::json::value_t::discarded));
  std::string logged = ::testing::internal::GetCapturedStderr();
  std::string line = "[Norv] Invalid JSON arguments for command window.theme\n";
  std::string five;
  for (int i = 0; i < 5; ++i) five += line;
  EXPECT_EQ(logged, five);
  ASSERT_EQ(b.app.timers.size(), 1u) << "one count to tell, a second later";
  EXPECT_EQ(b.app.timers[0].first, std::chrono::seconds(1));
  ::testing::internal::CaptureStderr();
  b.app.run_timers();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] 995 more calls whose arguments could not be read were not logged\n");
}

TEST(PageBridge, ThrottledLogStartsAgainEachSecond) {
  using Clock = ThrottledLog::Clock;
  ThrottledLog log(2, "more left out");
  const Clock::time_point t0 = Clock::now();
  ::testing::internal::CaptureStderr();
  std::vector<bool> first_counted;
  // With 2 lines a second, lines at 0 and 100 print, while 200, 300 and 999 are counted. 1000
  // starts a new second and prints along with 1001, and 1500 is counted. 2600 first logs the 1
  // counted, then itself, so flush has nothing left. write returns true only for the first line
  // counted in a second, here 200 and 1500.
  for (int ms : {0, 100, 200, 300, 999, 1000, 1001, 1500, 2600})
    first_counted.push_back(log.write("line " + std::to_string(ms), t0 + std::chrono::milliseconds(ms)));
  log.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] line 0\n[Norv] line 100\n[Norv] 3 more left out\n[Norv] line 1000\n[Norv] line 1001\n"
            "[Norv] 1 more left out\n[Norv] line 2600\n");
  EXPECT_EQ(first_counted, (std::vector<bool>{false, false, true, false, false, false, false, true, false}));
}
