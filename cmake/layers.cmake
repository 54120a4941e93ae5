# The layers of the program, lowest first: ui (controls) <- core (shared
# logic, no window) <- spy, tools, capture, browser, updater (each a page or
# program of its own, never using another) <- shell (Korrin's main window,
# which only composes). A folder includes from its own layer's folder and the
# layers below; a library links only libraries below it. Both are checked:
# the links when CMake configures, the includes at every build.

set(KORRIN_LAYER_ui 0)
set(KORRIN_LAYER_core 1)
foreach(subsystem spy tools capture browser updater)
  set(KORRIN_LAYER_${subsystem} 2)
endforeach()
set(KORRIN_LAYER_shell 3)

# korrin_layer(target folder): the folder (layer) a library belongs to.
function(korrin_layer target folder)
  set_property(GLOBAL APPEND PROPERTY KORRIN_LAYERED_TARGETS ${target})
  set_property(TARGET ${target} PROPERTY KORRIN_FOLDER ${folder})
endfunction()

# Fails the configuration when a layered target links a library of its own
# layer (another folder) or of a layer above.
function(korrin_check_layer_links)
  get_property(targets GLOBAL PROPERTY KORRIN_LAYERED_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} KORRIN_FOLDER)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(link_folder ${link} KORRIN_FOLDER)
      if(NOT link_folder)
        continue()
      endif()
      if(link_folder STREQUAL folder)
        continue()
      endif()
      if(NOT KORRIN_LAYER_${link_folder} LESS KORRIN_LAYER_${folder})
        message(FATAL_ERROR "${target} (${folder}/) links ${link} (${link_folder}/): "
                            "a folder uses only the layers below it (ui <- core <- subsystems <- shell)")
      endif()
    endforeach()
  endforeach()
endfunction()
