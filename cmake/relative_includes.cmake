# Refuses an include by a path that climbs out of its directory ("../game/scenes.h"). The
# compiler looks for a quoted include beside the including file first, so such a path reaches
# any area's headers past the include directories that hold the layers' arrows.
#   cmake -DDIR=<an area's source directory> [-DSTAMP=<file touched when it passes>] -P relative_includes.cmake
# Run for each area before it compiles (tt_area in src/CMakeLists.txt) and by the layers.* tests.
if(NOT DIR)
  message(FATAL_ERROR "relative_includes.cmake: DIR is not set")
endif()
file(GLOB files ${DIR}/*.cpp ${DIR}/*.h)
set(refused "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?\\.\\./")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    string(APPEND refused "\n  ${f}: ${line}")
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "relative include refused (include from src/, as \"game/scenes.h\", and only what the "
    "area's arrows allow; see ARCHITECTURE.md, Layers):${refused}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
