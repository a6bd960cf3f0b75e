# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# Checks that keep the layers apart (docs/ARCHITECTURE.md).

# Collects the link items of a target and of every target it links, transitively.
function(_mixtrel_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(type ${item} TYPE)
      set(links "")
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${item} LINK_LIBRARIES)
        if(direct)
          list(APPEND links ${direct})
        endif()
      endif()
      get_target_property(iface ${item} INTERFACE_LINK_LIBRARIES)
      if(iface)
        list(APPEND links ${iface})
      endif()
      foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(NOT link MATCHES "^\\$<")
          list(APPEND queue ${link})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when one of the given core targets links Qt, directly or through
# another target.
function(mixtrel_assert_without_qt)
  foreach(target IN LISTS ARGN)
    _mixtrel_link_closure(${target} links)
    foreach(link IN LISTS links)
      if(link MATCHES "^Qt[0-9]*::")
        message(FATAL_ERROR "${target} is a core without Qt, but it links ${link}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Runs scripts/check_layers.py in every build: an include that points up a layer fails it.
function(mixtrel_add_layer_check)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(stamp ${CMAKE_BINARY_DIR}/layers.ok)
  add_custom_command(OUTPUT ${stamp}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check_layers.py ${PROJECT_SOURCE_DIR}/src ${stamp}
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/scripts/check_layers.py
    COMMENT "Checking that every include points down a layer"
    VERBATIM)
  add_custom_target(mixtrel_layer_check ALL DEPENDS ${stamp})
endfunction()
