# Shared compiler settings and a helper that turns a folder of sources into a static library.

function(ramkart_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -Wno-dollar-in-identifier-extension)  # EM_ASM's $0, $1
  endif()
  if(RAMKART_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(RAMKART_FUZZ)
    # The function-type check is left out: with coverage on, clang 14 cannot emit it for coroutines.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                                             -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(RAMKART_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# ramkart_module(NAME dir... DEPS target... [EXCLUDE regex...])
# Every .cpp under the given folders (relative to the current source dir) becomes part of NAME,
# except those whose path matches an EXCLUDE pattern.
function(ramkart_module name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// ${name} has no sources yet\n")
    list(APPEND sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  ramkart_compile_options(${name})
endfunction()

# ramkart_test(NAME dir DEPS target... [GL]): one GoogleTest program from every .cpp in dir.
# GL marks programs that open a GL context: the software GL driver leaves allocations behind
# when it is unloaded, which the leak checker cannot tell from ours, so leak checking is off
# for them (address and undefined-behaviour checks stay on).
function(ramkart_test name dir)
  cmake_parse_arguments(ARG "GL" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE RAMKART_ASSET_DIR="${RAMKART_ASSET_DIR}"
                                             RAMKART_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             RAMKART_BINARY_DIR="${CMAKE_BINARY_DIR}")
  ramkart_compile_options(${name})
  if(ARG_GL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
                         PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
                                    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
                         PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  endif()
endfunction()
