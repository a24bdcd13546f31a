# Files of the assembled frontend folder are registered by whoever produces
# them; the asset packer reads the list once every producer has run.
# A custom command's output can only drive a target of its own directory, so
# each producing directory ends with norv_frontend_target(NAME).

function(norv_frontend_file path)
  set_property(GLOBAL APPEND PROPERTY NORV_FRONTEND_FILES ${path})
  set_property(DIRECTORY APPEND PROPERTY NORV_DIR_FRONTEND_FILES ${path})
endfunction()

# Copies a source file into the frontend folder under the given key.
function(norv_frontend_copy source key)
  set(out ${NORV_DIST_DIR}/${key})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${out}
    DEPENDS ${source}
    COMMENT "frontend: ${key}")
  norv_frontend_file(${out})
endfunction()

# A target that builds every frontend file registered in this directory, and
# any further outputs of this directory given after the name.
function(norv_frontend_target name)
  get_property(files DIRECTORY PROPERTY NORV_DIR_FRONTEND_FILES)
  add_custom_target(${name} ALL DEPENDS ${files} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY NORV_FRONTEND_TARGETS ${name})
endfunction()
