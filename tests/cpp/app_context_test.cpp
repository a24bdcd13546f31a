#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <stdexcept>

#include "assets/local_origin.h"
#include "config/app_config.h"
#include "config/documents.h"
#include "startup/app_context.h"

namespace norv {
namespace {

TEST(AppContext, CarriesTheBuiltInIdentityTrayAndPermissions) {
  const AppContext context = create_context(nullptr);
  auto app = read_app_config(app_config_text());
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(context.config.product_name, app.value().product_name);
  EXPECT_EQ(context.config.identifier, app.value().identifier);
  EXPECT_EQ(context.config.version, app.value().version);
  EXPECT_EQ(context.config.main_binary_name, "norv-murlovarnek");
  EXPECT_EQ(context.config.frontend_dist, "../dist");
  EXPECT_EQ(context.config.bundle_icons, std::vector<std::string>{"png/murlo_varnek_256.ico"});
  EXPECT_FALSE(context.config.csp.has_value());
  ASSERT_TRUE(context.config.tray.has_value());
  EXPECT_EQ(context.config.tray->id, "norv-tray");
  EXPECT_EQ(context.config.tray->icon_path, "png/quarle_512.png");
  EXPECT_FALSE(context.config.tray->title || context.config.tray->tooltip || context.config.tray->icon_as_template);
  EXPECT_TRUE(context.config.tray->menu_on_left_click);

  EXPECT_EQ(context.package.name, "Murlo Varnek");
  EXPECT_EQ(context.package.package_name, "norv");
  EXPECT_EQ(context.package.version, (SemanticVersion{1, 0, 0, "", ""}));
  EXPECT_FALSE(context.app_icon.has_value());
  EXPECT_FALSE(context.global_api);

  EXPECT_EQ(context.tray_icon.width, 512u);
  EXPECT_EQ(context.tray_icon.height, 512u);
  EXPECT_EQ(context.tray_icon.pixels.size(), 1048576u);
  // The program's own icon, largest first; its 256-pixel image is the one of the icon file in the table.
  ASSERT_EQ(context.default_window_icon.size(), 7u);
  const auto ico = AssetProvider(asset_table(), csp_hashes()).get("/murlo_icon_8bit.ico");
  ASSERT_TRUE(ico);
  const auto largest = context.default_window_icon[0];
  ASSERT_EQ(ico->size(), 6u + 16u + largest.size());  // header, one directory entry, the PNG
  EXPECT_TRUE(std::equal(largest.begin(), largest.end(), ico->begin() + 22));

  EXPECT_EQ(context.permissions.check_command("download_file", "norv-popup-2", norv::kAssetOrigin), std::nullopt);
  EXPECT_EQ(context.permissions.check_command("window.destroy", "norv", norv::kAssetOrigin),
            "Command window.destroy not allowed by ACL");
}

TEST(ContextThread, RunsWithAnEightMebibyteStackUnderItsName) {
  std::size_t stack_size = 0;
  char name[16] = {};
  create_context_using([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack_size);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
    return AppContext{};
  });
  EXPECT_GE(stack_size, kContextThreadStackBytes);
  EXPECT_STREQ(name, kContextThreadName);
}

TEST(ContextThreadDeathTest, AFailureOnTheThreadEndsTheProcessWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(create_context_using([]() -> AppContext { throw std::runtime_error("bad version"); }),
              testing::ExitedWithCode(101), "generated application context failed during its creation: bad version");
}

TEST(SemanticVersion, ParsesAndRefuses) {
  auto full = parse_semantic_version("10.20.3-beta.1+build.5");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.value(), (SemanticVersion{10, 20, 3, "beta.1", "build.5"}));
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "1.0.0-", "1.0.0+", "-1.0.0", "1..0"}) {
    EXPECT_FALSE(parse_semantic_version(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace norv
