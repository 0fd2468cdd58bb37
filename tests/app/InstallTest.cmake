# Installs the build into a staging folder (DESTDIR) and checks that everything a
# desktop needs is there, that the launcher entry runs the installed program, and
# that the installed program runs.
#   cmake -DBUILD_DIR=... -DSTAGE=... -DPREFIX=<the configured prefix> -P InstallTest.cmake
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGE}" ${CMAKE_COMMAND} --install "${BUILD_DIR}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
set(root "${STAGE}${PREFIX}")
foreach(path
    bin/quillfin
    lib/quillfin/glossmill
    lib/quillfin/quillfin-desktop
    lib/quillfin/libquillfin-desktop-services.so
    share/applications/com.varnocksoftware.Quillfin.desktop
    share/metainfo/com.varnocksoftware.Quillfin.metainfo.xml
    share/icons/hicolor/16x16/apps/com.varnocksoftware.Quillfin.png
    share/icons/hicolor/48x48/apps/com.varnocksoftware.Quillfin.png
    share/icons/hicolor/256x256/apps/com.varnocksoftware.Quillfin.png
    share/quillfin/Info.plist
    share/quillfin/menus/MenuBar.txt
    share/quillfin/help/index.html
    share/quillfin/windows/139.desc
    share/quillfin/Quillfin.png)
  if(NOT EXISTS "${root}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
foreach(path share/quillfin/desktop share/quillfin/icons share/quillfin/windows/QuitConfirmation.txt)
  if(EXISTS "${root}/${path}")
    message(FATAL_ERROR "installed but not for the resource folder: ${path}")
  endif()
endforeach()
file(READ "${root}/share/applications/com.varnocksoftware.Quillfin.desktop" entry)
if(NOT entry MATCHES "\nExec=${PREFIX}/bin/quillfin %U\n")
  message(FATAL_ERROR "the launcher entry does not run the installed program:\n${entry}")
endif()
if(entry MATCHES "MimeType=")
  message(FATAL_ERROR "the launcher entry claims a type or scheme:\n${entry}")
endif()
execute_process(COMMAND "${root}/bin/quillfin" --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0 OR NOT help MATCHES "--grab URL")
  message(FATAL_ERROR "the installed program does not run: ${status}\n${help}")
endif()
# A desktop start of the installed program runs the installed desktop
# application (here without a display or a session bus, which it says).
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        "DBUS_SESSION_BUS_ADDRESS=disabled:" "HOME=${STAGE}/home" "XDG_CONFIG_HOME=${STAGE}/home/.config"
                        "XDG_DATA_HOME=${STAGE}/home/.local/share" "XDG_CACHE_HOME=${STAGE}/home/.cache"
                        "QUILLFIN_SHARE_DIR=${root}/share/quillfin" "${root}/bin/quillfin"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 2 OR NOT errors MATCHES "there is no display")
  message(FATAL_ERROR "the installed program does not start the installed desktop application: ${status}\n${errors}")
endif()
file(REMOVE_RECURSE "${STAGE}")
