# SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
# The tests of the Windows build (included by tests/CMakeLists.txt when WIN32): the suites whose
# code is the same on every platform, and the Win32 backend's own with Windows test children.
# They run under Wine through the toolchain's emulator (scripts/lib/wine-exec); the ones that
# open windows need an X display (scripts/test gives them a private Xvfb).

# GoogleTest from Debian's own source (package googletest), built with the cross compilers.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main)
  target_compile_options(${t} PRIVATE -w)
endforeach()
find_package(Threads REQUIRED)

# The children the tests start.
add_executable(kes-wchild ${CMAKE_CURRENT_SOURCE_DIR}/helpers/windows/WinTestChildMain.cpp)
target_link_libraries(kes-wchild PRIVATE user32 shell32)

# Starting children, running the tool, reading its lists.
add_library(keswintestsupport STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/WinChild.cpp)
target_include_directories(keswintestsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support/windows
  ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(keswintestsupport PUBLIC kescore gtest Threads::Threads)
target_compile_definitions(keswintestsupport PUBLIC
  KES_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
  KES_WIN_CHILD_PATH="$<TARGET_FILE:kes-wchild>"
  KES_CLI_PATH="$<TARGET_FILE:kestrum-cli>")
add_dependencies(keswintestsupport kes-wchild kestrum-cli)

# kes_add_windows_test(NAME SOURCES...): one GoogleTest executable, one test of CTest (run under
# the emulator), label "core". Each runs in well under a minute; the time-out ends a run whose
# windows cannot appear (no X display) soon.
function(kes_add_windows_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE keswintestsupport kescore gtest gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS core TIMEOUT 150)
endfunction()

set(src ${CMAKE_CURRENT_SOURCE_DIR})
kes_add_windows_test(core_util_tests
  ${src}/core/util/HistoryListTest.cpp
  ${src}/core/util/ByteReaderTest.cpp
  ${src}/core/util/FormatTest.cpp
  ${src}/core/util/windows/WinUtilTest.cpp)
kes_add_windows_test(core_sysinfo_tests
  ${src}/core/sysinfo/ProcessEnumTest.cpp
  ${src}/core/sysinfo/PeVersionResourceTest.cpp)
kes_add_windows_test(core_sysinfo_windows_tests
  ${src}/core/sysinfo/windows/OsVersionTableTest.cpp
  ${src}/core/sysinfo/windows/WinBackendTest.cpp)
kes_add_windows_test(core_tools_tests ${src}/core/tools/ToolsTextTest.cpp)
kes_add_windows_test(core_shell_tests ${src}/core/shell/MenuTextTest.cpp)
kes_add_windows_test(core_res_tests ${src}/core/res/StringTableTest.cpp)
kes_add_windows_test(cli_tests ${src}/cli/windows/CliWindowsTest.cpp)

# The version reader's PE fixtures, built as in the Linux tree, read here through the system's
# version API.
find_program(KES_MINGW_WINDRES x86_64-w64-mingw32-windres)
find_program(KES_MINGW_LD x86_64-w64-mingw32-ld)
set(pe_dir "${CMAKE_CURRENT_BINARY_DIR}/pe")
set(pe_fixtures)
foreach(name version twotables notranslation mismatch noversion)
  set(rc "${src}/data/pe/${name}.rc")
  add_custom_command(OUTPUT "${pe_dir}/${name}.dll"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${pe_dir}"
    COMMAND "${KES_MINGW_WINDRES}" "--preprocessor=${CMAKE_CXX_COMPILER}" --preprocessor-arg=-E
      --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED -i "${rc}" -o "${pe_dir}/${name}.o"
    COMMAND "${KES_MINGW_LD}" -shared -e 0 -o "${pe_dir}/${name}.dll" "${pe_dir}/${name}.o"
    DEPENDS "${rc}" VERBATIM)
  list(APPEND pe_fixtures "${pe_dir}/${name}.dll")
endforeach()
add_custom_target(kes-pe-fixtures ALL DEPENDS ${pe_fixtures})
add_dependencies(core_sysinfo_windows_tests kes-pe-fixtures)
target_compile_definitions(core_sysinfo_windows_tests PRIVATE KES_PE_FIXTURE_DIR="${pe_dir}")

# The graphical program's tests, when it is built (Qt for Windows): in-process widget tests on
# the Windows platform plugin, and kestrum.exe end to end from build/windows/dist (gathered by
# scripts/build-windows). Label "wingui": they need an X display with a window manager (for
# maximized windows and the focus) and run one at a time, since they send keys to the
# foreground window; scripts/test runs them on a private Xvfb with openbox.
if(TARGET kesshell)
  string(REPLACE "/" "\\" dist_native "Z:${CMAKE_BINARY_DIR}/dist")
  string(REPLACE "/" "\\" qt_bin_native "Z:${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
  add_executable(gui_windows_tests
    ${src}/support/windows/WinGuiTestMain.cpp
    ${src}/gui/shell/windows/MainFrameWindowsTest.cpp
    ${src}/gui/shell/ThemedIconsTest.cpp)
  set_target_properties(gui_windows_tests PROPERTIES AUTOMOC ON)
  target_include_directories(gui_windows_tests PRIVATE ${src}/support)
  target_link_libraries(gui_windows_tests PRIVATE kesshell kesprocesslist kesbars kesdesktop
    Qt6::Test gtest Threads::Threads)
  add_test(NAME gui_windows_tests COMMAND gui_windows_tests)
  # Qt's DLLs (Qt Test's too) from Qt's folder, the plugins and the runtime from the deployed one.
  set_tests_properties(gui_windows_tests PROPERTIES LABELS wingui TIMEOUT 200 RUN_SERIAL TRUE
    ENVIRONMENT "WINEPATH=${qt_bin_native}\\;${dist_native};QT_PLUGIN_PATH=${dist_native}")

  add_executable(kestrum_wine_e2e_tests ${src}/e2e/windows/KestrumWineE2ETest.cpp)
  target_link_libraries(kestrum_wine_e2e_tests PRIVATE keswintestsupport kescore gtest gtest_main
    Threads::Threads)
  target_compile_definitions(kestrum_wine_e2e_tests PRIVATE KES_DIST_DIR="${CMAKE_BINARY_DIR}/dist")
  add_test(NAME kestrum_wine_e2e_tests COMMAND kestrum_wine_e2e_tests)
  set_tests_properties(kestrum_wine_e2e_tests PROPERTIES LABELS wingui TIMEOUT 300 RUN_SERIAL TRUE)
endif()
