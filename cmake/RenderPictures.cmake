# SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
# The bundled SVG pictures as PNG files, for a Qt without its Svg module (the Windows build):
# kes_render_pictures(OUT_QRC QRC) writes a copy of the resource file QRC that also lists, for
# every "NAME.svg" in it, "NAME.svg.kSIZE.png" and "NAME.svg.wSIZE.png": the picture rendered at
# SIZE pixels with "currentColor" black (k) and white (w), by rsvg-convert on the build host.
# gui/framework/ThemedIconPng.cpp mixes the two into the palette's ink.
# Run as a script (cmake -P) with SVG, OUT and SIZES (comma-separated) it renders one picture;
# with INK too, one rendering of it in that ink.

set(KES_PICTURE_SIZES 16 22 24 32 48 64 128 256)

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${SVG}" svg)
  string(REPLACE "," ";" SIZES "${SIZES}")
  # One rendering in the given ink instead ("#rrggbb"), to OUT.png: the tests' reference.
  if(DEFINED INK)
    string(REPLACE "currentColor" "${INK}" inked "${svg}")
    file(WRITE "${OUT}.svg" "${inked}")
    execute_process(COMMAND "${RSVG_CONVERT}" -w ${SIZES} -h ${SIZES} -a -f png -o "${OUT}.png"
      "${OUT}.svg" RESULT_VARIABLE rc)
    file(REMOVE "${OUT}.svg")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "rsvg-convert failed on ${SVG}")
    endif()
    return()
  endif()
  foreach(size IN LISTS SIZES)
    foreach(ink k w)
      if(ink STREQUAL "k")
        string(REPLACE "currentColor" "#000000" inked "${svg}")
      else()
        string(REPLACE "currentColor" "#ffffff" inked "${svg}")
      endif()
      file(WRITE "${OUT}.${ink}${size}.svg" "${inked}")
      execute_process(COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -a -f png
          -o "${OUT}.${ink}${size}.png" "${OUT}.${ink}${size}.svg"
        RESULT_VARIABLE rc)
      file(REMOVE "${OUT}.${ink}${size}.svg")
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "rsvg-convert failed on ${SVG} at ${size} pixels")
      endif()
    endforeach()
  endforeach()
  return()
endif()

function(kes_render_pictures out_qrc qrc)
  find_program(KES_RSVG_CONVERT rsvg-convert REQUIRED)
  get_filename_component(qrc_dir "${qrc}" DIRECTORY)
  get_filename_component(qrc_name "${qrc}" NAME)
  set(png_dir "${CMAKE_CURRENT_BINARY_DIR}/pictures")
  file(READ "${qrc}" content)
  string(REGEX MATCHALL "<file alias=\"[^\"]+\\.svg\">[^<]+</file>" entries "${content}")
  set(added "")
  set(outputs "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "<file alias=\"([^\"]+)\">([^<]+)</file>" "\\1;\\2" parts "${entry}")
    list(GET parts 0 alias)
    list(GET parts 1 file)
    set(svg "${qrc_dir}/${file}")
    set(pngs "")
    foreach(size IN LISTS KES_PICTURE_SIZES)
      foreach(ink k w)
        list(APPEND pngs "${png_dir}/${alias}.${ink}${size}.png")
        string(APPEND added
          "    <file alias=\"${alias}.${ink}${size}.png\">${png_dir}/${alias}.${ink}${size}.png</file>\n")
      endforeach()
    endforeach()
    string(REPLACE ";" "," sizes "${KES_PICTURE_SIZES}")
    add_custom_command(OUTPUT ${pngs}
      COMMAND ${CMAKE_COMMAND} -E make_directory "${png_dir}"
      COMMAND ${CMAKE_COMMAND} -DSVG=${svg} -DOUT=${png_dir}/${alias} "-DSIZES=${sizes}"
        -DRSVG_CONVERT=${KES_RSVG_CONVERT} -P "${CMAKE_SOURCE_DIR}/cmake/RenderPictures.cmake"
      DEPENDS "${svg}" "${CMAKE_SOURCE_DIR}/cmake/RenderPictures.cmake"
      VERBATIM)
    list(APPEND outputs ${pngs})
  endforeach()
  # The SVG entries stay (by absolute path); the renderings join them under the same prefix.
  string(REGEX REPLACE "(<file alias=\"[^\"]+\">)([^<]+)</file>" "\\1${qrc_dir}/\\2</file>"
    content "${content}")
  string(REPLACE "</qresource>" "${added}  </qresource>" content "${content}")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${qrc_name}")
  file(WRITE "${generated}.in" "${content}")
  configure_file("${generated}.in" "${generated}" COPYONLY)
  set_source_files_properties(${outputs} PROPERTIES GENERATED TRUE)
  set(${out_qrc} "${generated}" PARENT_SCOPE)
  set(${out_qrc}_FILES ${outputs} PARENT_SCOPE)
endfunction()
