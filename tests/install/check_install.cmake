# cmake -P script: install, build the consumer both ways, run it.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# find_package(ZField CONFIG) and ZField::zfield.
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${FLAGS}"
    -DCMAKE_BUILD_TYPE=Debug)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/zfield_consumer)
if(NOT last_output MATCHES "^tab\\[3\\] 434146C9 shared\n$")
  message(FATAL_ERROR "unexpected output of the CMake consumer: ${last_output}")
endif()

# The installed command finds the installed libraries.
if(EXISTS ${prefix}/bin/zfield)
  run(${prefix}/bin/zfield --help)
endif()

# pkg-config.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig:${prefix}/lib64/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs zfield)
  string(STRIP "${last_output}" pkg_flags)
  separate_arguments(pkg_flags UNIX_COMMAND "${pkg_flags}")
  separate_arguments(extra UNIX_COMMAND "${FLAGS}")
  file(GLOB libdirs ${prefix}/lib ${prefix}/lib64)
  list(GET libdirs 0 libdir)
  run(${CXX} ${extra} ${CONSUMER_SOURCE}/main.cpp ${pkg_flags} -Wl,-rpath,${libdir}
      -o ${WORK_DIR}/pkg_consumer)
  run(${WORK_DIR}/pkg_consumer)
  if(NOT last_output MATCHES "^tab\\[3\\] 434146C9 shared\n$")
    message(FATAL_ERROR "unexpected output of the pkg-config consumer: ${last_output}")
  endif()
endif()
