# Test helpers: every folder under tests/ that holds *_test.cpp files becomes one
# test program named after its path (tests/brisvel/kernel -> test_brisvel_kernel).
# Files named *_gltest.cpp need a real GL context and go into a second program of
# the folder (suffix _gl) that runs against the X display (Xvfb in CI). GL tests
# run without Mesa's on-disk shader cache: it is shared by every run of the user,
# and its writer thread, still storing a shader compiled in a test's last frame,
# can crash LeakSanitizer's scan at exit.
# The address sanitizer is told not to track the dynamic thread-local blocks of
# libraries (intercept_tls_get_addr=0): after the GL driver was loaded and
# unloaded by many tests, its record of them could hold a stale range whose scan
# crashed the leak check's thread-stopping tracer. Static thread-local storage
# and every stack are still scanned, and leaks are still found.

set(VELMORACK_SANITIZER_ENV
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0")

function(velmorack_add_test_dir dir)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name "${rel}")
  file(GLOB unit_sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB gl_sources CONFIGURE_DEPENDS ${dir}/*_gltest.cpp)
  if(unit_sources)
    add_executable(test_${name} ${unit_sources})
    target_link_libraries(test_${name} PRIVATE velmorack_testsupport)
    target_compile_options(test_${name} PRIVATE ${VELMORACK_WARNINGS})
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${VELMORACK_SANITIZER_ENV};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VELMORACK_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELMORACK_DATA_DIR=${CMAKE_BINARY_DIR}/data"
      TIMEOUT 900 LABELS unit)
  endif()
  if(gl_sources)
    add_executable(test_${name}_gl ${gl_sources})
    target_link_libraries(test_${name}_gl PRIVATE velmorack_testsupport)
    target_compile_options(test_${name}_gl PRIVATE ${VELMORACK_WARNINGS})
    add_test(NAME ${name}_gl COMMAND test_${name}_gl)
    set_tests_properties(${name}_gl PROPERTIES
      ENVIRONMENT "${VELMORACK_SANITIZER_ENV};SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1;MESA_SHADER_CACHE_DISABLE=true;VELMORACK_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELMORACK_DATA_DIR=${CMAKE_BINARY_DIR}/data"
      TIMEOUT 900 LABELS gl RESOURCE_LOCK xdisplay)
  endif()
endfunction()
