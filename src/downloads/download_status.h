#pragma once
// What a download tells: the toasts of its status in the calling window, the
// path it saved for the reveal command, and the text of an HTTP status.
#include <memory>
#include <optional>
#include <string>

#include "downloads/download_helpers.h"
#include "shell/async_runtime.h"
#include "state/shared_state.h"

namespace norv::downloads {

// Shows the status toast of `kind` in the window labelled `label`, in
// `language`, from any thread.
void show_status(shell::AsyncRuntime& runtime, const std::string& label, DownloadMessage kind,
                 const std::optional<std::string>& language);

// Records the path for the reveal command, then shows the toast that offers it.
void notify_download_finished(shell::AsyncRuntime& runtime, const std::string& label,
                              const std::optional<std::string>& language,
                              const std::shared_ptr<LastDownloadState>& last_download, const std::string& path);

// "404 Not Found"; "599 <unknown status code>" for a code without a reason.
std::string status_text(long code);

}  // namespace norv::downloads
