# The install and package checks build a consumer and run the installed
# tool on this machine: not for a Linux build of another processor, whose
# programs run under an emulator, and not for a sanitizer build.
set(QUORLIN_INSTALL_TESTS OFF)
if(QUORLIN_TESTS AND NOT QUORLIN_SANITIZE AND (WIN32 OR NOT CMAKE_CROSSCOMPILING))
  set(QUORLIN_INSTALL_TESTS ON)
endif()

# What `cmake --install` puts in place.
#
# Native: the shared and static library, the stand-in memory library
# libtandrel.so, quorlin.h and tandrel.h, the quorlin tool and its manual
# page, a CMake package (find_package(Quorlin) gives Quorlin::quorlin and
# Quorlin::quorlin_static) and a pkg-config file (quorlin.pc).
#
# Win32: one folder, the install prefix itself, that a mingw host builds
# against and runs from as it is: Quorlin.dll and TANDREL.dll, their import
# libraries libquorlin.dll.a and libtandrel.dll.a, Quorlin.def, quorlin.h and
# tandrel.h.
#
# With the tests on, a staged install into the build tree is built against
# and run: examples/consumer with CMake and with pkg-config natively, the
# same program as a Windows host under Wine in the DLL build; natively the
# installed tool is run with an empty environment too.
#
# Packages (cpack in the build folder): natively `cpack -G DEB` makes
# quorlin_VERSION_ARCH.deb with all of the native install under /usr; in the
# DLL build `cpack -G ZIP` makes Quorlin-VERSION-win32.zip, the install
# folder as one folder. The tests make both and check what they hold
# (cmake/QuorlinCheckPackage.cmake).
# Libraries go to Debian's multiarch folder (lib/x86_64-linux-gnu) wherever
# the compiler names one, under any prefix: the .deb, made from a build
# configured for /usr/local, must hold them there under /usr, and the loader
# searches that folder under /usr/local too. (GNUInstallDirs would choose it
# for a /usr prefix alone.) -DCMAKE_INSTALL_LIBDIR=lib on the first
# configure keeps PREFIX/lib.
if(NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED QUORLIN_LIBDIR_CHOSEN)
  # A tree configured before this choice holds GNUInstallDirs' "lib".
  if(NOT DEFINED CMAKE_INSTALL_LIBDIR OR (DEFINED _GNUInstallDirs_LAST_CMAKE_INSTALL_PREFIX
                                          AND CMAKE_INSTALL_LIBDIR STREQUAL "lib"))
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
      "Object code libraries (lib/${CMAKE_LIBRARY_ARCHITECTURE})" FORCE)
  endif()
  set(QUORLIN_LIBDIR_CHOSEN ON CACHE INTERNAL "CMAKE_INSTALL_LIBDIR has its Quorlin default")
endif()
include(GNUInstallDirs)

set(QUORLIN_STAGE ${PROJECT_BINARY_DIR}/stage)
set(QUORLIN_CHECK_INSTALL ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/examples/consumer
  -DSTAGE=${QUORLIN_STAGE} -DCC=${CMAKE_C_COMPILER} -DLIBDIR=${CMAKE_INSTALL_LIBDIR})

# quorlin_check_install(MODE): the test package_MODE, which builds against
# the staged install in MODE (see cmake/QuorlinCheckInstall.cmake) and runs.
function(quorlin_check_install mode)
  if(NOT TEST package_stage)
    add_test(NAME package_stage
      COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${QUORLIN_STAGE})
    set_tests_properties(package_stage PROPERTIES FIXTURES_SETUP package)
  endif()
  add_test(NAME package_${mode}
    COMMAND ${QUORLIN_CHECK_INSTALL} -DMODE=${mode} -DWORK=${PROJECT_BINARY_DIR}/consumer-${mode}
            -P ${PROJECT_SOURCE_DIR}/cmake/QuorlinCheckInstall.cmake)
  set_tests_properties(package_${mode} PROPERTIES FIXTURES_REQUIRED package)
