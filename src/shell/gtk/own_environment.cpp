#include "shell/gtk/own_environment.h"

#include <vector>

namespace norv::shell::gtk {

namespace {

std::vector<std::string>& set_by_program() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void set_own_default(const char* name, const std::string& value) {
  if (g_getenv(name)) return;
  g_setenv(name, value.c_str(), TRUE);
  set_by_program().emplace_back(name);
}

GAppLaunchContext* launch_context_for_others() {
  GAppLaunchContext* context = g_app_launch_context_new();
  for (const auto& name : set_by_program()) g_app_launch_context_unsetenv(context, name.c_str());
  return context;
}

}  // namespace norv::shell::gtk
