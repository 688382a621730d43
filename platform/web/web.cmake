# SPDX-License-Identifier: MIT
# The WebAssembly build (emcmake): tavrin.js + tavrin.wasm, then the web site in site/ (the page,
# the code and the asset packs under content-hashed names, the manifest, the icons, the service
# worker, .br/.gz copies), made by platform/web/make_site.py. site/ is all a web server needs.
set_target_properties(tavrin PROPERTIES SUFFIX ".js")
target_compile_options(tavrin PRIVATE ${TAVRIN_WARNINGS})
# Smaller code, as fast: emmalloc (the small allocator), TextDecoder for every string (all
# browsers that run the game have it), none of the deferred fullscreen/pointer-lock requests
# (unused), and only the Module keys the page sets are read.
target_link_options(tavrin PRIVATE
  -Os
  -sENVIRONMENT=web
  -sMALLOC=emmalloc
  -sTEXTDECODER=2
  -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
  "-sINCOMING_MODULE_JS_API=[canvas,print,printErr,setStatus,instantiateWasm,preRun,postRun,onAbort]"
  -sALLOW_MEMORY_GROWTH=1
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sFORCE_FILESYSTEM=1
  -lGL
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency)

# The assets reach the page in packs (platform/web/packs.txt), downloaded by the page itself;
# make_site.py checks them against the screens' sources (GAME_SOURCES) and the screen table.
file(GLOB_RECURSE TAVRIN_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
file(GLOB TAVRIN_WEB_ICONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/icons/*.png
     ${CMAKE_SOURCE_DIR}/platform/icons/*.png)
set(TAVRIN_SITE_STAMP ${CMAKE_BINARY_DIR}/site.stamp)
add_custom_command(
  OUTPUT ${TAVRIN_SITE_STAMP}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/platform/web/make_site.py
          --build ${CMAKE_BINARY_DIR} --source ${CMAKE_SOURCE_DIR} --out ${CMAKE_BINARY_DIR}/site
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVRIN_SITE_STAMP}
  DEPENDS tavrin
          ${CMAKE_SOURCE_DIR}/platform/web/make_site.py
          ${CMAKE_SOURCE_DIR}/platform/web/packs.txt
          ${CMAKE_SOURCE_DIR}/platform/web/index.html
          ${CMAKE_SOURCE_DIR}/platform/web/sw.js
          ${CMAKE_SOURCE_DIR}/platform/web/manifest.webmanifest
          ${CMAKE_SOURCE_DIR}/app/ScreenTable.h ${GAME_SOURCES}
          ${TAVRIN_WEB_ASSETS} ${TAVRIN_WEB_ICONS}
  COMMENT "Making the web site (build/web/site)")
add_custom_target(tavrin_web_site ALL DEPENDS ${TAVRIN_SITE_STAMP})

