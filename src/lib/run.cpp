/*
 * Starts the GTK shell with one main window that loads index.html from the bundled assets, injects
 * two page scripts and shows itself after its first finished load. Requests are permitted only
 * from the asset origin in windows labelled "norv" or starting with "norv-".
 */
#include "lib/run.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "context/assets.h"
#include "inject/scripts.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/local_origin.h"

namespace norv {

int run_startup(shell::Backend backend) {
  shell::AppBuilder builder(std::move(backend));
  auto shown = std::make_shared<std::atomic<bool>>(false);
  builder.on_page_load([shown](shell::App&, shell::Window& window, const shell::PageLoad& load) {
    // The shared flag lets only the first finished, non-about: load show the window.
    if (load.finished && !load.url.starts_with("about:") && !shown->exchange(true)) window.show();
  });
  builder.on_setup([](shell::App& app) -> Status {
    shell::WindowSpec spec;
    spec.label = "norv";
    spec.address = shell::WebAddress::local("index.html");
    spec.title = "Murlo Varnek";
    spec.inner_size = {1280, 800};
    auto roaming = app.roaming_data_dir();
    // Without a roaming data directory, data_dir keeps its default.
    if (roaming) spec.data_dir = roaming.value() + "/Murlo Varnek";
    spec.page_scripts.push_back({"native_handle.js", std::string(inject::script("native_handle.js")), false});
    spec.page_scripts.push_back({"local_alias.js", std::string(inject::script("local_alias.js")), false});
    auto window = app.build_window(spec);
    if (!window) return Status::failure(window.error());
    return {};
  });
  shell::ShellContext context;
  context.product_name = "Murlo Varnek";
  context.identifier = "com.norv.a1b4b90";
  context.assets = std::make_shared<AssetProvider>(asset_table(), csp_hashes());
  context.permits = [](std::string_view, std::string_view label, std::string_view origin) {
    return origin == shell::kAssetOrigin && (label == "norv" || label.starts_with("norv-"));
  };
  auto app = builder.build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "[Norv] Fatal error while building gtk application: %s\n", app.error().c_str());
    return 1;
  }
  return app.value()->run(nullptr);
}

// The exit code is run_startup's result, which is 1 when building the application fails; std::exit
// does not unwind this frame.
[[noreturn]] void run() { std::exit(run_startup(shell::gtk::build_app)); }

}  // namespace norv
