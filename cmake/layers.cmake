# The layers of src/: one library per folder, velmorada_<folder>, linking only the folders it is
# declared to use. The same declaration is written to layers.txt in the build tree, which the
# layering check (tests/layers/) reads, so what the linker allows and what the check allows cannot
# drift apart.

# velmorada_layer(<folder> [USES <folder>...] [LIBS <library>...]): the library of src/<folder>,
# made of the folder's .cpp files (an interface library when it has none), with the folders it
# uses and the third-party libraries it needs.
function(velmorada_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "USES;LIBS")
  velmorada_layer_uses(${folder} ${layer_USES})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  set(target velmorada_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} ${scope} ${velmorada_${folder}_uses} ${layer_LIBS})
  set_property(GLOBAL APPEND PROPERTY VELMORADA_LAYER_LIBRARIES ${target})
endfunction()

# velmorada_layer_uses(<folder> <folder>...): declares the folders src/<folder> may use, for a
# folder that builds its own targets (the shell); sets velmorada_<folder>_uses to their libraries.
function(velmorada_layer_uses folder)
  list(JOIN ARGN " " uses)
  set_property(GLOBAL APPEND PROPERTY VELMORADA_LAYERS "${folder}: ${uses}")
  list(TRANSFORM ARGN PREPEND velmorada_ OUTPUT_VARIABLE libraries)
  set(velmorada_${folder}_uses ${libraries} PARENT_SCOPE)
endfunction()

# Writes the declared graph as lines "<folder>: <folder> ...", once every folder is declared.
function(velmorada_write_layers file)
  get_property(layers GLOBAL PROPERTY VELMORADA_LAYERS)
  list(JOIN layers "\n" text)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}\n" @ONLY)
endfunction()
