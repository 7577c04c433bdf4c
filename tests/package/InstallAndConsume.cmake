# cmake -P: installs LUMO_BUILD_DIR into SCRATCH/prefix and builds the
# consumer in CONSUMER_DIR against it, with CMake and with pkg-config.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/home)
set(prefix ${SCRATCH}/prefix)
set(libdir ${prefix}/${LUMO_LIBDIR})
# Nothing of the run touches a real user's settings or screen: the programs
# run as on a machine without a display.
set(env ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=LUMO_DISPLAY HOME=${SCRATCH}/home
  XDG_CONFIG_HOME=${SCRATCH}/home/.config)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_match what text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: expected \"${pattern}\" in:\n${text}")
  endif()
endfunction()

# Runs a consumer program headless for a moment, then stops it with
# SIGTERM as Ctrl+C would: it must say there is no display, quit through
# its windows and end with status 0.
function(check_program what program)
  run("${what}" ${env} timeout --preserve-status -s TERM 2 ${program})
  expect_match("${what} stderr" "${err}" "no display")
  expect_match("${what} stdout" "${out}" "counter: 0 clicks")
endfunction()

# 1. Install.
run("install" ${CMAKE_COMMAND} --install ${LUMO_BUILD_DIR} --prefix ${prefix})
foreach(file lib/liblumo.so.3 lib/libbe.so.3 lib/cmake/Lumo/LumoConfig.cmake
             lib/pkgconfig/lumo.pc include/lumo/LumoBox.h include/be/app/Message.h
             include/be/testing/PlatformTesting.h)
  string(REPLACE "lib/" "${LUMO_LIBDIR}/" file ${file})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(internal HelptextFilter.h LumoIntrnLoc.h LUMOApplication.h)
  if(EXISTS ${prefix}/include/lumo/${internal})
    message(FATAL_ERROR "internal header installed: ${internal}")
  endif()
endforeach()

# 2. The installed library still launches by itself: without a terminal its
# About alert takes its only button at once.
run("launching liblumo.so" ${env} ${libdir}/liblumo.so)
expect_match("liblumo.so" "${out}${err}" "LUMO layout library v[0-9]+\\.[0-9]+\\.[0-9]+")

# 3. find_package(Lumo): configure, build warning-free, run its tests.
run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${SCRATCH}/build
  -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_CXX_FLAGS=-Werror)
run("building the consumer" ${CMAKE_COMMAND} --build ${SCRATCH}/build)
run("testing the consumer" ${env}
  ${CMAKE_CTEST_COMMAND} --test-dir ${SCRATCH}/build --output-on-failure)
check_program("counter (CMake)" ${SCRATCH}/build/counter)

# 4. pkg-config, by hand: flags, link order and an rpath for the prefix.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config is not installed")
endif()
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run("pkg-config" ${PKG_CONFIG} --cflags --libs lumo)
separate_arguments(flags UNIX_COMMAND "${out}")
run("building with pkg-config" ${CXX} -std=c++17 -Wall -Wextra -Werror
  ${CONSUMER_DIR}/main.cpp ${flags} -Wl,-rpath,${libdir} -o ${SCRATCH}/counter-pc)
check_program("counter (pkg-config)" ${SCRATCH}/counter-pc)

# 5. Every installed header compiles warning-free with the flags a user
# gets, each one first in a file of its own (so it includes what it needs).
run("pkg-config" ${PKG_CONFIG} --cflags lumo lumo-testing)
separate_arguments(flags UNIX_COMMAND "${out}")
file(GLOB headers ${prefix}/include/lumo/*.h ${prefix}/include/be/*/*.h)
set(checks)
foreach(header ${headers})
  get_filename_component(name ${header} NAME_WE)
  get_filename_component(folder ${header} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  set(source ${SCRATCH}/headers/${folder}_${name}.cpp)
  file(WRITE ${source} "#include <${name}.h>\n")
  list(APPEND checks ${source})
endforeach()
run("compiling every installed header" ${CXX} -std=c++17 -Wall -Wextra -Werror -fsyntax-only
  ${flags} ${checks})
