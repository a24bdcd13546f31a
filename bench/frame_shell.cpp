// The shell's own start-up for the frame benchmark (bench/window_frame_bench.mjs),
// never shipped: the shipped asset table, with game.html swapped for the page
// in $NORV_BENCH_GAME_PAGE (the test build of the same game, whose handle lets
// a script drive the run). Page console messages go to standard output, and
// after every finished load the script in $NORV_PROBE_SCRIPT (a file) is
// evaluated in the page; the benchmark's driver reports through the console.
// $NORV_FRAME_SHELL_DRAWING picks another drawing path of the web view than
// the shell's own, to compare with it: "composited" (its layers composited
// through GL, Mesa's software renderer without a GPU) or "gpu-canvas"
// (composited, and the 2D canvas drawn through GL too); set on the web view
// as the first page starts to load.
#include <brotli/encode.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "config/documents.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/gtk_window.h"
#include "startup/run.h"

namespace {

std::string read_file(const char* path) {
  if (!path) return {};
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The table's entries live for the whole process, as the embedded ones do.
std::vector<norv::EmbeddedAsset> bench_table;
std::vector<std::uint8_t> bench_page;

// The shipped table with game.html's entry replaced by `page`, compressed the
// way the packer stores it.
std::shared_ptr<const norv::AssetProvider> swap_game_page(const std::string& page) {
  std::size_t size = BrotliEncoderMaxCompressedSize(page.size());
  bench_page.resize(size);
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, page.size(),
                             reinterpret_cast<const std::uint8_t*>(page.data()), &size, bench_page.data())) {
    std::fprintf(stderr, "frame_shell: cannot compress the game page\n");
    std::exit(2);
  }
  bench_page.resize(size);
  for (const auto& entry : norv::asset_table()) {
    bench_table.push_back(entry.key == "/game.html" ? norv::EmbeddedAsset{entry.key, bench_page} : entry);
  }
  return std::make_shared<const norv::AssetProvider>(bench_table, norv::csp_hashes());
}

// The drawing path named by `drawing` on the window's web view; false for
// a name it does not know.
bool set_drawing(norv::shell::Window& window, const std::string& drawing) {
  if (drawing != "composited" && drawing != "gpu-canvas") return false;
  auto& gtk_window = dynamic_cast<norv::shell::gtk::GtkWebWindow&>(window);
  WebKitSettings* settings = webkit_web_view_get_settings(gtk_window.web_view());
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, drawing == "gpu-canvas");
  return true;
}

}  // namespace

int main() {
  const std::string page = read_file(std::getenv("NORV_BENCH_GAME_PAGE"));
  if (page.empty()) {
    std::fprintf(stderr, "frame_shell: set NORV_BENCH_GAME_PAGE to the test build's game.html\n");
    return 2;
  }
  const std::string script = read_file(std::getenv("NORV_PROBE_SCRIPT"));
  const char* drawing_asked = std::getenv("NORV_FRAME_SHELL_DRAWING");
  const std::string drawing = drawing_asked ? drawing_asked : "";
  auto backend = [&](norv::shell::AppSetup setup) {
    setup.console_to_stdout = true;
    setup.context.assets = swap_game_page(page);
    auto page_load = setup.hooks.page_load;
    setup.hooks.page_load = [script, page_load, drawing, drawing_set = false](
                                norv::shell::App& app, norv::shell::Window& window,
                                const norv::shell::PageLoad& load) mutable {
      if (!drawing.empty() && !drawing_set) {
        drawing_set = true;
        if (!set_drawing(window, drawing)) {
          std::fprintf(stderr, "frame_shell: no drawing path %s\n", drawing.c_str());
          std::exit(2);
        }
      }
      if (page_load) page_load(app, window, load);
      if (!load.finished) return;
      std::printf("load finished %s\n", load.url.c_str());
      std::fflush(stdout);
      if (!script.empty()) window.evaluate_script(script, [](norv::Result<std::string>) {});
    };
    return norv::shell::gtk::build_app(std::move(setup));
  };
  return norv::run_startup({norv::norv_json_text(), norv::app_config_text()}, backend);
}
