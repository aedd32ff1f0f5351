# The layers of the code: one static library per source folder, linked only to the
# layers below it. A layer that reaches up does not link (a test program links the
# layer it tests and nothing above it), and the fz_layers check of every build refuses
# an #include of a folder the layer does not depend on, before the linker sees it.
#
#   fz_layer(fz_platform_store FOLDER platform/store DEPENDS fz_platform_core LIBS SQLite::SQLite3)
#
# DEPENDS names layers (or groups of layers, fz_layer_group) declared before it, so the
# declared graph has no cycle; LIBS are third-party libraries.

function(fz_declare_layer name folder)
  set_property(GLOBAL APPEND PROPERTY FZ_LAYERS ${name})
  set_target_properties(${name} PROPERTIES FZ_FOLDER "${folder}" FZ_DEPENDS "${ARGN}")
  foreach(dep ${ARGN})
    get_property(declared GLOBAL PROPERTY FZ_LAYERS)
    if(NOT dep IN_LIST declared)
      message(FATAL_ERROR "layer ${name} depends on ${dep}, which is not a layer declared before it")
    endif()
  endforeach()
endfunction()

# A file X.web.cpp is the browser build's X.cpp: it takes its place there, and is left
# out of every other build.
function(fz_pick_platform_sources var)
  set(picked "")
  foreach(file ${${var}})
    if(file MATCHES "\\.web\\.cpp$")
      if(EMSCRIPTEN)
        list(APPEND picked ${file})
      endif()
    else()
      string(REGEX REPLACE "\\.cpp$" ".web.cpp" web ${file})
      if(NOT EMSCRIPTEN OR NOT EXISTS ${web})
        list(APPEND picked ${file})
      endif()
    endif()
  endforeach()
  set(${var} ${picked} PARENT_SCOPE)
endfunction()

function(fz_layer name)
  cmake_parse_arguments(L "" "FOLDER" "DEPENDS;LIBS;SOURCES" ${ARGN})
  if(NOT L_SOURCES)
    fz_glob(L_SOURCES ${CMAKE_SOURCE_DIR}/${L_FOLDER}/*.cpp)
    fz_pick_platform_sources(L_SOURCES)
  endif()
  if(NOT L_SOURCES)
    set(L_SOURCES ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} ${L_LIBS})
  fz_warnings(${name})
  fz_declare_layer(${name} ${L_FOLDER} ${L_DEPENDS})
endfunction()

# A name for several layers at once (the whole engine, the whole game).
function(fz_layer_group name)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
  fz_declare_layer(${name} "" ${ARGN})
endfunction()

# Every folder a layer may include: its own and those of every layer below it.
function(fz_layer_reach name out)
  set(reach "")
  set(todo ${name})
  while(todo)
    list(POP_FRONT todo layer)
    if(layer IN_LIST reach)
      continue()
    endif()
    list(APPEND reach ${layer})
    get_target_property(deps ${layer} FZ_DEPENDS)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(folders "")
  foreach(layer ${reach})
    get_target_property(folder ${layer} FZ_FOLDER)
    if(folder)
      list(APPEND folders ${folder})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The build step that reads the #include lines of every layer's files. It runs again
# whenever one of them changes.
function(fz_check_layers)
  get_property(layers GLOBAL PROPERTY FZ_LAYERS)
  set(table "")
  set(files "")
  set(owned "")
  foreach(layer ${layers})
    get_target_property(folder ${layer} FZ_FOLDER)
    if(NOT folder)
      continue()
    endif()
    fz_layer_reach(${layer} reach)
    string(REPLACE ";" "," reach "${reach}")
    string(APPEND table "${folder}=${reach}\n")
    list(APPEND owned ${folder})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(table_file ${CMAKE_BINARY_DIR}/layers.txt)
  file(WRITE ${table_file}.tmp "${table}")
  configure_file(${table_file}.tmp ${table_file} COPYONLY)
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFZ_ROOT=${CMAKE_SOURCE_DIR} -DFZ_LAYER_TABLE=${table_file} -P
            ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${table_file} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that every layer includes only the layers below it"
    VERBATIM)
  add_custom_target(fz_layers ALL DEPENDS ${stamp})
  # The check comes before the code it checks is compiled.
  foreach(layer ${layers})
    get_target_property(type ${layer} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${layer} fz_layers)
    endif()
  endforeach()
endfunction()
