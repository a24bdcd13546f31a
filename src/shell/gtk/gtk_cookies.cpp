// The cookies the web view would send to an address, from its own store.
#include <libsoup/soup.h>

#include <memory>

#include "shell/gtk/gtk_window.h"

namespace norv::shell::gtk {

void GtkWebWindow::cookies_for(const std::string& url, std::function<void(Result<std::vector<Cookie>>)> done) {
  using Done = std::function<void(Result<std::vector<Cookie>>)>;
  // The web view's own store: a private web view has cookies of its own.
  WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(web_view_);
  WebKitCookieManager* manager = webkit_website_data_manager_get_cookie_manager(data);
  webkit_cookie_manager_get_cookies(
      manager, url.c_str(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        g_autoptr(GError) error = nullptr;
        g_autolist(SoupCookie) list =
            webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        if (error) {
          (*done)(Result<std::vector<Cookie>>::failure(error->message));
          return;
        }
        std::vector<Cookie> cookies;
        for (GList* item = list; item; item = item->next) {
          auto* cookie = static_cast<SoupCookie*>(item->data);
          cookies.push_back({soup_cookie_get_name(cookie), soup_cookie_get_value(cookie)});
        }
        (*done)(Result<std::vector<Cookie>>::success(std::move(cookies)));
      },
      new Done(std::move(done)));
}

}  // namespace norv::shell::gtk
