#include "shell/gtk/schemes.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <vector>

#include "context/assets.h"
#include "shell/gtk/gtk_app.h"
#include "shell/local_origin.h"
#include "shell/page_bridge.h"

namespace norv::shell::gtk {
namespace {

// Bodies of bridge calls are small JSON texts; anything larger is refused.
constexpr gsize kMaxBridgeBody = 16 * 1024 * 1024;

void finish(WebKitURISchemeRequest* request, guint status, std::string_view content_type, GBytes* body,
            const char* allow_origin) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(body));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The engine keeps the content type to itself; the header shows it to the page's fetch() too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  if (allow_origin) {
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin);
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Content-Type");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_text(WebKitURISchemeRequest* request, guint status, const std::string& text,
                 const char* allow_origin = nullptr) {
  GBytes* body = g_bytes_new(text.data(), text.size());
  finish(request, status, "text/plain; charset=utf-8", body, allow_origin);
  g_bytes_unref(body);
}

// ---- the local asset origin ----

struct AssetJob {
  std::shared_ptr<const AssetProvider> assets;
  std::string key;
  std::optional<std::vector<std::uint8_t>> bytes;
};

void decode_asset(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<AssetJob*>(data);
  job->bytes = job->assets->get(job->key);
  g_task_return_boolean(task, TRUE);
}

void asset_decoded(GObject*, GAsyncResult* result, gpointer user_data) {
  auto* request = static_cast<WebKitURISchemeRequest*>(user_data);
  auto* job = static_cast<AssetJob*>(g_task_get_task_data(G_TASK(result)));
  if (!job->bytes) {
    finish_text(request, 404, "Not found: " + job->key);
  } else {
    auto* owned = new std::vector<std::uint8_t>(std::move(*job->bytes));
    GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                              owned);
    finish(request, 200, content_type_for(job->key), body, nullptr);
    g_bytes_unref(body);
  }
  g_object_unref(request);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer app_ptr) {
  auto& app = *static_cast<GtkApp*>(app_ptr);
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
  std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  std::string key = uri ? asset_key_for_path(g_uri_get_path(uri)) : std::string();
  if (uri) g_uri_unref(uri);
  if (host != kAssetHost || key.empty() || !app.context().assets) {
    finish_text(request, 404, "Not found");
    return;
  }
  // Decoding a large entry takes a while: never on the event-loop thread.
  auto* job = new AssetJob{app.context().assets, std::move(key), std::nullopt};
  GTask* task = g_task_new(nullptr, nullptr, asset_decoded, g_object_ref(request));
  g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<AssetJob*>(p); });
  g_task_run_in_thread(task, decode_asset);
  g_object_unref(task);
}

// ---- the page bridge ----

std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return std::string();
  std::string body;
  char buffer[16384];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n < 0) {
      g_object_unref(stream);
      return std::nullopt;
    }
    if (n == 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
    if (body.size() > kMaxBridgeBody) {
      g_object_unref(stream);
      return std::nullopt;
    }
  }
  g_object_unref(stream);
  return body;
}

std::string percent_decoded(const char* text) {
  char* decoded = g_uri_unescape_string(text, nullptr);
  std::string out = decoded ? decoded : "";
  g_free(decoded);
  return out;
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
  // Arguments that do not read stay "discarded": the bridge refuses the call
  // after its permission check.
  auto body = read_body(request);
  nlohmann::json args = body ? nlohmann::json::parse(body->empty() ? "{}" : *body, nullptr, false)
                             : nlohmann::json(nlohmann::json::value_t::discarded);

  BridgeCall call{std::move(command), std::move(args), origin, window->label(), body ? std::move(*body) : ""};
  g_object_ref(request);
  auto answered = std::make_shared<bool>(false);
  std::string allow_origin = allow;
  Reply reply = [&app, request, answered, allow_origin](CommandResult result) {
    // A command may answer from another thread; the request is finished on
    // the event-loop thread, once.
    app.dispatch([request, answered, allow_origin, result = std::move(result)] {
      if (*answered) return;
      *answered = true;
      if (result.ok) {
        std::string text = result.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        GBytes* body = g_bytes_new(text.data(), text.size());
        finish(request, 200, "application/json", body, allow_origin.c_str());
        g_bytes_unref(body);
      } else {
        finish_text(request, 400, result.error, allow_origin.c_str());
      }
      g_object_unref(request);
    });
  };
  answer_bridge_call(app, *window, call, app.hooks().command, std::move(reply));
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
