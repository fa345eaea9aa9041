# Each layer of Zelto is a target with an include root of its own, made in the build tree, that
# holds only that layer's headers under the prefix they are included by ("url/url.h",
# "shell/app.h", …). A target sees a layer's headers only by linking that layer, so an include
# against the direction of the layers does not compile.

set(zelto_include_roots ${PROJECT_BINARY_DIR}/include-roots)

# zelto_include_root(<target> <INTERFACE|PUBLIC|PRIVATE> <prefix> <directory> [HEADERS_ONLY])
# Makes <directory> includable as "<prefix>/…" by <target> (and, unless PRIVATE, by what links
# it). HEADERS_ONLY offers the headers directly inside <directory> and none of its subfolders:
# the portable shell's folder also holds the platform shells, which are layers of their own.
function(zelto_include_root target scope prefix directory)
  cmake_parse_arguments(arg "HEADERS_ONLY" "" "" ${ARGN})
  set(root ${zelto_include_roots}/${target})
  set(place ${root}/${prefix})
  if(arg_HEADERS_ONLY)
    file(GLOB headers CONFIGURE_DEPENDS ${directory}/*.h)
    file(REMOVE_RECURSE ${place})
    file(MAKE_DIRECTORY ${place})
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${place}/${name} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${place} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE_RECURSE ${place})
    file(CREATE_LINK ${directory} ${place} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
