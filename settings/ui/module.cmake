# DORVAXU.DLL and the tests that load it as the spooler and applications do.
# Included from settings/ui/CMakeLists.txt once the spooler is part of the build.
if(NOT TARGET dxplatform OR NOT TARGET dxspooler)
  return()
endif()

dorvax_module(settings_dorvaxu FILE DORVAXU.DLL SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dorvaxu.cpp LIBS settings_ui)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/dorvaxu_module_test.cpp)
  dorvax_test(settings_dorvaxu_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dorvaxu_module_test.cpp
    LIBS dxspooler settings_model DEPENDS settings_dorvaxu)
  # The host object needs a UI control core beside the module (the tests'
  # own) and the language library; their folders may come later.
  function(dorvaxu_test_depends)
    foreach(t IN ITEMS settings_uicore_test dorvaxl)
      if(TARGET ${t})
        add_dependencies(settings_dorvaxu_test ${t})
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL dorvaxu_test_depends)
endif()
