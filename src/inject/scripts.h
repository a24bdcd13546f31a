#pragma once
#include <string_view>

namespace norv::inject {

// The text of one injected page script by its file name ("toast.js");
// empty for a name that is not one of them.
std::string_view script(std::string_view file_name);

}  // namespace norv::inject
