# norv_embed_files(TARGET target NAME name FILES symbol=path ...)
# Links each file's bytes into the target as read-only data, through an
# assembler source with .incbin, so large files cost no compile time. Each file
# gets the symbols <symbol> and <symbol>_end (declare them extern "C" const
# unsigned char[]). A change to a file rebuilds the one object that embeds it.
function(norv_embed_files)
  cmake_parse_arguments(ARG "" "TARGET;NAME" "FILES" ${ARGN})
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.S)
  set(body "")
  set(depends "")
  foreach(entry IN LISTS ARG_FILES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 symbol)
    list(GET parts 1 path)
    string(APPEND body
      "  .global ${symbol}\n  .type ${symbol}, @object\n  .balign 16\n${symbol}:\n"
      "  .incbin \"${path}\"\n  .global ${symbol}_end\n${symbol}_end:\n  .byte 0\n")
    list(APPEND depends ${path})
  endforeach()
  file(CONFIGURE OUTPUT ${asm} CONTENT
    "  .section .rodata.${ARG_NAME},\"a\"\n${body}  .section .note.GNU-stack,\"\",@progbits\n" @ONLY)
  set_source_files_properties(${asm} TARGET_DIRECTORY ${ARG_TARGET}
                              PROPERTIES OBJECT_DEPENDS "${depends}" LANGUAGE ASM)
  target_sources(${ARG_TARGET} PRIVATE ${asm})
endfunction()
