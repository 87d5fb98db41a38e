# Turns text files into C++ string_view constants at build time, so the program reads
# no configuration at run time. @CLOUD_HOST@ in a file becomes the cloud API host.
set(QUILBY_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_text.cmake)

function(quilby_embed_text target_var out_cpp)
  cmake_parse_arguments(E "" "NAMESPACE" "FILES;NAMES" ${ARGN})
  string(REGEX REPLACE "^[a-zA-Z]+://([^/]+).*$" "\\1" cloud_host "${QUILBY_API_BASE_URL}")
  string(REPLACE ";" "|" files "${E_FILES}")
  string(REPLACE ";" "|" names "${E_NAMES}")
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" "-DNAMES=${names}" -DNAMESPACE=${E_NAMESPACE}
            -DCLOUD_HOST=${cloud_host} -DOUT=${out_cpp} -P ${QUILBY_EMBED_SCRIPT}
    DEPENDS ${E_FILES} ${QUILBY_EMBED_SCRIPT}
    COMMENT "Embedding ${E_NAMES}"
    VERBATIM)
  set(${target_var} ${out_cpp} PARENT_SCOPE)
endfunction()
