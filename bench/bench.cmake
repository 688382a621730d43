# SPDX-License-Identifier: MIT
# The frame benchmark (tavrin_frames): needs SDL2 and the game's libraries.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_SDL2 QUIET IMPORTED_TARGET sdl2)
endif()
if(TARGET PkgConfig::BENCH_SDL2 AND TARGET tavrin_headless)
  add_executable(tavrin_frames ${CMAKE_CURRENT_LIST_DIR}/frames/frames.cpp
                               ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_renderer.cpp)
  target_link_libraries(tavrin_frames PRIVATE tavrin_headless PkgConfig::BENCH_SDL2)
endif()

# The text shaper's cases in tavrin_bench, in trees that have the shaper (so that
# build_baseline.sh can still build earlier commits with today's bench/).
if(TARGET tavrin_bench AND TARGET tavrin_text)
  target_sources(tavrin_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text/bench_text.cpp)
endif()

# The payout's frames with saves on a disk (tavrin_payout).
if(TARGET tavrin_headless)
  add_executable(tavrin_payout ${CMAKE_CURRENT_LIST_DIR}/payout/payout.cpp)
  target_link_libraries(tavrin_payout PRIVATE tavrin_headless)
endif()
