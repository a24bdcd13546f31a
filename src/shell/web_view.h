#pragma once
// The web view inside a window: what it is opened on, the scripts it runs at
// the start of every document, and what reaches past the window into it.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace norv::shell {

// A script that runs at the start of every document, before the page's own:
// in the top-level document and in every subframe, in the order given.
struct PageScript {
  enum class Frames { All, TopLevel };
  std::string name;
  std::string source;
  // The frames the script is written to act in. It runs in every frame all
  // the same; a script meant for the top-level document checks where it runs.
  Frames acts_in = Frames::All;
};

// What a web view is opened on: a full address loaded unchanged, or an
// address text resolved against the local asset origin.
struct WebAddress {
  enum class Kind { Url, Local };
  Kind kind = Kind::Local;
  std::string text;

  static WebAddress url(std::string text) { return {Kind::Url, std::move(text)}; }
  static WebAddress local(std::string text) { return {Kind::Local, std::move(text)}; }
};

// A load of the web view's top-level document started or finished.
struct PageLoad {
  std::string url;
  bool finished = false;  // false: the load started
};

// A cookie as the web view would send it.
struct Cookie {
  std::string name;
  std::string value;
};

// Why a web view's own download failed once it had begun: the engine's
// error text, and whether writing the file failed (else the transfer did).
struct DownloadFailure {
  std::string error;
  bool disk = false;
};

// A download the web view starts itself (a link with a download attribute,
// a blob: or data: address, an attachment), before anything is written.
class DownloadRequest {
 public:
  virtual ~DownloadRequest() = default;
  // The file name the web view would use; may be empty.
  virtual std::string suggested_name() const = 0;
  // While it downloads, the web view writes beside the destination under its
  // name with this many bytes more.
  virtual std::size_t working_name_extra() const = 0;
  // The web view downloads the file to `path`, replacing what is there.
  virtual Status set_destination(const std::string& path) = 0;
  // Called on the event-loop thread should the download fail after its
  // destination was set (not when it is cancelled).
  virtual void on_failed(std::function<void(const DownloadFailure&)> handler) = 0;
  virtual void cancel() = 0;
};
using DownloadHandler = std::function<void(DownloadRequest&)>;

// Why a web view's page process went away: it ended unexpectedly (a crash,
// a kill, its memory limit), or anything else (ended on purpose).
enum class ProcessFailure { RendererExited, Other };

// What reaches past the window into its web view. Handlers registered here
// stay for the life of the web view and run on the event-loop thread.
class WebViewAccess {
 public:
  virtual ~WebViewAccess() = default;
  virtual Status set_password_autosave(bool on) = 0;
  virtual Status on_download(DownloadHandler handler) = 0;
  virtual Status on_process_failed(std::function<void(ProcessFailure)> handler) = 0;
  // The page asked to close its own window (a popup's window.close()).
  virtual Status on_close_requested(std::function<void()> handler) = 0;
  virtual void navigate(const std::string& url) = 0;
};

}  // namespace norv::shell