endfunction()

if(WIN32)
  # The import library (see cmake/QuorlinImportLibrary.cmake) comes from a
  # file that refers to every export arch/x86/quorlin.def lists, compiled as a
  # host compiles against quorlin.h.
  set(export_def ${PROJECT_SOURCE_DIR}/arch/x86/quorlin.def)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${export_def})
  file(STRINGS ${export_def} export_lines)
  set(exports)
  set(references)
  foreach(line IN LISTS export_lines)
    if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*).*[ \t]@([0-9]+)")
      list(APPEND exports ${CMAKE_MATCH_1}@${CMAKE_MATCH_2})
      string(APPEND references "  QuorlinImportSink = (void (*)(void))&${CMAKE_MATCH_1};\n")
    endif()
  endforeach()
  set(import_folder ${PROJECT_BINARY_DIR}/import)
  string(CONCAT import_names "#include \"quorlin.h\"\n"
    "void (*volatile QuorlinImportSink)(void);\n"
    "void QuorlinImportNames(void);\n"
    "void QuorlinImportNames(void) {\n${references}}\n")
  file(CONFIGURE OUTPUT ${import_folder}/import_names.c CONTENT "${import_names}")
  add_library(quorlin_import_names OBJECT ${import_folder}/import_names.c)
  target_include_directories(quorlin_import_names PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(quorlin_import_names PRIVATE ${QUORLIN_WARNINGS} -O0)

  set(import_library ${import_folder}/libquorlin.dll.a)
  set(import_def_file ${import_folder}/Quorlin.def)
  string(REPLACE ";" "," exports "${exports}")
  add_custom_command(OUTPUT ${import_library} ${import_def_file}
    COMMAND ${CMAKE_COMMAND} -DOBJECT=$<TARGET_OBJECTS:quorlin_import_names> -DEXPORTS=${exports}
            -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL} -DDEF=${import_def_file}
            -DLIBRARY=${import_library} -P ${PROJECT_SOURCE_DIR}/cmake/QuorlinImportLibrary.cmake
    DEPENDS quorlin_import_names $<TARGET_OBJECTS:quorlin_import_names>
            ${PROJECT_SOURCE_DIR}/cmake/QuorlinImportLibrary.cmake
    COMMENT "Making the import library of Quorlin.dll")
  add_custom_target(quorlin_import_library ALL DEPENDS ${import_library})

  install(TARGETS quorlin_dll tandrel RUNTIME DESTINATION .)
  install(FILES ${import_library} ${import_def_file} include/quorlin.h include/tandrel.h
    DESTINATION .)
  install(FILES $<TARGET_PROPERTY:tandrel_import,INTERFACE_LINK_LIBRARIES> DESTINATION .
    RENAME libtandrel.dll.a)

  if(QUORLIN_TESTS)
    quorlin_check_install(win32)
    set_tests_properties(package_win32 PROPERTIES FIXTURES_REQUIRED "package;wine"
      ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix;WINEDEBUG=-all")
  endif()
else()
  # libquorlin.so finds libtandrel.so beside it, and the tool finds it in
  # the library folder beside its own, wherever the tree is put: from any
  # prefix, before ldconfig has run, with an empty environment.
  set_target_properties(quorlin PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 0
    INSTALL_RPATH "$ORIGIN")
  file(RELATIVE_PATH bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(quorlin_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  set_target_properties(quorlin_static PROPERTIES EXPORT_NAME quorlin_static)
  foreach(lib quorlin quorlin_static)
    target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  endforeach()

  install(TARGETS quorlin quorlin_static tandrel EXPORT QuorlinTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(TARGETS quorlin_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES include/quorlin.h include/tandrel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  # The manual page compressed, as man finds it and Debian ships it (-n: no
  # name or time stamp in it, so the same page gives the same file).
  set(man_page ${PROJECT_BINARY_DIR}/quorlin.1.gz)
  add_custom_command(OUTPUT ${man_page}
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/tool/quorlin.1 > ${man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/tool/quorlin.1 COMMENT "Compressing the manual page")
  add_custom_target(quorlin_man_page ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # What a Debian package's documentation folder must hold; the .deb's
  # changelog is its own (cmake/debian/changelog.in).
  set(QUORLIN_MAINTAINER "Quorlin developers <quorlin@users.noreply.invalid>")
  configure_file(cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
    COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/debian/changelog
            > ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog)
  add_custom_target(quorlin_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
  install(FILES cmake/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorlin)

  include(CMakePackageConfigHelpers)
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quorlin)
  install(EXPORT QuorlinTargets NAMESPACE Quorlin:: DESTINATION ${package_dir})
  configure_package_config_file(cmake/QuorlinConfig.cmake.in
    ${PROJECT_BINARY_DIR}/QuorlinConfig.cmake INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuorlinConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/QuorlinConfig.cmake
    ${PROJECT_BINARY_DIR}/QuorlinConfigVersion.cmake DESTINATION ${package_dir})

  # The pkg-config file names the prefix it is installed under, which is
  # known when installing alone (`cmake --install --prefix P`, or /usr in the
  # .deb): its folders come out as P/include and P/lib/..., not as paths
  # relative to the file's own folder.
  set(pc_template ${PROJECT_BINARY_DIR}/quorlin.pc.in)
  set(QUORLIN_PREFIX @QUORLIN_PREFIX@)  # filled in when installing
  configure_file(cmake/quorlin.pc.in ${pc_template} @ONLY)
  install(CODE "set(QUORLIN_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${pc_template}\" \"${PROJECT_BINARY_DIR}/pkgconfig/quorlin.pc\" @ONLY)")
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/quorlin.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

  # A sanitizer build's library needs its runtime in every program that loads
  # it; such a build is for finding faults, not for installing.
  if(QUORLIN_INSTALL_TESTS)
    quorlin_check_install(cmake)
    quorlin_check_install(pkgconfig)
    quorlin_check_install(tool)
  endif()
endif()

# Packages. The DEB holds what the native install holds, under /usr, and
# depends on the C and C++ runtimes it links (dpkg-shlibdeps finds them);
# the ZIP holds the DLL kit in one folder named after it.
set(CPACK_PACKAGE_NAME quorlin)
set(CPACK_PACKAGE_VENDOR "Quorlin")
set(CPACK_PACKAGE_CONTACT "Quorlin developers <quorlin@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Quorlin-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Installed with DESTDIR, so that the install sees its real prefix (/usr),
  # which the pkg-config file names.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX /usr)
  # The tool and the shared libraries without their symbols and debugging
  # sections, as Debian ships them.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Nine routines over raw memory (search, compare, move, CRC, keyed
transforms, text normalisation and modular exponentiation), each with
variants for the processor's instruction sets, chosen when the library is
loaded. The package holds the shared and static libraries, their headers,
CMake and pkg-config files, and the quorlin command-line tool.")
  # The loader's cache is rebuilt by dpkg's ldconfig trigger.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libquorlin.so and the tool need libtandrel.so.0, which the package holds itself.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${PROJECT_BINARY_DIR}/tandrel ${PROJECT_BINARY_DIR})
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()
include(CPack)

if(QUORLIN_INSTALL_TESTS)
  if(WIN32)
    set(package_mode zip)
  else()
    set(package_mode deb)
  endif()
  add_test(NAME package_${package_mode}
    COMMAND ${CMAKE_COMMAND} -DMODE=${package_mode} -DBUILD=${PROJECT_BINARY_DIR}
            -DCPACK=${CMAKE_CPACK_COMMAND} -DVERSION=${PROJECT_VERSION}
            -DWORK=${PROJECT_BINARY_DIR}/package-check -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/QuorlinCheckPackage.cmake)
endif()
