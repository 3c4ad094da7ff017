# The layers as the build enforces them: each case compiles, with the include path of one area's
# library, an include of its own followed by one against the arrows, and passes only when the
# compiler finds the first and not the second. (The first keeps a case from passing because the
# include path came out empty.) One CTest entry per case: layers.<area>_cannot_include_<what>.
set(TT_LAYER_CASES
  # area        | an own header                    | a header it must not see
  "interaction|interaction/drag.h|game/first_script.h"
  "engine|platform/engine/registry.h|platform/toolkit/toolkit.h"
  "toolkit|platform/toolkit/toolkit.h|platform/tween/tween.h"
  "effects|effects/arrow_effects.h|game/register_components.h"
  "state|state/game_manager.h|ads/exhibit_ads.h"
  "game|game/first_script.h|app/session.h"
  "services|platform/services/store.h|game/scenes.h"
  "services|platform/services/store.h|platform/toolkit/toolkit.h"
  "draw|platform/draw/draw_list.h|platform/sdl/executor.h"
  "synth|platform/synth/synth.h|platform/sdl/audio.h"
  "picture|platform/picture/picture_writer.h|platform/sdl/sdl_front_end.h"
)
foreach(case ${TT_LAYER_CASES})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 area)
  list(GET fields 1 own)
  list(GET fields 2 forbidden)
  string(REGEX REPLACE "^.*/([a-z_]+)\\.h$" "\\1" what "${forbidden}")
  set(name layers.${area}_cannot_include_${what})
  set(src ${CMAKE_CURRENT_BINARY_DIR}/layers/${area}_includes_${what}.cpp)
  file(WRITE ${src} "#include \"${own}\"\n#include \"${forbidden}\"\n")
  add_test(NAME ${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
      "-I$<JOIN:$<TARGET_PROPERTY:${area},INCLUDE_DIRECTORIES>,;-I>" ${src}
    COMMAND_EXPAND_LISTS)
  string(REPLACE "." "\\." pattern "${forbidden}")
  set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}: No such file or directory"
    FAIL_REGULAR_EXPRESSION "${own}: No such file")
endforeach()

# A relative include climbs past those include directories to any area; the build refuses it
# before the area compiles (cmake/relative_includes.cmake, run by tt_area). This case shows one
# refused: an interaction source reaching the game's scene list by "../".
set(relative ${CMAKE_CURRENT_BINARY_DIR}/layers/relative/interaction)
file(WRITE ${relative}/drag_climbs.cpp "#include \"interaction/drag.h\"\n#include \"../game/scenes.h\"\n")
add_test(NAME layers.interaction_cannot_include_by_relative_path
  COMMAND ${CMAKE_COMMAND} -DDIR=${relative} -P ${CMAKE_SOURCE_DIR}/cmake/relative_includes.cmake)
set_tests_properties(layers.interaction_cannot_include_by_relative_path PROPERTIES
  PASS_REGULAR_EXPRESSION "relative include refused.*drag_climbs\\.cpp: #include \"\\.\\./game/scenes\\.h\""
  FAIL_REGULAR_EXPRESSION "interaction/drag\\.h")
