#pragma once
// The pure rules of the window builder: size, limits, browser arguments,
// proxy, page configuration and the order of the page scripts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "config/config.h"
#include "shell/geometry.h"
#include "shell/web_view.h"

namespace norv::windows {

// `remembers_last_url`: restore_last_url AND url_type "web" AND NOT incognito.
bool remembers_last_url(const WindowConfig& entry);

// The configured size counts physical pixels of the primary monitor, clamped
// to it (less 40 pixels at its scale for the task bar); the result is logical.
shell::Size inner_size_for(double width, double height, const std::optional<shell::Monitor>& primary);

// Only when either minimum is above 0; a missing one takes the size's.
std::optional<shell::Size> minimum_inner_size(const WindowConfig& entry);

std::string browser_arguments(const WindowConfig& entry, std::string_view proxy_url);

// The proxy handed to the web view: proxy_url when it is not empty and parses.
std::optional<std::string> web_view_proxy(std::string_view proxy_url);

// "window.norvConfig = {...}; window.norvNativeDownloads = true;" with every
// key of the entry in ascending order, "site_styles" true and, in popups,
// "page_popup" true. No configuration text can end the script early.
std::string page_config_script(const WindowConfig& entry, bool popup);

// The page scripts in their fixed order, the configuration script first.
std::vector<shell::PageScript> page_scripts(const WindowConfig& entry, bool popup);

// The entry's title, else the product name, else "".
std::string window_title(const WindowConfig& entry, const AppConfig& app);

}  // namespace norv::windows
