# Turns the capability document into C++ constants at configure time, so the
# compiler resolves its permissions against the manifests (an unknown
# permission fails the build).
function(norv_generate_capability document output)
  file(READ ${document} text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${document})

  function(quoted_list out json_text)
    set(items "")
    string(JSON count ERROR_VARIABLE missing LENGTH "${json_text}" ${ARGN})
    if(missing)
      set(count 0)
    endif()
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON item GET "${json_text}" ${ARGN} ${i})
        string(REPLACE "\\" "\\\\" item "${item}")
        string(REPLACE "\"" "\\\"" item "${item}")
        list(APPEND items "\"${item}\"")
      endforeach()
    endif()
    list(JOIN items ", " joined)
    set(${out} "${joined}" PARENT_SCOPE)
    set(${out}_count ${count} PARENT_SCOPE)
  endfunction()

  string(JSON identifier GET "${text}" identifier)
  string(JSON local ERROR_VARIABLE no_local GET "${text}" local)
  if(no_local)
    set(local true)
  elseif(local)
    set(local true)
  else()
    set(local false)
  endif()
  quoted_list(webviews "${text}" webviews)
  quoted_list(permissions "${text}" permissions)
  quoted_list(remote "${text}" remote urls)
  file(CONFIGURE OUTPUT ${output} CONTENT
"// Generated from ${document}; do not edit.
inline constexpr std::string_view kCapabilityIdentifier = \"${identifier}\";
inline constexpr bool kCapabilityLocal = ${local};
inline constexpr std::array<std::string_view, ${webviews_count}> kCapabilityWebviews{${webviews}};
inline constexpr std::array<std::string_view, ${remote_count}> kCapabilityRemoteUrls{${remote}};
inline constexpr std::array<std::string_view, ${permissions_count}> kCapabilityPermissions{${permissions}};
")
endfunction()
