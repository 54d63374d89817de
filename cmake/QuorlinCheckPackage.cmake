# Makes a package with cpack in the build folder and checks what it holds.
#   cmake -DMODE=deb|zip -DBUILD=<build folder> -DCPACK=<cpack> -DVERSION=<x.y.z>
#         -DWORK=<scratch folder> [-DLIBDIR=lib/<multiarch>] -P QuorlinCheckPackage.cmake
# deb: the native build's Debian package. Its files, its name and
# dependencies, the libraries' sonames, that the tool and the shared
# libraries are stripped and what the pkg-config file says are checked, and
# lintian (where installed) must report no error; then it is unpacked into a
# scratch root (dpkg -x) and the tool is run from there with an empty
# environment.
# zip: the DLL build's kit, one folder of exactly the files a mingw host
# builds against and runs from.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# expect_same(WHAT ACTUAL EXPECTED): two sorted lists, named in the message.
function(expect_same what actual expected)
  list(SORT actual)
  list(SORT expected)
  if(NOT actual STREQUAL expected)
    string(REPLACE ";" "\n  " actual "${actual}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "${what}:\n  ${actual}\nexpected:\n  ${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(TOUPPER ${MODE} generator)
execute_process(COMMAND ${CPACK} -G ${generator} -B ${WORK}/out WORKING_DIRECTORY ${BUILD}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack -G ${generator} failed (${status}):\n${out}${err}")
endif()

if(MODE STREQUAL "deb")
  file(GLOB package ${WORK}/out/quorlin_${VERSION}_*.deb)
  list(LENGTH package found)
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "expected one quorlin_${VERSION}_*.deb, found '${package}'")
  endif()

  # Every file, by its path (links by their own path too).
  run(sh -c "dpkg-deb --fsys-tarfile '${package}' | tar -t | grep -v '/$'")
  string(REGEX REPLACE "\n$" "" listed "${out}")
  string(REPLACE "\n" ";" listed "${listed}")
  set(lib ./usr/${LIBDIR})
  set(expected ./usr/bin/quorlin
    ${lib}/libquorlin.so ${lib}/libquorlin.so.0 ${lib}/libquorlin.so.${VERSION} ${lib}/libquorlin.a
    ${lib}/libtandrel.so ${lib}/libtandrel.so.0 ${lib}/libtandrel.so.${VERSION}
    ./usr/include/quorlin.h ./usr/include/tandrel.h ./usr/share/man/man1/quorlin.1.gz
    ./usr/share/doc/quorlin/copyright ./usr/share/doc/quorlin/changelog.gz ${lib}/pkgconfig/quorlin.pc
    ${lib}/cmake/Quorlin/QuorlinConfig.cmake ${lib}/cmake/Quorlin/QuorlinConfigVersion.cmake
    ${lib}/cmake/Quorlin/QuorlinTargets.cmake)
  # The targets file has one companion per build type.
  list(FILTER listed EXCLUDE REGEX "^${lib}/cmake/Quorlin/QuorlinTargets-[a-z]+\\.cmake$")
  expect_same("the package holds" "${listed}" "${expected}")

  run(dpkg-deb --field ${package} Package Version Architecture Depends)
  foreach(field "Package: quorlin" "Version: ${VERSION}" "Architecture: amd64" "libc6"
                "libstdc\\+\\+6")
    if(NOT out MATCHES "${field}")
      message(FATAL_ERROR "the package's control fields lack '${field}':\n${out}")
    endif()
  endforeach()

  set(root ${WORK}/root)
  run(dpkg -x ${package} ${root})
  foreach(library quorlin tandrel)
    run(readelf -d ${root}/usr/${LIBDIR}/lib${library}.so.${VERSION})
    if(NOT out MATCHES "Library soname: \\[lib${library}\\.so\\.0\\]")
      message(FATAL_ERROR "lib${library}.so.${VERSION} has no soname lib${library}.so.0:\n${out}")
    endif()
  endforeach()
  # Stripped: no symbol table, no debugging sections.
  foreach(file bin/quorlin ${LIBDIR}/libquorlin.so.${VERSION} ${LIBDIR}/libtandrel.so.${VERSION})
    run(readelf -S -W ${root}/usr/${file})
    if(out MATCHES "\\.symtab|\\.debug_")
      message(FATAL_ERROR "/usr/${file} in the package is not stripped:\n${out}")
    endif()
  endforeach()
  run(gzip -t ${root}/usr/share/man/man1/quorlin.1.gz)
  # pkg-config's folders under /usr itself, not relative to the file's folder.
  set(ENV{PKG_CONFIG_LIBDIR} ${root}/usr/${LIBDIR}/pkgconfig)
  foreach(variable includedir libdir)
    run(pkg-config --variable=${variable} quorlin)
    set(pc_${variable} "${out}")
  endforeach()
  if(NOT pc_includedir STREQUAL "/usr/include\n" OR NOT pc_libdir STREQUAL "/usr/${LIBDIR}\n")
    message(FATAL_ERROR "the package's quorlin.pc: includedir ${pc_includedir}, libdir ${pc_libdir}")
  endif()
  find_program(LINTIAN lintian)
  if(LINTIAN)
    run(${LINTIAN} --fail-on error ${package})
    message(STATUS "lintian:\n${out}")
  endif()

  # The tool as unpacked, with no LD_LIBRARY_PATH and no PATH.
  file(WRITE ${WORK}/abc "abc")
  run(env -i ${root}/usr/bin/quorlin crc ${WORK}/abc)
  if(NOT out STREQUAL "b73d8601  ${WORK}/abc\n")
    message(FATAL_ERROR "the unpacked tool printed '${out}'")
  endif()
  run(env -i ${root}/usr/bin/quorlin --version)
  if(NOT out STREQUAL "quorlin ${VERSION}\n")
    message(FATAL_ERROR "the unpacked tool's version is '${out}'")
  endif()
  run(env -i ${root}/usr/bin/quorlin --help)
elseif(MODE STREQUAL "zip")
  set(folder Quorlin-${VERSION}-win32)
  set(package ${WORK}/out/${folder}.zip)
  run(${CMAKE_COMMAND} -E tar tf ${package})
  string(REGEX REPLACE "\n$" "" listed "${out}")
  string(REPLACE "\n" ";" listed "${listed}")
  list(FILTER listed EXCLUDE REGEX "/$")
  set(expected)
  foreach(file Quorlin.dll TANDREL.dll libquorlin.dll.a libtandrel.dll.a Quorlin.def quorlin.h
               tandrel.h)
    list(APPEND expected ${folder}/${file})
  endforeach()
  expect_same("the kit holds" "${listed}" "${expected}")
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
