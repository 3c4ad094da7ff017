# The browser build (preset `web`): the same sources compiled by emscripten, against SDL2,
# SDL2_image, SDL2_ttf and FreeType built for WebAssembly by scripts/install-web-deps.
if(NOT TT_WEB_DEPS OR NOT EXISTS "${TT_WEB_DEPS}/.complete")
  message(FATAL_ERROR "TT_WEB_DEPS must name the libraries scripts/install-web-deps built (make web sets it)")
endif()

# The emscripten sysroot has SDL package files of its own that point at its download-only
# ports: name ours.
set(SDL2_DIR "${TT_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "" FORCE)
set(SDL2_image_DIR "${TT_WEB_DEPS}/lib/cmake/SDL2_image" CACHE PATH "" FORCE)
set(SDL2_ttf_DIR "${TT_WEB_DEPS}/lib/cmake/SDL2_ttf" CACHE PATH "" FORCE)
set(freetype_DIR "${TT_WEB_DEPS}/lib/cmake/freetype" CACHE PATH "" FORCE)
list(APPEND CMAKE_FIND_ROOT_PATH "${TT_WEB_DEPS}")

# nlohmann-json and CLI11 are header-only Debian packages. Their package files would put the
# host's /usr/include before emscripten's own C library, so only their own folders are
# exposed, through a folder of links in the build tree.
set(tt_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${tt_host_headers}")
foreach(dir nlohmann CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/install-deps)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${tt_host_headers}/${dir}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${tt_host_headers}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${tt_host_headers}")

# The engine reports failed lookups by exception and catches them at callback boundaries.
add_compile_options(-fexceptions)
# platform/engine/coroutine.h picks the experimental header on purpose.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# Static-only builds name their targets with -static; the front end links the plain names.
find_package(SDL2 CONFIG REQUIRED)
# libpng (the front end's screenshots) and zlib, built alongside; SDL2_image's package file
# asks for it too.
set(ZLIB_ROOT "${TT_WEB_DEPS}")
find_package(PNG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
foreach(lib SDL2_image SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()
