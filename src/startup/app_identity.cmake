# The identity values of the application configuration, as constants of the
# generated application context.
function(norv_generate_app_identity document output)
  file(READ ${document} text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${document})
  string(JSON product_name GET "${text}" product_name)
  string(JSON version GET "${text}" version)
  string(JSON identifier GET "${text}" identifier)
  string(JSON frontend_dist GET "${text}" build frontend_dist)
  string(JSON main_binary_name GET "${text}" main_binary_name)
  string(JSON icon GET "${text}" bundle icon 0)
  file(CONFIGURE OUTPUT ${output} CONTENT
"// Generated from ${document}; do not edit.
inline constexpr std::string_view kProductName = \"${product_name}\";
inline constexpr std::string_view kVersion = \"${version}\";
inline constexpr std::string_view kIdentifier = \"${identifier}\";
inline constexpr std::string_view kFrontendDist = \"${frontend_dist}\";
inline constexpr std::string_view kMainBinaryName = \"${main_binary_name}\";
inline constexpr std::string_view kBundleIcon = \"${icon}\";
")
endfunction()
