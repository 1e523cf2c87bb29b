# Header-only libraries from Debian (CLI11, nlohmann-json) for both builds. The MinGW build
# cannot have /usr/include on its include path (glibc's headers would come with it), so it gets
# a folder of its own that holds only the library's folder, as a link.
function(darvex_header_only target folder)
  find_path(DARVEX_HEADERS_${folder} ${folder} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT DARVEX_HEADERS_${folder})
    message(FATAL_ERROR "${folder}/ not found in /usr/include: run scripts/setup.sh")
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(own ${PROJECT_BINARY_DIR}/header-only/${folder})
    if(NOT EXISTS ${own}/${folder})
      file(MAKE_DIRECTORY ${own})
      file(CREATE_LINK ${DARVEX_HEADERS_${folder}}/${folder} ${own}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} SYSTEM PRIVATE ${own})
  endif()
endfunction()
