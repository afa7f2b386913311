# SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
# The translation template made by lupdate on every build, and the translations kept in
# translations/ compiled by lrelease beside the program and installed with it.
#
# kestrum_lupdate (part of the default build) writes translations/kestrum.ts in the build folder:
# every text of the string table (context "Strings"), of the menu tables ("Menus", both marked
# with KES_TRANSLATE_NOOP) and every tr() of the windows (the class's name as the context). A
# file translations/kestrum_LANG.ts in the source tree becomes app/translations/kestrum_LANG.qm
# in the build folder, where the program run from the build finds it, and is installed to
# share/kestrum/translations. Qt for Windows has no Linguist tools: there this part is left out.
option(KES_TRANSLATIONS "Make the translation template and compile the translations (Qt's lupdate and lrelease)" ON)
set(KES_TRANSLATIONS_FOUND OFF)
if(NOT KES_TRANSLATIONS OR KES_CORE_ONLY)
  return()
endif()
find_package(Qt6 QUIET COMPONENTS LinguistTools)
if(NOT TARGET Qt6::lupdate OR NOT TARGET Qt6::lrelease)
  if(WIN32 OR CMAKE_CROSSCOMPILING)
    message(STATUS "No Qt Linguist tools: no translation template, no translations")
    return()
  endif()
  message(FATAL_ERROR "The translation template needs Qt's lupdate and lrelease (Debian: "
    "qt6-l10n-tools and qt6-tools-dev); -DKES_TRANSLATIONS=OFF builds without them")
endif()
set(KES_TRANSLATIONS_FOUND ON)

set(KES_TRANSLATION_TEMPLATE "${CMAKE_BINARY_DIR}/translations/kestrum.ts")
file(GLOB_RECURSE kes_translated_sources CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/core/*.cpp" "${CMAKE_SOURCE_DIR}/core/*.h"
  "${CMAKE_SOURCE_DIR}/gui/*.cpp" "${CMAKE_SOURCE_DIR}/gui/*.h")
# Made afresh each time, so a text gone from the sources is gone from the template.
add_custom_command(OUTPUT "${KES_TRANSLATION_TEMPLATE}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/translations"
  COMMAND "${CMAKE_COMMAND}" -E rm -f "${KES_TRANSLATION_TEMPLATE}"
  COMMAND Qt6::lupdate -silent -extensions cpp,h -locations relative -source-language en
    -tr-function-alias QT_TRANSLATE_NOOP+=KES_TRANSLATE_NOOP
    "${CMAKE_SOURCE_DIR}/core" "${CMAKE_SOURCE_DIR}/gui" -ts "${KES_TRANSLATION_TEMPLATE}"
  DEPENDS ${kes_translated_sources}
  COMMENT "Making the translation template translations/kestrum.ts"
  VERBATIM)
add_custom_target(kestrum_lupdate ALL DEPENDS "${KES_TRANSLATION_TEMPLATE}")

file(GLOB kes_translations CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/translations/kestrum_*.ts")
if(kes_translations)
  set_source_files_properties(${kes_translations} PROPERTIES
    OUTPUT_LOCATION "${CMAKE_BINARY_DIR}/app/translations")
  qt_add_lrelease(kestrum TS_FILES ${kes_translations} QM_FILES_OUTPUT_VARIABLE kes_qm_files)
  install(FILES ${kes_qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrum/translations)
endif()
