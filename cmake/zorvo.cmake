# Helpers shared by every target of the project.

# The Qt modules each layer links; a target reusing a precompiled header links
# the same set, so the header's flags and definitions match.
set(ZORVO_CORE_QT Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network)
set(ZORVO_UI_QT ${ZORVO_CORE_QT} Qt6::Widgets Qt6::PrintSupport)

# zorvo_use_pch(target core|ui)
function(zorvo_use_pch target kind)
  target_precompile_headers(${target} REUSE_FROM zorvo_pch_${kind})
endfunction()

# zorvo_add_test(NAME name SOURCES ... LIBS ... [UI])
# One QtTest executable per area; every test class in it runs from one main.
function(zorvo_add_test)
  cmake_parse_arguments(T "UI" "NAME" "SOURCES;LIBS" ${ARGN})
  set(target tst_${T_NAME})
  if(T_UI)
    add_executable(${target} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/main/test_main_ui.cpp)
    target_link_libraries(${target} PRIVATE zorvo_test_support_ui ${T_LIBS})
    zorvo_use_pch(${target} ui)
  else()
    add_executable(${target} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/main/test_main.cpp)
    target_link_libraries(${target} PRIVATE zorvo_test_support ${T_LIBS})
    zorvo_use_pch(${target} core)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${target})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORVO_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin;ZORVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 900)
endfunction()
