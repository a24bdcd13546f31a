#pragma once
// The desktop's services on the session bus: freedesktop notifications and
// the file manager's ShowItems. Every call is asynchronous; `done` runs on
// the event-loop thread.
#include <functional>
#include <string>

#include "shell/notifications.h"

namespace norv::shell::gtk {

void show_notification(const std::string& app_name, const Notification& notification, std::function<void(Status)> done);

// ShowItems of org.freedesktop.FileManager1; when that fails, the folder
// opened with its default handler.
void show_file_in_file_manager(const std::string& path, std::function<void(Status)> done);

}  // namespace norv::shell::gtk
