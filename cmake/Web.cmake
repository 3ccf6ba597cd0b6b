# The web build (Emscripten): the dependencies the desktop finds as Debian packages, as targets
# of the same names. Bullet and HarfBuzz are compiled for the web once by `scripts/setup --web` into
# RAMKART_WEB_DEPS; glm, nlohmann-json and stb are header-only and linked there from the
# machine's Debian packages. GL ES 3 (WebGL 2), OpenAL (Web Audio) and html5.h come with Emscripten.
set(RAMKART_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Web dependencies made by scripts/setup --web")
if(NOT EXISTS "${RAMKART_WEB_DEPS}/bullet/lib/libBulletDynamics.a" OR NOT EXISTS "${RAMKART_WEB_DEPS}/include/glm")
  message(FATAL_ERROR "the web dependencies are missing in ${RAMKART_WEB_DEPS}: run scripts/setup --web")
endif()
set(web_include "${RAMKART_WEB_DEPS}/include")

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${web_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${web_include}")
set(STB_INCLUDE_DIR "${web_include}")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${RAMKART_WEB_DEPS}/bullet/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
  "${RAMKART_WEB_DEPS}/bullet/lib/libBulletDynamics.a"
  "${RAMKART_WEB_DEPS}/bullet/lib/libBulletCollision.a"
  "${RAMKART_WEB_DEPS}/bullet/lib/libLinearMath.a")

# HarfBuzz, compiled for the web from its Debian source by scripts/setup --web (no FreeType there).
add_library(PkgConfig::HARFBUZZ INTERFACE IMPORTED)
if(NOT EXISTS "${RAMKART_WEB_DEPS}/harfbuzz/lib/libharfbuzz.a")
  message(FATAL_ERROR "HarfBuzz for the web is missing in ${RAMKART_WEB_DEPS}: run scripts/setup --web")
endif()
target_include_directories(PkgConfig::HARFBUZZ SYSTEM INTERFACE "${RAMKART_WEB_DEPS}/harfbuzz/include/harfbuzz")
target_link_libraries(PkgConfig::HARFBUZZ INTERFACE "${RAMKART_WEB_DEPS}/harfbuzz/lib/libharfbuzz.a")

add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_link_options(PkgConfig::EPOXY INTERFACE "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_options(PkgConfig::OPENAL INTERFACE "-lopenal")
add_library(SDL2::SDL2 INTERFACE IMPORTED)  # the web backend stands in for SDL
add_library(Threads::Threads INTERFACE IMPORTED)

# libc++ 13 has only <experimental/coroutine>; clang 14 takes it under C++20 with a deprecation
# warning. The game throws DataError for bad data, so exceptions are on.
add_compile_options(-Wno-deprecated-experimental-coroutine -fexceptions)
add_link_options(-fexceptions)
