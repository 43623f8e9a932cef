# Helpers shared by every folder's build.

# zolvanta_gui_library(name sources...): a static library with wxWidgets code,
# compiled against the shared precompiled header.
function(zolvanta_gui_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC wx_gui)
  target_precompile_headers(${name} REUSE_FROM wxpch_gui)
endfunction()

# zolvanta_test(name LABEL label [GUI [OWN_MAIN]] [TIMEOUT s] SOURCES ... LIBS ...)
# A GoogleTest program registered as one CTest test. GUI tests link the wx
# test main (unless they bring their own main) and run under a private Xvfb
# server of their own.
function(zolvanta_test name)
  cmake_parse_arguments(T "GUI;OWN_MAIN" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE testsupport_missing_text)
  if(T_GUI AND T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} wx_gui GTest::gtest GTest::gmock)
    target_precompile_headers(${name} REUSE_FROM wxpch_gui)
    add_test(NAME ${name}
             COMMAND ${CMAKE_SOURCE_DIR}/tools/with-xvfb.sh $<TARGET_FILE:${name}>)
  elseif(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport_gui)
    target_precompile_headers(${name} REUSE_FROM wxpch_gui)
    add_test(NAME ${name}
             COMMAND ${CMAKE_SOURCE_DIR}/tools/with-xvfb.sh $<TARGET_FILE:${name}>)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
endfunction()

