// The shell with a probe, for the real-window tests only: after every
// finished page load it evaluates the script in $NORV_PROBE_SCRIPT (a file)
// in that page and prints "probe <label> <url> <result JSON>" on standard
// output; page console messages go to standard output too. The first
// finished load also prints "load_finished_s <seconds since process start>",
// and every load start and finish "load started|finished <label> <url>
// visible=<bool>".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bench/process_clock.h"
#include "lib/run.h"
#include "util/documents.h"
#include "shell/gtk/gtk_backend.h"

namespace {

std::string probe_script() {
  const char* path = std::getenv("NORV_PROBE_SCRIPT");
  if (!path) return {};
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

int main() {
  const std::string script = probe_script();
  auto backend = [script](norv::shell::AppSetup setup) {
    setup.console_to_stdout = true;
    auto page_load = setup.hooks.page_load;
    setup.hooks.page_load = [script, page_load](norv::shell::App& app, norv::shell::Window& window,
                                                const norv::shell::PageLoad& load) {
      // Whether the window was visible as the shell saw the load, before its own hook ran.
      std::printf("load %s %s %s visible=%s\n", load.finished ? "finished" : "started", window.label().c_str(),
                  load.url.c_str(), window.is_visible() ? "true" : "false");
      if (page_load) page_load(app, window, load);
      static bool first = true;
      if (load.finished && first) {
        first = false;
        std::printf("load_finished_s %.3f\n", norv::bench::seconds_since_process_start());
        std::fflush(stdout);
      }
      if (!load.finished || script.empty()) return;
      std::string label = window.label(), url = load.url;
      window.evaluate_script(script, [label, url](norv::Result<std::string> result) {
        std::printf("probe %s %s %s\n", label.c_str(), url.c_str(),
                    result ? result.value().c_str() : ("{\"probe_error\":" + nlohmann::json(result.error()).dump() + "}").c_str());
        std::fflush(stdout);
      });
    };
    return norv::shell::gtk::build_app(std::move(setup));
  };
  return norv::run_startup({norv::norv_json_text(), norv::app_config_text()}, backend);
}
