#pragma once
#include <string_view>

namespace norv {

// The configuration documents carried in the executable, byte for byte as
// they stand at the project root.
std::string_view norv_json_text();   // norv.json
std::string_view app_config_text();  // app-config.json
std::string_view capability_text();  // capabilities/default.json

}  // namespace norv
