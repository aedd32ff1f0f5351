# cmake -DFZ_ROOT=<checkout> -DFZ_LAYER_TABLE=<file> -P CheckLayers.cmake
#
# The table has a line "folder=reach" per layer, reach being the folders (comma
# separated) that the layer's files may include: its own and those below it. Fails,
# naming every file and #include, when a file of a layer includes a header of another
# layer's folder outside its reach. Includes of anything that is not a layer's folder
# (the standard library, third-party headers, generated files) are not its business.

cmake_minimum_required(VERSION 3.25)

file(STRINGS ${FZ_LAYER_TABLE} rows)
set(folders "")
foreach(row ${rows})
  string(REGEX REPLACE "=.*" "" folder "${row}")
  string(REGEX REPLACE "^[^=]*=" "" reach "${row}")
  string(REPLACE "," ";" reach "${reach}")
  string(MAKE_C_IDENTIFIER "${folder}" key)
  set(reach_${key} ${reach})
  list(APPEND folders ${folder})
endforeach()

set(faults "")
foreach(folder ${folders})
  string(MAKE_C_IDENTIFIER "${folder}" key)
  file(GLOB sources ${FZ_ROOT}/${folder}/*.h ${FZ_ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      get_filename_component(dir "${header}" DIRECTORY)
      if(dir IN_LIST folders AND NOT dir IN_LIST reach_${key})
        file(RELATIVE_PATH where ${FZ_ROOT} ${source})
        string(APPEND faults "\n  ${where} includes \"${header}\": ${folder} does not depend on ${dir}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "A layer reaches up (or sideways) past what it depends on:${faults}\n"
                      "Move the piece to the layer that owns it, or declare the dependency in the folder's "
                      "CMakeLists.txt if it runs downward.")
endif()
