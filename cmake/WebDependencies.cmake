# The libraries of the browser build: Debian's sources built by tools/web/deps.sh, one
# install prefix each, handed over in CMAKE_PREFIX_PATH (and pkg-config's path). Nothing
# of the build machine's own libraries is linked: they are not WebAssembly.
find_package(PkgConfig REQUIRED)
set(CMAKE_FIND_ROOT_PATH ${CMAKE_FIND_ROOT_PATH} ${CMAKE_PREFIX_PATH})
set(FZ_WEB_PC "")
foreach(prefix ${CMAKE_PREFIX_PATH})
  list(APPEND FZ_WEB_PC ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" FZ_WEB_PC "${FZ_WEB_PC}")
set(ENV{PKG_CONFIG_LIBDIR} "${FZ_WEB_PC}")
set(ENV{PKG_CONFIG_PATH} "${FZ_WEB_PC}")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)

# One page, one thread: the browser's frame callback runs the game.
add_library(Threads::Threads INTERFACE IMPORTED)

find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# SDL's companions install no pkg-config files when built for the browser: their
# static libraries are named here under the targets the desktop's pkg-config makes.
function(fz_web_sdl_companion target library)
  find_library(FZ_${target}_LIBRARY ${library} REQUIRED NO_DEFAULT_PATH PATHS ${CMAKE_PREFIX_PATH} PATH_SUFFIXES lib)
  add_library(PkgConfig::${target} INTERFACE IMPORTED)
  get_filename_component(prefix ${FZ_${target}_LIBRARY} DIRECTORY)
  get_filename_component(prefix ${prefix} DIRECTORY)
  # Before the toolchain's own folder of older SDL headers, as SDL2's are.
  target_include_directories(PkgConfig::${target} INTERFACE ${prefix}/include/SDL2)
  target_link_libraries(PkgConfig::${target} INTERFACE ${FZ_${target}_LIBRARY} PkgConfig::SDL2 ${ARGN})
endfunction()
fz_web_sdl_companion(SDL2_IMAGE SDL2_image)
fz_web_sdl_companion(SDL2_TTF SDL2_ttf PkgConfig::FREETYPE)
fz_web_sdl_companion(SDL2_MIXER SDL2_mixer PkgConfig::VORBISFILE)

# The JSON library is headers only: Debian's, reached through a folder that holds it
# alone (the build machine's /usr/include as a whole must not be seen).
set(FZ_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${FZ_WEB_HEADERS})
file(CREATE_LINK /usr/include/nlohmann ${FZ_WEB_HEADERS}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${FZ_WEB_HEADERS})

# What the browser gives in place of the desktop's libraries: fetch for libcurl (the
# HTTP client's .web.cpp) and Intl for ICU (the culture's and the application's).
foreach(stand_in CURL::libcurl ICU::uc ICU::i18n ICU::data)
  add_library(${stand_in} INTERFACE IMPORTED)
endforeach()

# The toolchain's C++ library predates the standard <coroutine> header (its
# experimental one is the same machinery under another namespace) and the
# floating-point <charconv> and std::bit_cast: cmake/web/include fills them in.
add_library(fz_web_compat INTERFACE)
target_include_directories(fz_web_compat SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/cmake/web/include)
# Its clang warns of what GCC, the desktop's compiler, takes as meant.
target_compile_options(fz_web_compat INTERFACE -Wno-deprecated-experimental-coroutine
                                               -Wno-potentially-evaluated-expression -Wno-unused-const-variable)
link_libraries(fz_web_compat)
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
