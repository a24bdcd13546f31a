/*
 * Tests the readers for NorvConfig and WindowConfig, the documents built into the program, the
 * window writer and the deep clone. Helpers build minimal valid input: minimal_norv holds the five
 * required top-level keys, kMinimalWindow the sixteen required window keys, and window_array gives
 * the array form in field order. Both records read as objects by key or arrays by position, and
 * fields with defaults are filled when absent. Error tests compare the whole message, "at line L
 * column C" included; after and at_last_byte work the column out from the text itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "config/app_config.h"
#include "config/config.h"
#include "config/documents.h"

namespace norv {
namespace {

// Every platform key is required; a user_agent without linux is refused below.
const std::string kUserAgent = R"({"macos": "m", "linux": "l", "windows": "w"})";
const std::string kTray = R"({"macos": false, "linux": true, "windows": false})";

// The five required keys with an empty window list.
std::string minimal_norv(const std::string& extra = "") {
  // extra is placed just before the closing brace, so it must begin with a comma.
  return R"({"windows": [], "user_agent": )" + kUserAgent + R"(, "system_tray": )" + kTray +
         R"(, "system_tray_path": "", "proxy_url": "")" + extra + "}";
}

// The sixteen required window keys, in field order where a window array needs them.
const char* const kWindowArrayElements[] = {
    R"("index.html")", "false", "false", "false", "false", "false", "1280",  "800",  "true",  R"("local")", "false",
    "false",           "false", R"("")", "false", "false", "true",  "false", "null", "false", "false",      "false"};

// Joins the first elements entries of kWindowArrayElements, so elements must not exceed its 22
// entries.
std::string window_array(int elements) {
  std::string text = "[";
  for (int i = 0; i < elements; ++i) {
    if (i) text += ", ";
    text += kWindowArrayElements[i];
  }
  return text + "]";
}

// The closing brace is left off so that window_with can append keys before closing the object.
const std::string kMinimalWindow =
    R"({"url": "index.html", "hide_title_bar": false, "fullscreen": false, "maximize": false,
        "width": 1280, "height": 800, "resizable": true, "url_type": "local", "always_on_top": false,
        "dark_mode": false, "disabled_web_shortcuts": false, "activation_shortcut": "",
        "hide_on_close": false, "incognito": false, "enable_wasm": false, "start_to_tray": false)";

std::string window_with(const std::string& extra) { return kMinimalWindow + extra + "}"; }

// Every optional top-level field falls back to empty text, false or an empty list.
TEST(NorvConfigReader, RequiredKeysOnlyTakeTheDefaults) {
  auto result = read_norv_config(minimal_norv());
  ASSERT_TRUE(result.ok()) << result.error();
  const NorvConfig& c = result.value();
  EXPECT_TRUE(c.windows.empty());
  EXPECT_EQ(c.user_agent.windows, "w");
  EXPECT_EQ(c.user_agent.linux, "l");
  EXPECT_TRUE(c.system_tray.linux);
  EXPECT_EQ(c.download_dir, "");
  EXPECT_FALSE(c.basic_auth || c.multi_instance || c.multi_window || c.launch_at_login);
  EXPECT_TRUE(c.content_blocking.empty());
}

// PrintTo prints only the name, so a failing case shows its name instead of its whole JSON text.
struct ErrorCase {
  const char* name;
  std::string text;
  std::string error;  // the whole text, position included
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class NorvConfigErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(NorvConfigErrors, ReportOneErrorWithItsPosition) {
  auto result = read_norv_config(GetParam().text);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), GetParam().error);
}

std::string without_proxy() {
  return R"({"windows": [], "user_agent": )" + kUserAgent + R"(, "system_tray": )" + kTray +
         R"(, "system_tray_path": ""})";
}

// The error text for a failure found once `needle` (its first occurrence) has been read.
ErrorCase after(const char* name, const std::string& text, const std::string& needle, const std::string& what) {
  // The column is the 1-based position of the needle's last character. For {"windows": {}} with
  // needle ": {", find gives 10, plus 3 makes column 13, the inner opening brace.
  const std::size_t column = text.find(needle) + needle.size();
  return {name, text, what + " at line 1 column " + std::to_string(column)};
}

// The error text for a failure found at the last byte of the text.
ErrorCase at_last_byte(const char* name, const std::string& text, const std::string& what) {
  // The column equals the text's length, the 1-based position of its last byte.
  return {name, text, what + " at line 1 column " + std::to_string(text.size())};
}

// Missing fields are reported in field order, so windows is named before proxy_url. Lines count
// from 1: in "\n  42", column 4 is the last digit. Empty input reports column 0. Too many elements
// are reported at the extra 0 after the eleven expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, NorvConfigErrors,
    testing::Values(
        at_last_byte("missing_proxy", without_proxy(), "missing field `proxy_url`"),
        after("duplicate_windows", R"({"windows": [], "windows": []})", R"([], "windows")",
              "duplicate field `windows`"),
        at_last_byte("first_missing_in_field_order",
                     R"({"user_agent": )" + kUserAgent + R"(, "system_tray": )" + kTray +
                         R"(, "system_tray_path": ""})",
                     "missing field `windows`"),
        at_last_byte("short_array", R"([[], )" + kUserAgent + ", " + kTray + R"(, ""])",
                     "invalid length 4, expected struct NorvConfig with 11 elements"),
        at_last_byte("string_for_record", R"("norv")", R"(invalid type: string "norv", expected struct NorvConfig)"),
        ErrorCase{"number_on_line_two", "\n  42",
                  "invalid type: integer 42, expected struct NorvConfig at line 2 column 4"},
        after("user_agent_without_linux", R"({"windows": [], "user_agent": {"macos": "m", "windows": "w"}})", R"("w"})",
              "missing field `linux`"),
        after("windows_not_a_list", R"({"windows": {}})", ": {", "invalid type: object, expected an array"),
        after("content_blocking_numbers", minimal_norv(R"(, "content_blocking": [1])"), "[1",
              "invalid type: integer 1, expected a string"),
        at_last_byte("trailing_text", minimal_norv() + " x", "trailing characters"),
        at_last_byte("trailing_comma", R"({"windows": [],})", "trailing comma"),
        ErrorCase{"empty", "", "end of input while parsing a value at line 1 column 0"},
        at_last_byte("unterminated", R"({"windows": [)", "end of input while parsing an array"),
        after("too_many_elements",
              R"([[], )" + kUserAgent + ", " + kTray + R"(, "", "", "", false, false, false, false, [], 0])", "[], 0",
              "too many elements, expected struct NorvConfig with 11 elements")),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Only the first five of the eleven fields need a value in array form; the other six take their
// defaults.
TEST(NorvConfigReader, ArrayOfTheFiveRequiredFields) {
  auto result = read_norv_config(R"([[], )" + kUserAgent + ", " + kTray + R"(, "tray.png", "http://proxy:1"])");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().system_tray_path, "tray.png");
  EXPECT_EQ(result.value().proxy_url, "http://proxy:1");
  EXPECT_EQ(result.value().download_dir, "");
  EXPECT_FALSE(result.value().multi_window);
}

// Unknown keys are skipped whatever they hold, even a nested key named windows.
TEST(NorvConfigReader, UnknownKeysAreSkippedWhateverTheyHold) {
  auto result = read_norv_config(minimal_norv(R"(, "inject": [], "nested": {"a": [1, {"b": null}], "windows": 3})"));
  ASSERT_TRUE(result.ok()) << result.error();
}

// 128 levels of nesting are accepted and 129 are refused, with the message's column left
// unchecked.
TEST(NorvConfigReader, NestingDeeperThan128IsRefused) {
  const auto nested = [](int depth) {
    return minimal_norv(R"(, "deep": )" + std::string(depth, '[') + std::string(depth, ']'));
  };
  EXPECT_TRUE(read_norv_config(nested(127)).ok());  // plus the record's own braces: 128 levels
  auto result = read_norv_config(nested(128));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("recursion limit exceeded at line 1 column ", 0), 0u) << result.error();
}

// An explicit null title reads the same as no title at all.
TEST(WindowConfigReader, MissingDefaultedKeysTakeTheirDefaults) {
  for (const std::string& text : {window_with(""), window_with(R"(, "title": null)")}) {
    auto result = read_window_config(text);
    ASSERT_TRUE(result.ok()) << result.error();
    const WindowConfig& w = result.value();
    EXPECT_FALSE(w.transparent_title_bar);
    EXPECT_FALSE(w.title.has_value());
    EXPECT_TRUE(w.restore_last_url);
    EXPECT_TRUE(w.site_styles);
    EXPECT_EQ(w.zoom, 100u);
    EXPECT_EQ(w.min_width, 0.0);
    EXPECT_EQ(w.min_height, 0.0);
  }
  auto titled = read_window_config(window_with(R"(, "title": "Murlo")"));
  ASSERT_TRUE(titled.ok());
  EXPECT_EQ(titled.value().title, "Murlo");
}

// WindowConfig has 32 fields. In array form, 22 elements are accepted but 21, 19, 18 and 1 are
// refused. The error column is the array text's length, its closing bracket.
TEST(WindowConfigReader, ShortArraysFailAtTheFirstFieldWithoutDefault) {
  struct Case {
    int elements;
    std::string error;
  };
  for (const Case& c : {Case{18, "invalid length 18, expected struct WindowConfig with 32 elements at line 1 column "},
                        Case{19, "invalid length 19, expected struct WindowConfig with 32 elements at line 1 column "},
                        Case{21, "invalid length 21, expected struct WindowConfig with 32 elements at line 1 column "},
                        Case{1, "invalid length 1, expected struct WindowConfig with 32 elements at line 1 column "}}) {
    auto result = read_window_config(window_array(c.elements));
    ASSERT_FALSE(result.ok()) << c.elements;
    EXPECT_EQ(result.error(), c.error + std::to_string(window_array(c.elements).size())) << c.elements;
  }
  auto accepted = read_window_config(window_array(22));
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  EXPECT_FALSE(accepted.value().title.has_value());
  // Elements 17 to 22 are all given; only the ten fields after them take their defaults.
  EXPECT_TRUE(accepted.value().restore_last_url);  // element 16 given as true
  EXPECT_TRUE(accepted.value().site_styles);
  EXPECT_EQ(accepted.value().zoom, 100u);
  EXPECT_EQ(accepted.value().internal_url_regex, "");
}

// zoom must be a whole number that fits in 32 bits. 1e2 is refused although whole and is reported
// as 100.0; 4294967296 is 2^32, one past the largest value. min_width and width take any number,
// fractions included, and title takes only a string or null.
TEST(WindowConfigReader, NumbersFollowTheirFieldTypes) {
  struct Case {
    std::string extra;
    std::string error;  // empty: accepted
  };
  const std::string zoom_expect = ", expected a whole number from 0 to 4294967295";
  for (const Case& c : {
           Case{R"(, "zoom": 150.5)", "invalid type: floating point 150.5" + zoom_expect},
           Case{R"(, "zoom": -1)", "invalid value: integer -1" + zoom_expect},
           Case{R"(, "zoom": 4294967296)", "invalid value: integer 4294967296" + zoom_expect},
           Case{R"(, "zoom": 1e2)", "invalid type: floating point 100.0" + zoom_expect},
           Case{R"(, "zoom": "100")", R"(invalid type: string "100")" + zoom_expect},
           Case{R"(, "zoom": 4294967295)", ""},
           Case{R"(, "zoom": 0)", ""},
           Case{R"(, "min_width": 1280.5)", ""},
           Case{R"(, "min_width": true)", "invalid type: boolean true, expected a number"},
           Case{R"(, "title": 5)", "invalid type: integer 5, expected a string or null"},
       }) {
    auto result = read_window_config(window_with(c.extra));
    if (c.error.empty()) {
      EXPECT_TRUE(result.ok()) << c.extra << ": " << result.error();
    } else {
      ASSERT_FALSE(result.ok()) << c.extra;
      EXPECT_EQ(result.error().substr(0, c.error.size()), c.error) << result.error();
    }
  }
  std::string half = kMinimalWindow;
  half.replace(half.find("1280"), 4, "1280.5");
  auto accepted = read_window_config(half + "}");
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  EXPECT_EQ(accepted.value().width, 1280.5);
}

// The byte sizes are pinned, so any edit to the built-in documents must update these numbers too.
TEST(EmbeddedDocuments, HaveTheirSizesAndRead) {
  EXPECT_EQ(norv_json_text().size(), 1711u);
  EXPECT_EQ(app_config_text().size(), 803u);
  EXPECT_EQ(capability_text().size(), 1277u);

  auto norv = read_norv_config(norv_json_text());
  ASSERT_TRUE(norv.ok()) << norv.error();
  ASSERT_EQ(norv.value().windows.size(), 1u);
  const WindowConfig& w = norv.value().windows[0];
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.url_type, "local");
  EXPECT_EQ(w.width, 1280.0);
  EXPECT_EQ(w.height, 800.0);
  EXPECT_TRUE(w.resizable);
  EXPECT_FALSE(norv.value().system_tray.windows);
  EXPECT_TRUE(norv.value().system_tray.linux);
  EXPECT_EQ(norv.value().system_tray_path, "png/murlo_varnek_256.ico");
  EXPECT_EQ(norv.value().user_agent.windows.rfind("Mozilla/5.0 (Windows NT 10.0; Win64; x64)", 0), 0u);

  auto app = read_app_config(app_config_text());
  ASSERT_TRUE(app.ok()) << app.error();
  EXPECT_EQ(app.value().product_name, "Murlo Varnek");
  EXPECT_EQ(app.value().identifier, "com.norv.a1b4b90");
  EXPECT_EQ(app.value().version, "1.0.0");
  EXPECT_EQ(app.value().main_binary_name, "norv-murlovarnek");
  EXPECT_EQ(app.value().build.frontend_dist, "../dist");
  EXPECT_FALSE(app.value().app.global_api);
  EXPECT_FALSE(app.value().app.security.csp.has_value());
  EXPECT_TRUE(app.value().app.security.headers.empty());
}

// nlohmann::json keeps object keys sorted, so activation_shortcut comes first and zoom last.
// Doubles are written with a fractional part, so width and min_width appear as 1280.0 and 0.0.
TEST(WindowConfigWriter, WritesTheEmbeddedEntryInKeyOrder) {
  auto norv = read_norv_config(norv_json_text());
  ASSERT_TRUE(norv.ok());
  const nlohmann::json written = write_window_config(norv.value().windows[0]);
  EXPECT_EQ(written.size(), 32u);
  const std::string text = written.dump();
  EXPECT_EQ(text.rfind(R"({"activation_shortcut":"")", 0), 0u) << text;
  EXPECT_NE(text.find(R"("title":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("width":1280.0)"), std::string::npos);
  EXPECT_NE(text.find(R"("min_width":0.0)"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 11), R"("zoom":100})");
  // Round trip: the written object reads back into the same record.
  auto again = read_window_config(text);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), norv.value().windows[0]);
}

// The clone compares equal, but changing its windows or content_blocking leaves the source
// untouched.
TEST(NorvConfigClone, CopiesEveryFieldIndependently) {
  auto norv = read_norv_config(norv_json_text());
  ASSERT_TRUE(norv.ok());
  NorvConfig copy = clone_norv_config(norv.value());
  EXPECT_EQ(copy, norv.value());
  copy.windows[0].url = "changed";
  copy.content_blocking.push_back("x");
  EXPECT_EQ(norv.value().windows[0].url, "index.html");
  EXPECT_TRUE(norv.value().content_blocking.empty());
}

}  // namespace
}  // namespace norv
