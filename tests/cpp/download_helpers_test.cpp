/*
 * Checks the download helpers against worked examples: cleaning suggested names, numbering taken
 * names, cutting over-long names, creating download and part files, picking the message language,
 * resolving the download folder, and quoting toast text for a script. Each filesystem test works
 * inside its own TempDir, so a name touched by one case stays taken for the later cases of the
 * same test. The folder tests build a FakeApp whose shared state holds a NorvConfig, and the toast
 * tests read back what a FakeWindow recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "downloads/download_helpers.h"
#include "fake_shell.h"
#include "state/shared_state.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace norv::downloads;
using norv::testing::TempDir;

namespace {

// Builds a FakeApp rooted at `home` whose config carries the given download setting; a FakeApp
// without this state makes resolve_download_dir report missing configuration, as the last
// ResolveDownloadDir case shows.
std::unique_ptr<norv::fakes::FakeApp> app_with_download_dir(const std::string& home, std::string download_dir) {
  auto app = std::make_unique<norv::fakes::FakeApp>(norv::shell::AppSetup{}, home);
  norv::NorvConfig config;
  config.download_dir = std::move(download_dir);
  norv::manage_shared_state(*app, norv::AppConfig{}, config);
  return app;
}

}  // namespace

// Only the last piece after "/" or "\" survives, trimmed of white space; anything that cleans to
// empty, ".", ".." or a drive-relative "C:" name falls back to "download".
TEST(CleanFileName, KeepsTheLastNamedPieceRefusesDotsAndColonsAndReplacesControls) {
  const std::pair<std::string, std::string> cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../a.txt", "a.txt"},
      {"..\\..\\a.txt", "a.txt"},
      {"dir/sub/ name .txt ", "name .txt"},
      {"a.txt/   ", "a.txt"},
      {"a.txt/\u3000/\u00a0", "a.txt"},  // wide and no-break spaces are white space too
      {"C:a.txt", "download"},
      {"..", "download"},
      {".", "download"},
      {"x/..", "download"},
      {"", "download"},
      {"   ", "download"},
      {"///", "download"},
      {"what?.txt", "what?.txt"},
      {"照片.png", "照片.png"},
      // Control characters and bidirectional controls become "_"; every other character stays.
      {"x\x01\x1b[31mctl\n\r.txt", "x__[31mctl__.txt"},
      {"evil\u202Etxt.exe", "evil_txt.exe"},
      {"a\u2066b\u2069\u200e\u200f\u061c\u0085\x7f.txt", "a_b______.txt"},
      {std::string("a\0b.txt", 7), "a_b.txt"},
      {"\u200d\u00ad\u2028.txt", "\u200d\u00ad\u2028.txt"},
  };
  // The suggested name is streamed so a failing case shows which input broke.
  for (const auto& [suggested, expected] : cases) EXPECT_EQ(clean_file_name(suggested), expected) << suggested;
}

TEST(UniqueDownloadPath, NumbersTakenNames) {
  TempDir dir;
  // Only a trailing "-digits" run is read as a number: "07" becomes 8, "+5" is taken as 5, "-"
  // alone or a number too large to count gets "-1" appended, and only the last extension is kept
  // apart, so "archive.tar.gz" numbers "archive.tar".
  const std::tuple<std::string, std::string> cases[] = {
      {"report.pdf", "report-1.pdf"},
      {"report-07.pdf", "report-8.pdf"},
      {"report-x.pdf", "report-x-1.pdf"},
      {"archive.tar.gz", "archive.tar-1.gz"},
      {"README", "README-1"},
      {".profile", ".profile-1"},
      {"plus-+5.txt", "plus-6.txt"},
      {"dash-.txt", "dash--1.txt"},
      {"big-4294967296.txt", "big-4294967296-1.txt"},
      {"trailing.", "trailing-1."},
  };
  // Each case touches a different name, so earlier cases never take a later case's expected
  // result.
  for (const auto& [taken, expected] : cases) {
    dir.touch(taken);
    EXPECT_EQ(unique_download_path(dir / taken), dir / expected) << taken;
  }
  // A free name comes back unchanged, with no number added.
  EXPECT_EQ(unique_download_path(dir / "free.txt"), dir / "free.txt");

  // A run of taken names is walked to the first free one.
  dir.touch("report-1.pdf");
  dir.touch("report-2.pdf");
  // report.pdf (first case), report-1 and report-2 are all taken here, so the walk stops at 3.
  EXPECT_EQ(unique_download_path(dir / "report.pdf"), dir / "report-3.pdf");
  // The last number comes back as given, taken or not.
  dir.touch("top-4294967295.txt");
  // No free name exists past the last number, so the given path returns even though it is taken;
  // create_download_file turns this into an error below.
  EXPECT_EQ(unique_download_path(dir / "top-4294967295.txt"), dir / "top-4294967295.txt");
  // A folder or a dangling link takes its name as a file does.
  fs::create_directory(dir / "folder");
  EXPECT_EQ(unique_download_path(dir / "folder"), dir / "folder-1");
  fs::create_symlink(dir / "nowhere", dir / "link.txt");
  // The link points nowhere, so a check that followed it would see no file; the name still counts
  // as taken.
  EXPECT_EQ(unique_download_path(dir / "link.txt"), dir / "link-1.txt");
}

TEST(UniqueDownloadPath, CutsALongStemOnACharacterBoundaryKeepingTheExtensionAndTheNumber) {
  TempDir dir;
  // Each character is three bytes, so a cut that counted bytes alone could split one.
  const auto snow = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "雪";  // three bytes each
    return text;
  };
  struct Case {
    std::string name;
    bool taken;
    std::size_t longest;
    std::string expected;
  };
  // Traces: ".png" leaves 251 of 255 bytes, and 83 characters fill 249; at 244, 240 bytes hold
  // exactly 80. For taken names "-1" costs two more bytes: 250 y shrinks to 249, and 84 characters
  // plus "-1.md" need 257 bytes, so 83 remain. "-9" taken becomes "-10", one byte longer, so 249 z
  // drops to 248.
  const Case cases[] = {
      {std::string(296, 'x') + ".bin", false, 255, std::string(251, 'x') + ".bin"},
      {snow(100) + ".png", false, 255, snow(83) + ".png"},  // 249 bytes of stem: no character cut in two
      {snow(100) + ".png", false, 244, snow(80) + ".png"},
      {std::string(250, 'y') + ".bin", true, 255, std::string(249, 'y') + "-1.bin"},
      {snow(84) + ".md", true, 255, snow(83) + "-1.md"},
      {std::string(249, 'z') + "-9.bin", true, 255, std::string(248, 'z') + "-10.bin"},
      // An extension that leaves no room for a stem is cut as part of it.
      {"a." + std::string(300, 'e'), false, 255, "a." + std::string(253, 'e')},
  };
  for (const auto& c : cases) {
    if (c.taken) dir.touch(c.name);
    // The default limit used elsewhere gives the same cuts as 255 here.
    EXPECT_EQ(unique_download_path(dir / c.name, c.longest), dir / c.expected) << c.name.size() << " bytes";
  }
  // A cut name that is taken is numbered as any other.
  dir.touch(snow(83) + ".png");
  // The cut name from the second case is now taken, so the cut stem gets "-1" instead of being
  // shortened again; the numbered name still fits in 255 bytes.
  EXPECT_EQ(unique_download_path(dir / (snow(100) + ".png")), dir / (snow(83) + "-1.png"));
}

TEST(CreateDownloadFile, EveryCallGetsItsOwnNewFile) {
  TempDir dir;
  // Each call leaves its file behind, so the next call sees the name taken and numbers past it.
  for (const char* expected : {"name.ext", "name-1.ext", "name-2.ext"}) {
    auto file = create_download_file(dir / "name.ext");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file.value().path(), dir / expected);
  }
  // A name too long for the disk is cut to fit, also when it is numbered.
  for (const std::string& expected : {std::string(255, 'x'), std::string(253, 'x') + "-1"}) {
    auto file = create_download_file(dir / std::string(300, 'x'));
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file.value().path(), dir / expected);
  }

  // Fifty at once, all for the same name: fifty different files.
  std::vector<std::string> paths(50);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    threads.emplace_back([&, i] {
      auto file = create_download_file(dir / "same.bin");
      if (file) paths[i] = file.value().path();
    });
  }
  for (auto& t : threads) t.join();
  // Fifty distinct paths show no two threads were handed the same free name at once.
  const std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), 50u);
  EXPECT_FALSE(distinct.contains(""));
}

TEST(CreateDownloadFile, RefusesWhatItCannotCreateAndLeavesNothing) {
  TempDir dir;
  dir.touch("top-4294967295.txt");
  // The name is taken and no number comes after it, so creation fails rather than reusing the
  // file.
  auto corner = create_download_file(dir / "top-4294967295.txt");
  ASSERT_FALSE(corner);
  EXPECT_EQ(corner.error(), "no free download filename");

  // A NUL byte would cut the name short in a C string: no "a" appears.
  auto with_nul = create_download_file(dir / std::string("a\0b.txt", 7));
  ASSERT_FALSE(with_nul);
  EXPECT_EQ(with_nul.error(), "file name contained an unexpected NUL byte");

  auto no_folder = create_download_file(dir / "missing/a.txt");
  ASSERT_FALSE(no_folder);
  // The operating system's error text is passed through as the message.
  EXPECT_EQ(no_folder.error(), "No such file or directory");

  // None of the failed calls left a file or folder behind.
  EXPECT_EQ(dir.names(), std::set<std::string>{"top-4294967295.txt"});
}

TEST(CreatePartFile, AVisibleFileBesideTheNameNeverWrittenThroughALink) {
  TempDir dir;
  auto part = create_part_file(dir / "a.bin");
  ASSERT_TRUE(part) << part.error();
  // The first part file is named after the download with ".part" added.
  EXPECT_EQ(part.value().path(), dir / "a.bin.part");
  // A link planted at the next name is passed over, never written through.
  dir.touch("elsewhere.txt");
  // With a.bin.part already taken, the next candidate is a.bin.1.part, here a link to another
  // file.
  fs::create_symlink(dir / "elsewhere.txt", dir / "a.bin.1.part");
  auto beside_link = create_part_file(dir / "a.bin");
  ASSERT_TRUE(beside_link) << beside_link.error();
  EXPECT_EQ(beside_link.value().path(), dir / "a.bin.2.part");
  // The link target keeps its size, showing nothing was opened through the link.
  EXPECT_EQ(fs::file_size(dir / "elsewhere.txt"), 5u);
  // Beside a name of 254 bytes the part file's name is cut to fit.
  auto beside_long = create_part_file(dir / (std::string(250, 'l') + ".bin"));
  ASSERT_TRUE(beside_long) << beside_long.error();
  // 250 l + ".bin" is 254 bytes; appending ".part" would make 259, so ".bin" is dropped and the
  // result is exactly 255.
  EXPECT_EQ(beside_long.value().path(), dir / (std::string(250, 'l') + ".part"));
}

TEST(DownloadMessage, ThePageLanguageFirstThenTheEnvironment) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> env;  // set in this order; others unset
    std::optional<std::string> language;
    bool chinese;
  };
  // An empty LANG still wins over LC_ALL, and a value that is not UTF-8 is skipped. A page
  // language overrides the environment; "en-HK" counts as Chinese by its region, while "Zh-cn"
  // does not, so the prefix check is case-sensitive.
  const Case cases[] = {
      {{}, std::nullopt, false},
      {{{"LANG", "zh_CN.UTF-8"}}, std::nullopt, true},
      {{{"LANG", ""}, {"LC_ALL", "zh_CN.UTF-8"}}, std::nullopt, false},  // an empty LANG counts as set
      {{{"LC_ALL", "zh_CN.UTF-8"}}, std::nullopt, true},
      {{{"LANGUAGE", "zh_TW"}}, std::nullopt, true},
      {{{"LANG", "\xff"}, {"LC_MESSAGES", "zh_HK"}}, std::nullopt, true},  // not UTF-8: passed over
      {{{"LANG", "zh_CN.UTF-8"}}, "en-US", false},
      {{}, "zh", true},
      {{}, "en-HK", true},
      {{}, "Zh-cn", false},
      {{}, "", false},
  };
  for (const auto& c : cases) {
    // The environment belongs to the whole process, so all four variables are cleared before each
    // case or values from earlier cases would leak into it.
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) ::unsetenv(name);
    for (auto [name, value] : c.env) ::setenv(name, value, 1);
    // Every message kind is checked for each case, so a language choice cannot hold for some
    // messages and not others.
    const auto text = [&](DownloadMessage kind) { return download_message(kind, c.language); };
    if (c.chinese) {
      EXPECT_EQ(text(DownloadMessage::Start), "开始下载中~");
      EXPECT_EQ(text(DownloadMessage::Saved), "下载成功，点击在文件夹中显示~");
      EXPECT_EQ(text(DownloadMessage::Failed), "下载失败~");
      EXPECT_EQ(text(DownloadMessage::CannotSave), "无法保存到下载目录~");
    } else {
      EXPECT_EQ(text(DownloadMessage::Start), "Start downloading~") << c.language.value_or("(env)");
      EXPECT_EQ(text(DownloadMessage::Saved), "Download successful, click to show in folder~");
      EXPECT_EQ(text(DownloadMessage::Failed), "Download failed~");
      EXPECT_EQ(text(DownloadMessage::CannotSave), "Cannot save to the download directory~");
    }
  }
}

TEST(ResolveDownloadDir, SettingsInsideAndOutsideTheHomeFolder) {
  TempDir home;
  const std::string kRelative = "Download directory after ~/ must be relative to the home directory";
  const std::string kAbsolute = "Download directory must be an absolute path or ~/path";
  // Under "~/", a path may use ".." only while it stays inside home; "~//etc", NUL bytes and
  // "~user" are refused. An empty setting means the shell's downloads folder, which the fake
  // places at home + "/Downloads".
  const std::tuple<std::string, std::string, std::string> cases[] = {
      // setting, folder (under home), error
      {"", "/Downloads", ""},
      {"~", "", ""},
      {"~/", "", ""},
      {"~/a/b", "/a/b", ""},
      {"~/a/../c", "/a/../c", ""},
      {"a/b", "", kAbsolute},
      {"~user/x", "", kAbsolute},
      {"~/../x", "", kRelative},
      {"~/a/../../x", "", kRelative},
      {"~//etc", "", kRelative},
      {std::string("~/a\0b", 5), "", kRelative},
      {std::string("/tmp/a\0b", 8), "", kAbsolute},
  };
  for (const auto& [setting, folder, error] : cases) {
    auto app = app_with_download_dir(home.path(), setting);
    auto dir = resolve_download_dir(*app);
    if (error.empty()) {
      ASSERT_TRUE(dir) << setting << ": " << dir.error();
      // Paths are normalised before comparing, since the result for "~/a/../c" may keep its "..".
      EXPECT_EQ(fs::path(dir.value()).lexically_normal(), fs::path(home.path() + folder).lexically_normal()) << setting;
      // Resolving also creates the folder when it does not exist.
      EXPECT_TRUE(fs::is_directory(dir.value())) << setting;
    } else {
      ASSERT_FALSE(dir) << setting;
      EXPECT_EQ(dir.error(), error) << setting;
    }
  }

  // An absolute setting outside the "~/" form is accepted, and its nested folders are created.
  auto absolute = app_with_download_dir(home.path(), home / "abs/olute");
  ASSERT_TRUE(resolve_download_dir(*absolute));
  EXPECT_TRUE(fs::is_directory(home / "abs/olute"));

  home.touch("file");
  auto blocked = app_with_download_dir(home.path(), home / "file/sub");
  auto failed = resolve_download_dir(*blocked);
  ASSERT_FALSE(failed);
  // rfind from position 0 checks for a prefix; the text after ": " comes from the system and is
  // left unchecked.
  EXPECT_EQ(failed.error().rfind("Cannot create download directory " + (home / "file/sub") + ": ", 0), 0u)
      << failed.error();

  // This app has no shared state attached, which resolve_download_dir reports as a configuration
  // error instead of using a default folder.
  norv::fakes::FakeApp bare(norv::shell::AppSetup{}, home.path());
  auto missing = resolve_download_dir(bare);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Missing app download configuration");
}

TEST(ShowToast, TheMessageTravelsAsOneStringLiteral) {
  const std::string hostile[] = {
      "plain",
      "quote \" and backslash \\ and \");alert(1);//",
      "new\nline\r\ttab\x01\x1f\x7f",
      "line\u2028para\u2029end",
      "</script><script>alert(1)</script>",
      "名前.txt",
  };
  for (const auto& text : hostile) {
    // Each hostile text must become one literal that ends nowhere but at its closing quote.
    const std::string literal = script_string_literal(text);
    // A JSON string is a script string literal; reading it back gives the text.
    EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), text) << literal;
    // No "</" can appear, so the literal cannot close a surrounding script tag; U+2028 and raw
    // newlines must be escaped as well.
    EXPECT_EQ(literal.find("</"), std::string::npos);
    EXPECT_EQ(literal.find("\u2028"), std::string::npos);
    EXPECT_EQ(literal.find('\n'), std::string::npos);
  }

  norv::fakes::FakeWindow window(norv::shell::WindowSpec{.label = "norv"});
  show_toast(window, "Start downloading~");
  show_toast(window, "Say \"hi\"", "reveal_download");
  // The optional second argument is quoted the same way and passed after the message.
  EXPECT_EQ(window.scripts, (std::vector<std::string>{R"(norvToast("Start downloading~");)",
                                                      R"(norvToast("Say \"hi\"", "reveal_download");)"}));

  // A failing script is reported to stderr with the "[Norv]" prefix instead of being dropped.
  window.script_error = "ReferenceError: Can't find variable: norvToast";
  ::testing::internal::CaptureStderr();
  show_toast(window, "x");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Failed to show toast: ReferenceError: Can't find variable: norvToast\n");
}
