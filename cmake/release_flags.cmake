# Flags for what ships: no build folders in the objects, Debian's hardening
# flags on Linux, and the PE image's own hardening on Windows.

# Compiler flags only, not the resource compiler's.
set(PORTPOLL_COMPILERS "$<COMPILE_LANGUAGE:C,CXX>")

# Objects name sources by their path inside the tree, so that a build in
# another folder gives the same bytes.
add_compile_options(
  "$<${PORTPOLL_COMPILERS}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
  "$<${PORTPOLL_COMPILERS}:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")

# Sets COMPILE and LINK to Debian's hardening flags, less the optimisation
# and debug information, which stay the build type's, and its prefix map.
function(portpoll_debian_hardening_flags compile link)
  find_program(PORTPOLL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(PORTPOLL_DPKG_BUILDFLAGS)
    # bindnow is not among Debian's defaults; +all adds it.
    foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
          ${PORTPOLL_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(${kind} UNIX_COMMAND "${flags}")
    endforeach()
  else()
    # What dpkg-buildflags gives on Debian 12 for amd64 with hardening=+all
    # (PIE is the compiler's default there).
    set(CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
    set(CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
    set(LDFLAGS -Wl,-z,relro -Wl,-z,now)
  endif()
  set(compile_flags ${CPPFLAGS} ${CXXFLAGS})
  list(FILTER compile_flags EXCLUDE REGEX "^-(O.*|g)$")
  # Its prefix map names the build folder from the source folder's top,
  # which would put the folder's name into the debug information and so
  # into the build ID; the maps above leave it out.
  list(FILTER compile_flags EXCLUDE REGEX "^-f(file|debug)-prefix-map=")

  # Debian 12's dpkg-buildflags predates its stack-clash and branch
  # protection (dpkg 1.22), which hardening-check looks for; later ones give
  # these on amd64, so they are added where the compiler has them.
  include(CheckCXXCompilerFlag)
  foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "PORTPOLL_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag} AND NOT flag IN_LIST compile_flags)
      list(APPEND compile_flags ${flag})
    endif()
  endforeach()
  set(${compile} ${compile_flags} PARENT_SCOPE)
  set(${link} ${LDFLAGS} PARENT_SCOPE)
endfunction()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # The sanitizers and coverage bring their own instrumentation, which the
  # stack protector and fortified calls would get in the way of.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize|--coverage|-fprofile-arcs")
    set(PORTPOLL_HARDENING_DEFAULT OFF)
  else()
    set(PORTPOLL_HARDENING_DEFAULT ON)
  endif()
  option(PORTPOLL_HARDENING "Build optimised configurations with Debian's hardening flags"
    ${PORTPOLL_HARDENING_DEFAULT})
  if(PORTPOLL_HARDENING)
    portpoll_debian_hardening_flags(PORTPOLL_HARDENING_COMPILE PORTPOLL_HARDENING_LINK)
    # _FORTIFY_SOURCE needs an optimised build.
    set(PORTPOLL_OPTIMISED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    add_compile_options(
      "$<$<AND:${PORTPOLL_OPTIMISED},${PORTPOLL_COMPILERS}>:${PORTPOLL_HARDENING_COMPILE}>")
    add_link_options("$<${PORTPOLL_OPTIMISED}:${PORTPOLL_HARDENING_LINK}>")
  endif()
endif()

if(WIN32)
  # A fixed PE time stamp (none), an image that may be moved, with its
  # relocations, and data that cannot be run. Not the stack protector: its
  # runtime seeds the guard through advapi32, a DLL the program does not
  # otherwise load.
  add_link_options(-Wl,--no-insert-timestamp -Wl,--dynamicbase -Wl,--nxcompat)
  # The oldest Windows the header admits: Vista (6.0), the first with
  # GetTickCount64; cmake/windows_imports.txt dates every import.
  add_link_options(-Wl,--major-os-version,6 -Wl,--minor-os-version,0
    -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,0)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
endif()
