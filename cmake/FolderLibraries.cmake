# One static library per folder of src/, PREFIX followed by the folder's name, of the
# folder's sources (its unit tests and its main.cc left out), in the order of the folders
# that src/folder_order.txt writes down: each folder's library links the folders on the
# level below its own, and through them every folder to its left; a folder beside the
# order links the folders it names. The build's own graph of the libraries is then the
# order that scripts/check-includes holds every include line to. The libraries' names are
# left in RINGSTAY_FOLDER_LIBRARIES.
function(ringstay_folder_libraries prefix source_root)
  set(order ${source_root}/folder_order.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${order})
  # The levels of src/ itself: platform/'s own folders are part of its one library.
  file(STRINGS ${order} lines REGEX "^[a-z_ :]+$")
  set(below "")
  set(libraries "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([a-z_]+): *(.*)$")
      set(folders ${CMAKE_MATCH_1})
      separate_arguments(uses UNIX_COMMAND "${CMAKE_MATCH_2}")
    else()
      separate_arguments(folders UNIX_COMMAND "${line}")
      set(uses ${below})
      set(below ${folders})
    endif()
    list(TRANSFORM uses PREPEND ${prefix})
    foreach(folder IN LISTS folders)
      file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_root}/${folder}/*.cc)
      list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cc$")
      add_library(${prefix}${folder} STATIC ${sources})
      target_link_libraries(${prefix}${folder} PUBLIC ${uses})
      list(APPEND libraries ${prefix}${folder})
    endforeach()
  endforeach()
  set(RINGSTAY_FOLDER_LIBRARIES ${libraries} PARENT_SCOPE)
endfunction()
