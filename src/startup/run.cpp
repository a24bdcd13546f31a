/*
 * Runs start-up: raises the descriptor limit, reads both configuration documents, builds the
 * application context on its own thread and converts it into the shell's context. It then
 * registers plugins and hooks on an AppBuilder and runs the event loop. The async runtime and the
 * download set are created here and shared with the hooks. The runtime is attached to the App only
 * while the loop runs, and downloads are ended before it is detached.
 */
#include "startup/run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "assets/assets.h"
#include "commands/dispatch_command.h"
#include "shell/async_runtime.h"
#include "shell/descriptor_limit.h"
#include "shell/window_state.h"
#include "startup/app_context.h"
#include "startup/handlers.h"
#include "startup/remote_origins.h"
#include "startup/setup_app.h"
#include "startup/startup_values.h"
#include "state/window_state_flags.h"

namespace norv {
namespace {

// Writes the message as one flushed stderr line and gives back the code for run_startup to return.
int fatal(const std::string& text, int code) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  return code;
}

// What the window shell needs of the application context.
shell::ShellContext shell_context(const AppConfig& app_config, AppContext app_context) {
  shell::ShellContext context;
  context.product_name = app_config.product_name;
  context.identifier = app_config.identifier;
  context.assets = std::move(app_context.assets);
  // Read and changed only on the event-loop thread (the bridge, setup).
  auto model = std::make_shared<permissions::PermissionModel>(std::move(app_context.permissions));
  // permits and add_capability share one model; a command is permitted when check_command reports
  // nothing.
  context.permits = [model](std::string_view command, std::string_view label, std::string_view origin) {
    return !model->check_command(command, label, origin).has_value();
  };
  context.add_capability = [model](const permissions::Capability& capability) -> Status {
    // Every remote pattern is checked first, so a capability with one bad pattern adds nothing.
    for (const std::string& pattern : capability.remote_urls)
      if (auto error = remote_pattern_error(pattern)) return Status::failure(*error);
    model->add_capability(capability);
    return {};
  };
  // Each built-in icon image is copied into the context as a byte string, keeping the
  // largest-first order.
  for (auto image : app_context.default_window_icon)
    context.window_icons.emplace_back(reinterpret_cast<const char*>(image.data()), image.size());
  // The tray picture is built only when the configuration snapshot has a tray entry, and it is
  // stored under that entry's id.
  if (app_context.config.tray) {
    const RgbaImage& image = app_context.tray_icon;
    shell::Picture picture{image.width, image.height, {image.pixels.begin(), image.pixels.end()}};
    context.tray = std::make_pair(app_context.config.tray->id, std::move(picture));
  }
  return context;
}

}  // namespace

int run_startup(const StartupDocuments& documents, const shell::Backend& backend) {
  shell::raise_descriptor_limit();
  auto config = read_norv_config(documents.norv_json);
  // A document that does not read ends start-up with 101 before the context thread starts.
  if (!config) return fatal("Failed to parse norv config: " + config.error(), 101);
  auto app_config = read_app_config(documents.app_config);
  if (!app_config) return fatal("Failed to parse the window shell configuration: " + app_config.error(), 101);

  auto assets = std::make_shared<const AssetProvider>(asset_table(), csp_hashes());
  shell::ShellContext context = shell_context(app_config.value(), create_context(std::move(assets)));

  shell::AppBuilder builder(backend);
  // Checked before derive_startup_values, which reads the first window entry.
  if (config.value().windows.empty()) return fatal("norv.json must define at least one window configuration", 101);
  const StartupValues values = derive_startup_values(config.value());
  auto visibility_handled = std::make_shared<std::atomic<bool>>(false);

  builder.plugin(std::make_unique<shell::WindowStateStore>(window_state_restore_flags(values.fullscreen),
                                                           is_state_tracked_window));
  // Facilities without behaviour of their own here keep their place in the
  // order: the layer answers shell open itself, and nothing calls the rest yet.
  builder.plugin(std::make_unique<shell::Plugin>("sign-in"));
  builder.plugin(std::make_unique<shell::Plugin>("http"));
  builder.plugin(std::make_unique<shell::Plugin>("shell"));
  builder.plugin(std::make_unique<shell::Plugin>("notification"));
  builder.plugin(std::make_unique<shell::Plugin>("opener"));
  // The single-instance guard is registered only when multiple instances are off; second launches
  // then reach handle_second_instance.
  if (!values.multi_instance) {
    builder.plugin(
        std::make_unique<shell::SingleInstanceGuard>(handle_second_instance(visibility_handled, values.multi_window)));
  }

  auto runtime = std::make_shared<shell::AsyncRuntime>();
  builder.on_page_load(handle_page_load(visibility_handled, values.start_in_tray, runtime));
  // Sized by the descriptor limit as raised above.
  auto open_downloads = std::make_shared<downloads::OpenDownloads>();
  builder.on_command(dispatch_command(runtime, open_downloads));
  builder.on_setup(setup_app(app_config.value(), clone_norv_config(config.value()),
                             SetupValues{values.activation_shortcut, visibility_handled, values.tray_on,
                                         values.fullscreen, values.multi_window, values.start_in_tray}));
  builder.on_window_event(handle_window_event(visibility_handled, values.remember_last_url, values.hide_on_close));

  // The shell context is moved into the App here, and the setup hook runs later, once the loop is
  // ready.
  auto app = builder.build(std::move(context));
  if (!app) return fatal("[Norv] Fatal error while building gtk application: " + app.error(), 1);
  // Tasks report to the App while it runs, and to nothing once it is gone.
  runtime->attach(*app.value());
  const int code = app.value()->run(handle_run_event(values.remember_last_url));
  // However the program ends, downloads still running leave no partial file.
  open_downloads->end();
  // The runtime detaches only after run has returned and downloads have ended.
  runtime->detach();
  return code;
}

}  // namespace norv
