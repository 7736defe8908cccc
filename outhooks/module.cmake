# DORVAXS.DLL and its tests. Included from outhooks/CMakeLists.txt once the
# spooler, the message box and the resource compiler are part of the build.
if(NOT TARGET dxspooler OR NOT TARGET dxuser OR NOT TARGET dxrescomp)
  return()
endif()

set(dorvaxs_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/dorvaxs.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/overlay_store.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/plugin.cpp)
dorvax_module(dorvaxs FILE DORVAXS.DLL SOURCES ${dorvaxs_sources} RESOURCES DORVAXS.rc LIBS outhooks_reader)
target_compile_definitions(dorvaxs PRIVATE DORVAXS_FILE_NAME="DORVAXS.DLL")

dorvax_test(dorvaxs_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dorvaxs_module_test.cpp LIBS dxspooler DEPENDS dorvaxs)
target_include_directories(dorvaxs_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testplugin/CMakeLists.txt)
  add_subdirectory(testplugin)
endif()
