#include "shell/gtk/schemes.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "assets/local_origin.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/owned.h"
#include "shell/gtk/paced_stream.h"
#include "shell/page_bridge.h"

namespace norv::shell::gtk {
namespace {

// Entries above this size (the music) are read one response at a time per web view.
constexpr std::size_t kLargeEntry = 1 << 20;

void finish(WebKitURISchemeRequest* request, guint status, std::string_view content_type, GBytes* body,
            const char* allow_origin, std::optional<guint64> paced_order = std::nullopt) {
  g_autoptr(GInputStream) stream =
      paced_order ? paced_stream_new(body, *paced_order) : g_memory_input_stream_new_from_bytes(body);
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(body));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The engine keeps the content type to itself; the header shows it to the page's fetch() too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // A page reading the body as a stream learns its length up front.
  soup_message_headers_set_content_length(headers, static_cast<goffset>(g_bytes_get_size(body)));
  if (allow_origin) {
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin);
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Content-Type");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_text(WebKitURISchemeRequest* request, guint status, const std::string& text,
                 const char* allow_origin = nullptr) {
  g_autoptr(GBytes) body = g_bytes_new(text.data(), text.size());
  finish(request, status, "text/plain; charset=utf-8", body, allow_origin);
}

// ---- the local asset origin ----

// The entry's size as stored (compressed); 0 when the key is absent.
std::size_t stored_size(GtkApp& app, const std::string& key) {
  const auto& assets = app.context().assets;
  if (!assets) return 0;
  const auto table = assets->iterate();
  const auto entry = std::lower_bound(table.begin(), table.end(), key,
                                      [](const EmbeddedAsset& e, const std::string& k) { return e.key < k; });
  return entry != table.end() && entry->key == key ? entry->data.size() : 0;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer app_ptr) {
  auto& app = *static_cast<GtkApp*>(app_ptr);
  g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
  const std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  const std::string key = uri ? asset_key_for_path(g_uri_get_path(uri)) : std::string();
  if (host != kAssetHost || key.empty()) {
    finish_text(request, 404, "Not found");
    return;
  }
  // A web view gets entries for its own document, and for whatever a page of
  // the local asset origin asks; a page of another origin gets nothing.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  const bool own_document = page && g_strcmp0(page, webkit_uri_scheme_request_get_uri(request)) == 0;
  if (!own_document && !(page && is_local_asset_url(page))) {
    finish_text(request, 404, "Not found");
    return;
  }
  // WebKit passes a response on to the page in small pieces and queues what
  // the page has not taken yet, so a page asking for the music many times at
  // once would fill the shell's memory and hold up every answer behind it.
  // A web view reads one response of a large entry at a time.
  const LargeRead read{view, key};
  GtkApp* owner = &app;
  const bool large = stored_size(app, key) > kLargeEntry;
  if (large && !owner->large_reads().insert(read).second) {
    finish_text(request, 429, "Already being served: " + key);
    return;
  }
  // Decoded off the event-loop thread, once, and shared by every response
  // that serves the entry: the response reads the shared bytes, no copy.
  // The music goes to the page at a steady rate, in the order it was asked for.
  const auto paced_order = large ? std::optional(paced_body_order()) : std::nullopt;
  app.shared_assets().get(
      key, [owner, read, large, paced_order, held_request = share_ref(request), key](SharedAssets::Bytes bytes) {
        WebKitURISchemeRequest* request = held_request.get();
        if (!bytes) {
          finish_text(request, 404, "Not found: " + key);
        } else {
          struct Held {
            SharedAssets::Bytes bytes;
            GtkApp* owner;
            LargeRead read;
            bool large;
          };
          g_autoptr(GBytes) body = g_bytes_new_with_free_func(
              bytes->data(), bytes->size(),
              [](gpointer p) {
                // WebKit has read the body to its end, or dropped it.
                auto* held = static_cast<Held*>(p);
                if (held->large) {
                  g_idle_add(
                      [](gpointer p) {
                        std::unique_ptr<Held> held(static_cast<Held*>(p));
                        held->owner->large_reads().erase(held->read);
                        return G_SOURCE_REMOVE;
                      },
                      held);
                } else {
                  delete held;
                }
              },
              new Held{bytes, owner, read, large});
          finish(request, 200, content_type_for(key), body, nullptr, paced_order);
        }
      });
}

// ---- the page bridge ----

// A granted call whose arguments are decoded and parsed off the event-loop thread.
struct BridgeJob {
  std::string command, origin, allow_origin;
  std::optional<std::string> encoded_args;  // the address's query as the page sent it; none when too large
  bool args_too_large = false;
  nlohmann::json args;
  std::string args_text;  // as the page sent it, decoded
};

// Decodes the arguments, then parses them; arguments that do not decode or
// are no JSON are "discarded" (and too large ones never read), and the
// bridge refuses the call with its text.
void read_bridge_args(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<BridgeJob*>(data);
  // A NUL escape ("%00") cannot stand in JSON text: it does not decode.
  g_autofree char* decoded = job->encoded_args ? g_uri_unescape_string(job->encoded_args->c_str(), nullptr) : nullptr;
  job->encoded_args.reset();
  if (decoded) {
    job->args_text = decoded;
    job->args = nlohmann::json::parse(job->args_text.empty() ? "{}" : job->args_text, nullptr, false);
  } else {
    job->args = nlohmann::json(nlohmann::json::value_t::discarded);
  }
  g_task_return_boolean(task, TRUE);
}

void finish_reply(WebKitURISchemeRequest* request, const CommandResult& result, const std::string& allow_origin) {
  if (result.ok) {
    std::string text = result.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    g_autoptr(GBytes) body = g_bytes_new(text.data(), text.size());
    finish(request, 200, "application/json", body, allow_origin.c_str());
  } else {
    finish_text(request, 400, result.error, allow_origin.c_str());
  }
}

void bridge_args_read(GObject*, GAsyncResult* result, gpointer app_ptr) {
  auto& app = *static_cast<GtkApp*>(app_ptr);
  GTask* task = G_TASK(result);
  auto* job = static_cast<BridgeJob*>(g_task_get_task_data(task));
  auto* request = static_cast<WebKitURISchemeRequest*>(g_object_get_data(G_OBJECT(task), "request"));
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  GtkWebWindow* window = view ? GtkWebWindow::from_web_view(view) : nullptr;
  if (!window) {
    finish_text(request, 405, "The page bridge takes POST requests from its own windows", job->allow_origin.c_str());
    return;
  }
  BridgeCall call{job->command,    std::move(job->args),      job->origin,
                  window->label(), std::move(job->args_text), job->args_too_large};
  auto answered = std::make_shared<bool>(false);
  Reply reply = [&app, request = static_cast<WebKitURISchemeRequest*>(g_object_ref(request)), answered,
                 allow_origin = job->allow_origin](CommandResult result) {
    // A command may answer from another thread; the request is finished on
    // the event-loop thread, once, and its reference given back there: a
    // WebKit object is never released on another thread.
    app.dispatch([request, answered, allow_origin, result = std::move(result)] {
      if (*answered) return;
      *answered = true;
      finish_reply(request, result, allow_origin);
      g_object_unref(request);
    });
  };
  answer_bridge_call(app, *window, call, app.hooks().command, std::move(reply));
}

// The query of a bridge address: the call's arguments, percent-encoded.
std::string_view encoded_args(const char* uri) {
  const char* query = uri ? std::strchr(uri, '?') : nullptr;
  if (!query) return {};
  std::string_view args(query + 1);
  return args.substr(0, args.find('#'));
}

std::string percent_decoded(const char* text) {
  g_autofree char* decoded = g_uri_unescape_string(text, nullptr);
  return decoded ? decoded : "";
}

void serve_bridge(WebKitURISchemeRequest* request, gpointer app_ptr) {
  auto& app = *static_cast<GtkApp*>(app_ptr);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin_header = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  const std::string origin = origin_header ? origin_header : "";
  const char* allow = origin_header ? origin_header : "null";

  if (method && g_strcmp0(method, "OPTIONS") == 0) {
    finish_text(request, 204, "", allow);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string command = percent_decoded(path && path[0] == '/' ? path + 1 : "");
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  GtkWebWindow* window = view ? GtkWebWindow::from_web_view(view) : nullptr;
  if (g_strcmp0(method, "POST") != 0 || !window) {
    finish_text(request, 405, "The page bridge takes POST requests from its own windows", allow);
    return;
  }
  // The permission check needs only what the engine says of the caller, so a
  // refused call is answered before its arguments are decoded: a foreign
  // page cannot make the shell read or parse anything.
  const auto& permits = app.context().permits;
  if (!permits || !permits(command, window->label(), origin)) {
    finish_text(request, 400, command_refusal_text(command), allow);
    return;
  }
  // The arguments come in the address, never in a body: WebKit's reader of a
  // request's body ends the program when the body holds a Blob (a page's
  // fetch of a Blob or of a form with a file), and there is no telling that
  // before reading it. Whatever body a call carries is never read.
  const std::string_view args = encoded_args(webkit_uri_scheme_request_get_uri(request));
  const bool too_large = args.size() > kMaxBridgeArgs;
  auto* job =
      new BridgeJob{std::move(command), origin, allow, too_large ? std::nullopt : std::optional<std::string>(args),
                    too_large,          {},     {}};
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, bridge_args_read, &app);
  g_object_set_data_full(G_OBJECT(task), "request", g_object_ref(request), g_object_unref);
  g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<BridgeJob*>(p); });
  g_task_run_in_thread(task, read_bridge_args);
}

}  // namespace

void register_schemes(WebKitWebContext* context, GtkApp& app) {
  const std::string asset_scheme(kAssetScheme);
  const std::string bridge_scheme(kBridgeScheme);
  webkit_web_context_register_uri_scheme(context, asset_scheme.c_str(), serve_asset, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, bridge_scheme.c_str(), serve_bridge, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const auto& scheme : {asset_scheme, bridge_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
}

}  // namespace norv::shell::gtk
