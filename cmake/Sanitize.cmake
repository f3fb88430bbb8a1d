# Included by the top-level CMakeLists.txt when PELK_SANITIZE is on.
# Builds the sanitizer defaults (options and the leak suppressions of
# tools/sanitize/lsan.supp) into every program. Options given in the
# environment still come after these and win.
set(PELK_LSAN_SUPP ${PROJECT_SOURCE_DIR}/tools/sanitize/lsan.supp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PELK_LSAN_SUPP})
file(READ ${PELK_LSAN_SUPP} supp)
string(REPLACE "\\" "\\\\" supp "${supp}")
string(REPLACE "\"" "\\\"" supp "${supp}")
string(REPLACE "\n" "\\n\"\n    \"" supp "${supp}")
set(PELK_LSAN_SUPP_TEXT "\"${supp}\"")
configure_file(${PROJECT_SOURCE_DIR}/tools/sanitize/defaults.c.in
               ${CMAKE_BINARY_DIR}/sanitize/defaults.c @ONLY)
add_library(pelk_sanitizer_defaults STATIC ${CMAKE_BINARY_DIR}/sanitize/defaults.c)
# Pull the archive member into every link, even though no code of ours calls it.
target_link_options(pelk_sanitizer_defaults INTERFACE
  LINKER:--undefined=__asan_default_options LINKER:--undefined=__ubsan_default_options
  LINKER:--undefined=__lsan_default_options LINKER:--undefined=__lsan_default_suppressions)
link_libraries(pelk_sanitizer_defaults)
