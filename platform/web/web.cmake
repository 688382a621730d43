# SPDX-License-Identifier: MIT
# The WebAssembly build (emcmake): tavrin.js + tavrin.wasm + tavrin.data (the assets, preloaded
# at /assets) and index.html, all in the build folder, ready to be served as they are.
set_target_properties(tavrin PROPERTIES SUFFIX ".js")
target_compile_options(tavrin PRIVATE ${TAVRIN_WARNINGS})
target_link_options(tavrin PRIVATE
  -O2
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -lGL
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  # The browser draws names in other scripts with its own fonts: no bundled fallback fonts.
  "SHELL:--exclude-file *fonts/fallback*")

# A changed asset repackages tavrin.data.
file(GLOB_RECURSE TAVRIN_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET tavrin APPEND PROPERTY LINK_DEPENDS ${TAVRIN_WEB_ASSETS})

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/index.html ${CMAKE_BINARY_DIR}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/index.html
  COMMENT "Copying the web page")
add_custom_target(tavrin_web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html)
add_dependencies(tavrin tavrin_web_page)
