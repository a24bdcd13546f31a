/*
 * Tests the permission model built into the program. This covers the one embedded capability and
 * the commands it grants, and the check that admits a command for a window label and page origin
 * or refuses it with a fixed text. It also covers remote and deny capabilities added to the model,
 * how permission identifiers resolve through the manifests, and the glob matching used for labels
 * and origins. kGrantedCommands is the expected set; it is compared both with the model's grants
 * and with a check per command, label and origin.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/local_origin.h"
#include "commands/command_table.h"
#include "config/documents.h"
#include "permissions/capability_document.h"
#include "permissions/permissions.h"
#include "startup/app_context.h"

namespace norv::permissions {
namespace {

// The 50 commands the embedded capability grants, as pages name them.
// clang-format off
const std::vector<std::string> kGrantedCommands = {
    "clear_dock_badge", "close_notification", "download_file", "increment_dock_badge", "quit_app",
    "reveal_download", "send_notification", "set_dock_badge", "set_dock_badge_label", "set_title_bar_color",
    "set_zoom", "update_theme_mode", "webview_navigate",
    "notification.batch", "notification.cancel", "notification.check_permissions", "notification.create_channel",
    "notification.delete_channel", "notification.get_active", "notification.get_pending",
    "notification.is_permission_granted", "notification.list_channels", "notification.notify",
    "notification.permission_state", "notification.register_action_types", "notification.register_listener",
    "notification.remove_active", "notification.remove_listener", "notification.request_permission",
    "notification.show",
    "path.basename", "path.dirname", "path.extname", "path.is_absolute", "path.join", "path.normalize",
    "path.resolve", "path.resolve_directory",
    "shell.open",
    "webview.internal_toggle_devtools", "webview.print",
    "window.close", "window.is_fullscreen", "window.maximize", "window.minimize", "window.set_fullscreen",
    "window.set_resizable", "window.start_dragging", "window.theme", "window.toggle_maximize"};
// clang-format on

TEST(BuiltInCapability, GrantsExactlyTheFiftyCommands) {
  const PermissionModel model = built_in_permissions();
  ASSERT_EQ(model.capabilities().size(), 1u);
  const Capability& capability = model.capabilities()[0];
  EXPECT_EQ(capability.identifier, "norv-capability");
  EXPECT_TRUE(capability.local);
  std::set<std::string> distinct;
  for (const Grant& g : capability.grants) {
    EXPECT_FALSE(g.deny);
    // A grant with an empty module is named as its command stands; otherwise the page name is the
    // module, a dot, then the command, so module window with command close gives window.close.
    distinct.insert(g.module.empty() ? std::string(g.command) : std::string(g.module) + "." + std::string(g.command));
  }
  // Names are gathered in a set, so a command granted twice counts once here.
  EXPECT_EQ(distinct, std::set<std::string>(kGrantedCommands.begin(), kGrantedCommands.end()));
  // Five notification commands are named one by one and again through the default set.
  EXPECT_EQ(capability.grants.size(), 55u);
}

TEST(BuiltInCapability, MatchesTheEmbeddedDocumentResolvedAtRunTime) {
  // The embedded document's text is parsed against the manifests at run time, and must equal the
  // built-in capability in identifier, webviews, local and grants.
  auto read = read_capability(commands::kManifests, capability_text());
  ASSERT_TRUE(read.ok()) << read.error();
  const PermissionModel model = built_in_permissions();
  const Capability& built = model.capabilities()[0];
  EXPECT_EQ(read.value().identifier, built.identifier);
  EXPECT_EQ(read.value().webviews, built.webviews);
  EXPECT_EQ(read.value().local, built.local);
  EXPECT_EQ(read.value().grants, built.grants);
}

TEST(PermissionCheck, AdmitsEveryGrantedCommandForNorvWindowsAtTheLocalOrigin) {
  const PermissionModel model = built_in_permissions();
  // Only "norv" itself and labels starting "norv-" pass, as the refusals of "norvx" and "norv_1"
  // below bear out.
  for (const char* label : {"norv", "norv-3", "norv-popup-7"}) {
    for (const std::string& command : kGrantedCommands) {
      EXPECT_EQ(model.check_command(command, label, norv::kAssetOrigin), std::nullopt) << command << " in " << label;
    }
  }
}

TEST(PermissionCheck, RefusesWithTheExactText) {
  const PermissionModel model = built_in_permissions();
  struct Case {
    std::string command, label, origin;
  };
  // Each case is refused: unknown names, a module command missing its module or its name, a colon
  // in place of the dot, a notification command not granted, and one granted command in a window
  // labelled "other".
  for (const Case& c : {Case{"window.destroy", "norv", std::string(norv::kAssetOrigin)},
                        Case{"http.fetch", "norv", std::string(norv::kAssetOrigin)},
                        Case{"opener.open_url", "norv", std::string(norv::kAssetOrigin)},
                        Case{"shell.execute", "norv-popup-1", std::string(norv::kAssetOrigin)},
                        Case{"close", "norv", std::string(norv::kAssetOrigin)},  // a module command without its module
                        Case{".close", "norv", std::string(norv::kAssetOrigin)},
                        Case{"window.", "norv", std::string(norv::kAssetOrigin)},
                        Case{"window:close", "norv", std::string(norv::kAssetOrigin)},
                        Case{"notification.close", "norv", std::string(norv::kAssetOrigin)},
                        Case{"no_such_command", "norv", std::string(norv::kAssetOrigin)},
                        Case{"download_file", "other", std::string(norv::kAssetOrigin)}}) {
    EXPECT_EQ(model.check_command(c.command, c.label, c.origin), "Command " + c.command + " not allowed by ACL")
        << c.command << " " << c.label;
  }
  // Only the local origin is admitted, so an origin differing by scheme, port, case or a longer
  // host is refused, as are "null" and an empty one.
  for (const char* origin : {"https://example.com", "http://localhost", "norv://localhost.example", "null", "",
                             "norv://localhost:8080", "NORV://LOCALHOST"}) {
    for (const std::string& command : kGrantedCommands) {
      EXPECT_EQ(model.check_command(command, "norv", origin), "Command " + command + " not allowed by ACL")
          << command << " from " << origin;
    }
  }
  for (const char* label : {"other", "norvx", "Norv", "", "xnorv-1", "norv_1"}) {
    for (const std::string& command : kGrantedCommands) {
      EXPECT_NE(model.check_command(command, label, norv::kAssetOrigin), std::nullopt) << command << " in " << label;
    }
  }
}

TEST(PermissionCheck, RemoteCapabilityCoversOnlyItsOrigins) {
  PermissionModel model = built_in_permissions();
  auto remote = read_capability(commands::kManifests, capability_text());
  ASSERT_TRUE(remote.ok());
  remote.value().identifier = "norv-configured-origins";
  remote.value().local = false;
  remote.value().remote_urls = {"https://example.com/*", "http://[\\:\\:1]\\:8080/*"};
  model.add_capability(std::move(remote.value()));
  EXPECT_EQ(model.check_command("download_file", "norv", "https://example.com"), std::nullopt);
  EXPECT_EQ(model.check_command("download_file", "norv", "http://[::1]:8080"), std::nullopt);
  EXPECT_NE(model.check_command("download_file", "norv", "https://example.com:8443"), std::nullopt);
  EXPECT_NE(model.check_command("download_file", "norv", "https://evil.example.com"), std::nullopt);
  // The remote capability keeps the label rule, so a window labelled "other" is refused even at a
  // matching origin.
  EXPECT_NE(model.check_command("download_file", "other", "https://example.com"), std::nullopt);
  EXPECT_NE(model.check_command("window.destroy", "norv", "https://example.com"), std::nullopt);
}

TEST(PermissionCheck, ADenialWins) {
  PermissionModel model = built_in_permissions();
  auto denial =
      resolve_permissions(commands::kManifests, std::vector<std::string>{"deny-quit-app", "core:window:deny-close"});
  ASSERT_TRUE(denial.ok());
  // The deny capability holds two denials for labels matching "norv-*". "norv" keeps quit_app,
  // while "norv-1" loses it even though the built-in capability still grants it there.
  model.add_capability(Capability{"deny", {"norv-*"}, true, {}, denial.value()});
  EXPECT_EQ(model.check_command("quit_app", "norv", norv::kAssetOrigin), std::nullopt);
  EXPECT_EQ(model.check_command("quit_app", "norv-1", norv::kAssetOrigin), "Command quit_app not allowed by ACL");
  EXPECT_NE(model.check_command("window.close", "norv-1", norv::kAssetOrigin), std::nullopt);
}

TEST(PermissionManifests, ResolveSetsAndRefuseUnknownIdentifiers) {
  // A default set expands to its commands: path's gives 8, matching the eight path commands
  // granted above.
  auto path = resolve_permissions(commands::kManifests, std::vector<std::string>{"core:path:default"});
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value().size(), 8u);
  auto opener = resolve_permissions(commands::kManifests, std::vector<std::string>{"opener:default"});
  ASSERT_TRUE(opener.ok());  // the URL scope permission resolves to no command of its own
  EXPECT_EQ(opener.value().size(), 2u);
  // One unknown identifier fails the whole resolution, with that identifier in the error.
  auto unknown = resolve_permissions(commands::kManifests, std::vector<std::string>{"core:window:allow-teleport"});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "Permission core:window:allow-teleport not found");
  // It has no default set.
  EXPECT_FALSE(resolve_permissions(commands::kManifests, std::vector<std::string>{"sign-in:default"}).ok());
  // The program's identifiers are written with hyphens, so the underscore form is not found.
  EXPECT_FALSE(resolve_permissions(commands::kManifests, std::vector<std::string>{"allow-download_file"}).ok());
  // The program's own manifest: 26 permissions, allow and deny per page command.
  EXPECT_EQ(permission_count(commands::kManifests.program), 26u);
  // Each page command's name, with underscores turned to hyphens, gives an allow and a deny
  // identifier; a command named download_file would give allow-download-file and
  // deny-download-file. These resolve, in order, to a grant and a denial with an empty module.
  for (std::string_view command : commands::kPageCommands) {
    std::string hyphenated(command);
    for (char& ch : hyphenated) ch = ch == '_' ? '-' : ch;
    auto allow = resolve_permissions(commands::kManifests,
                                     std::vector<std::string>{"allow-" + hyphenated, "deny-" + hyphenated});
    ASSERT_TRUE(allow.ok()) << command;
    EXPECT_EQ(allow.value(), (std::vector<Grant>{{"", command, false}, {"", command, true}}));
  }
}

TEST(PatternMatch, GlobsAndEscapes) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // In a pattern, * matches any run of characters including none, and a backslash makes the next
  // character literal. So "norv-*" needs the hyphen, "a*b*c" must end in c, and \\* matches only a
  // real star.
  for (const Case& c : {Case{"norv-*", "norv-popup-7", true}, Case{"norv-*", "norv", false},
                        Case{"norv", "norv-1", false}, Case{"*", "", true}, Case{"a*b*c", "aXbYbZc", true},
                        Case{"a*b*c", "aXbYbZ", false}, Case{"http://[\\:\\:1]/*", "http://[::1]/", true},
                        Case{"http://h\\*/*", "http://hx/", false}, Case{"http://h\\*/*", "http://h*/p", true}}) {
    EXPECT_EQ(pattern_matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
  }
}

}  // namespace
}  // namespace norv::permissions
