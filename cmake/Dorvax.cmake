# Build helpers shared by every folder.

# Shared objects must resolve every symbol at link time, except under clang's
# sanitizers: there the sanitizer runtime lives in the executable (static) and
# the libraries' references to it are resolved when they are loaded.
if(DORVAX_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(DORVAX_NO_UNDEFINED "")
else()
  set(DORVAX_NO_UNDEFINED -Wl,--no-undefined)
endif()

# Platform libraries: shared, linked by every module and program (one copy per process).
function(dorvax_platform_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/platform/include)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  # A process loads some twenty of these and the package's modules: calls
  # within a library bind to it when it is linked, not by the loader's
  # lookups through every library at run time (its data stays shared).
  target_link_options(${target} PRIVATE ${DORVAX_NO_UNDEFINED} -Wl,-O1 -Wl,--hash-style=gnu -Wl,-Bsymbolic-functions)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  set_property(GLOBAL APPEND PROPERTY DORVAX_PLATFORM_LIBS ${target})
endfunction()

# Runs the resource compiler on a module's resource script.
function(dorvax_resources target script)
  get_filename_component(abs ${script} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND dxrescomp ${abs} ${out}
    DEPENDS dxrescomp ${abs}
    DEPFILE ${out}.d
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Compiling resources ${script}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# What every deliverable shares: the platform, hidden symbols, its package
# file name, a run path from the driver directory to the root's system
# directory (where the platform libraries are installed), its resources.
# A TESTING target (a module or program of the tests' own) is built beside the
# package, so that tests can install it, but is no part of the package.
function(dorvax_package_target target file resources libs testing)
  target_link_libraries(${target} PRIVATE dxplatform ${libs})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${file} SUFFIX ""
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "${DORVAX_LIB_DIR};$ORIGIN/../../../.."
    INSTALL_RPATH "$ORIGIN/../../../..")
  if(resources)
    dorvax_resources(${target} ${resources})
  endif()
  if(NOT testing)
    set_property(GLOBAL APPEND PROPERTY DORVAX_PACKAGE_TARGETS ${target})
  endif()
endfunction()

# A package module (DLL) built as an ELF shared object under its package file name.
#   dorvax_module(target FILE DORVAXL.DLL SOURCES ... [RESOURCES script.rc] [LIBS ...] [TESTING])
function(dorvax_module target)
  cmake_parse_arguments(ARG "TESTING" "FILE;RESOURCES" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic ${DORVAX_NO_UNDEFINED})
  set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${DORVAX_PACKAGE_DIR})
  dorvax_package_target(${target} ${ARG_FILE} "${ARG_RESOURCES}" "${ARG_LIBS}" ${ARG_TESTING})
endfunction()

# A package program (EXE).
function(dorvax_program target)
  cmake_parse_arguments(ARG "TESTING" "FILE;RESOURCES" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DORVAX_PACKAGE_DIR} ENABLE_EXPORTS ON)
  dorvax_package_target(${target} ${ARG_FILE} "${ARG_RESOURCES}" "${ARG_LIBS}" ${ARG_TESTING})
endfunction()

# A GoogleTest executable; its tests join CTest, each run with the build's
# package and library directories in the environment.
#   dorvax_test(target [PREFIX name-prefix] SOURCES ... [LIBS ...] [DEPENDS targets-it-loads ...])
function(dorvax_test target)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE dxtesting ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${DORVAX_LIB_DIR}" ENABLE_EXPORTS ON)
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
  # The environment goes through a launcher: gtest_discover_tests splits a
  # list-valued ENVIRONMENT property into separate properties, which keeps
  # only its first variable. LC_ALL makes the interface speak English
  # whatever the tester's own locale; a test of another language sets it.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "${DORVAX_ENV};LC_ALL=C.UTF-8;DORVAX_PACKAGE_DIR=${DORVAX_PACKAGE_DIR};DORVAX_LIB_DIR=${DORVAX_LIB_DIR};DORVAX_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  # The cases are listed when the binary is linked, side by side in the
  # build: listed when ctest starts, the 180-odd binaries under the
  # sanitizers were run one after another before the first test.
  gtest_discover_tests(${target}
    TEST_PREFIX "${ARG_PREFIX}"
    DISCOVERY_MODE POST_BUILD
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# A Google Benchmark executable, beside the code it measures; it lands in
# the build's bench/ folder (built with DORVAX_BENCH).
function(dorvax_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  # The test build leaves the benchmarks out on purpose (DORVAX_BENCH=OFF):
  # timings under the sanitizers mean nothing.
  if(NOT DORVAX_BENCH)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${DORVAX_LIB_DIR}" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# A libFuzzer target (clang, DORVAX_FUZZ=ON): SOURCES are the fuzz entry
# and the reader's own sources, built into it so that they carry the
# coverage instrumentation; LIBS what they call.
function(dorvax_fuzz_target target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DORVAX_FUZZ: ${target} needs clang (CXX=clang++)")
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${DORVAX_LIB_DIR}")
endfunction()

# After every folder: one target that builds every deliverable, and the
# manifest the installer reads (file names of the package and platform libraries).
function(dorvax_finish_package)
  get_property(pkg GLOBAL PROPERTY DORVAX_PACKAGE_TARGETS)
  get_property(libs GLOBAL PROPERTY DORVAX_PLATFORM_LIBS)
  add_custom_target(package ALL)
  if(pkg)
    add_dependencies(package ${pkg})
  endif()
  if(libs)
    add_dependencies(package ${libs})
  endif()
  set(lines "")
  foreach(t IN LISTS pkg)
    string(APPEND lines "package $<TARGET_FILE_NAME:${t}>\n")
  endforeach()
  foreach(t IN LISTS libs)
    string(APPEND lines "platform $<TARGET_FILE_NAME:${t}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package-manifest.txt CONTENT "${lines}")
endfunction()
