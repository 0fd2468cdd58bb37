# The engine (platform core and network, foundation, crawl) runs with no display
# and without the desktop's libraries: fail the configuration when any of its
# targets links the window toolkit or a desktop library, directly or through
# another target.
# Every target, pkg-config name, library file and include folder that target links,
# directly or through other targets, appended to the list out_var. Each target is
# walked once, whatever path leads to it.
function(quillfin_collect_links target out_var)
  set(seen "${${out_var}}")
  set(walked "")
  _quillfin_walk_links(${target} seen walked)
  set(${out_var} "${seen}" PARENT_SCOPE)
endfunction()

function(_quillfin_walk_links target seen_var walked_var)
  set(seen "${${seen_var}}")
  set(walked "${${walked_var}}")
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  if(target IN_LIST walked)
    return()
  endif()
  list(APPEND walked ${target})
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${target} ${property})
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:x> wraps private links of static libraries.
      string(REGEX REPLACE "^[$]<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link IN_LIST seen)
        list(APPEND seen "${link}")
      endif()
      if(TARGET ${link})
        get_target_property(pkg_libs ${link} INTERFACE_LINK_LIBRARIES)
        get_target_property(pkg_includes ${link} INTERFACE_INCLUDE_DIRECTORIES)
        list(APPEND seen "${pkg_libs}" "${pkg_includes}")
        _quillfin_walk_links(${link} seen walked)
      elseif(link MATCHES "^PkgConfig::(.+)$" AND folder)
        # A pkg-config target is seen only in the folder that made it (and
        # below): read what it links from that folder's variables instead.
        foreach(suffix LINK_LIBRARIES LIBRARIES INCLUDE_DIRS)
          get_directory_property(pkg_values DIRECTORY ${folder} DEFINITION ${CMAKE_MATCH_1}_${suffix})
          list(APPEND seen ${pkg_values})
        endforeach()
      endif()
    endforeach()
  endforeach()
  set(${seen_var} "${seen}" PARENT_SCOPE)
  set(${walked_var} "${walked}" PARENT_SCOPE)
endfunction()

function(quillfin_check_no_toolkit)
  foreach(target IN LISTS ARGN)
    set(links "")
    quillfin_collect_links(${target} links)
    foreach(link IN LISTS links)
      if(link MATCHES "(^|[/:_-])(gtk|gdk-3|gtk-3|GTK|webkit2gtk)")
        message(FATAL_ERROR "${target} links the window toolkit through '${link}': "
                            "the engine must run with no display.")
      endif()
    endforeach()
  endforeach()
endfunction()

# The engine's targets link no desktop library either: no cairo, poppler or
# gdk-pixbuf (pictures), no libsecret (the keyring), no GTK, and none of the
# targets that bring them. What the crawl needs of the desktop it asks through
# foundation's DesktopServices.h.
function(quillfin_check_engine_links)
  foreach(target IN LISTS ARGN)
    set(links "")
    quillfin_collect_links(${target} links)
    foreach(link IN LISTS links)
      # Targets, pkg-config names, library files and include folders alike:
      # PkgConfig::CAIRO, /usr/lib/.../libsecret-1.so, /usr/include/gdk-pixbuf-2.0.
      string(TOLOWER "${link}" name)
      if(name MATCHES "(^|[/:_-])(lib)?(cairo|poppler|gdk-pixbuf|gdk_pixbuf|gdkpixbuf|secret|gtk|gdk-3|webkit2gtk)"
         OR name MATCHES "^(platform_graphics|platform_desktop|platform_gtk|foundation_desktop)$")
        message(FATAL_ERROR "${target} links a desktop library through '${link}': "
                            "the engine must run without the desktop's libraries.")
      endif()
    endforeach()
  endforeach()
endfunction()
