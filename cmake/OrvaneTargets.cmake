# Helpers shared by every folder: one static library per source folder, one
# test executable per test folder. Sources are picked up by glob so that a new
# file needs no edit here.

set(ORVANE_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-error=deprecated-declarations)

# Libraries the program opens itself at their first use (SharedLibrary), so
# that a process that never needs them never maps them: built into one folder
# that every program of the build finds through its run path; installed, they
# go beside the speech runtime's libraries, where the program's run path leads.
set(ORVANE_MODULE_DIR "${CMAKE_BINARY_DIR}/lib/orvane")
list(APPEND CMAKE_BUILD_RPATH "${ORVANE_MODULE_DIR}")

# orvane_loads_module(<library> <module>): code of <library> opens <module>,
# which is then built before it.
function(orvane_loads_module library module)
  add_dependencies(${library} ${module})
endfunction()

# The tests' own code is compiled without optimisation whatever the build type:
# the optimiser's check is on the application's code they call, in the
# libraries; at -O2 with the sanitizers the code GoogleTest's assertions expand
# to takes about twice as long to compile as at -O0.
set(ORVANE_TEST_CODE_OPTIONS -O0)

# Sources are compiled in batches: a batch is a file in the build folder that
# includes up to ORVANE_BATCH_SIZE sources of one target, so what they have in
# common (the standard library, Qt, GoogleTest and the code instantiated from
# them) is parsed and generated once per batch instead of once per source.
# Sources of one target therefore keep their file-local names (anonymous
# namespace, static) distinct. The batch includes each source by its path
# below the source folder, so the compiler cache shares batches between
# clones and worktrees as it shares single sources (CMake's UNITY_BUILD writes
# absolute paths). GCC's -Wsubobject-linkage is off for batches: every source
# in one is an included file, where GCC takes a class deriving from a fixture
# in an anonymous namespace for a header's fault. Compiled alone: a source
# that declares a QObject (moc output included at its end), and one that
# includes X11 or GLib headers, whose macros (Bool, Status, None) and field
# names (signals) break Qt's headers in the sources after it, and one whose
# SKIP_UNITY_BUILD_INCLUSION property is set (to give it options of its own).
set(ORVANE_BATCH_SIZE 16 CACHE STRING "Sources of a target compiled together (1: each alone)")

# orvane_batched_sources(<out-var> <target> <sources...>)
function(orvane_batched_sources out target)
  set(alone)
  set(batched)
  foreach(source ${ARGN})
    file(STRINGS "${source}" alone_reason REGEX "Q_OBJECT|Q_GADGET|^#[ \t]*include[ \t]*<(X11/|glib|gio/|atspi/)")
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(alone_reason OR skip OR ORVANE_BATCH_SIZE LESS_EQUAL 1)
      list(APPEND alone "${source}")
    else()
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${source}")
      list(APPEND batched "${relative}")
    endif()
  endforeach()
  list(SORT batched)
  list(LENGTH batched count)
  set(result ${alone})
  set(first 0)
  while(first LESS count)
    list(SUBLIST batched ${first} ${ORVANE_BATCH_SIZE} members)
    list(TRANSFORM members PREPEND "#include \"")
    list(TRANSFORM members APPEND "\"\n")
    string(JOIN "" content ${members})
    math(EXPR index "${first} / ${ORVANE_BATCH_SIZE}")
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch${index}.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "${content}" @ONLY)
    set_source_files_properties("${file}" PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    list(APPEND result "${file}")
    math(EXPR first "${first} + ${ORVANE_BATCH_SIZE}")
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# orvane_library(<name> DIR <dir> [DEPS <targets...>])
function(orvane_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${ARG_DIR}/*.h")
  if(sources)
    orvane_batched_sources(sources ${name} ${sources})
    add_library(${name} STATIC ${sources} ${headers})
    target_compile_options(${name} PRIVATE ${ORVANE_WARNINGS})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# orvane_desktop_scenario(<tests...> [PROGRAM <target>]): tests that start a
# private desktop of their own (X server, window manager, buses; see
# kit/tests/support) run one at a time. Side by side, their applications
# starve each other on a busy machine and a wait for a window or an answer
# ends in a failure that is nobody's fault. They carry the label "desktop"
# and their programs (the tests' own targets, or PROGRAM) are built by the
# target orvane_desktop_scenarios, so that make test runs them while the
# rest of the build goes on; they also start before the other tests (a high
# cost, used until CTest has measured them). Without ORVANE_DESKTOP_SCENARIOS
# they are neither built nor run (listed as disabled).
define_property(GLOBAL PROPERTY ORVANE_DESKTOP_PROGRAMS BRIEF_DOCS "desktop scenario programs" FULL_DOCS "targets")
function(orvane_desktop_scenario)
  cmake_parse_arguments(ARG "" "PROGRAM" "" ${ARGN})
  set(tests ${ARG_UNPARSED_ARGUMENTS})
  set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK orvane_desktop COST 1000 LABELS desktop)
  set(programs ${ARG_PROGRAM})
  foreach(test ${tests})
    if(TARGET ${test})
      list(APPEND programs ${test})
    endif()
  endforeach()
  if(ORVANE_DESKTOP_SCENARIOS)
    set_property(GLOBAL APPEND PROPERTY ORVANE_DESKTOP_PROGRAMS ${programs})
  else()
    set_tests_properties(${tests} PROPERTIES DISABLED ON)
    foreach(program ${programs})
      set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL ON)
    endforeach()
  endif()
endfunction()

# orvane_desktop_scenarios_target(): the target that builds every desktop
# scenario's program (called once every folder has been added).
function(orvane_desktop_scenarios_target)
  get_property(programs GLOBAL PROPERTY ORVANE_DESKTOP_PROGRAMS)
  list(REMOVE_DUPLICATES programs)
  add_custom_target(orvane_desktop_scenarios)
  if(programs)
    add_dependencies(orvane_desktop_scenarios ${programs})
  endif()
endfunction()

# The test support a test binary starts its desktop with: a binary linking
# one of these directly is a desktop scenario without saying so.
set(ORVANE_DESKTOP_SUPPORT orvane_desktop_test_support orvane_desktop_fixture orvane_tray_test_support)

# orvane_tests(<name> DIR <dir> DEPS <targets...>)
function(orvane_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  orvane_batched_sources(sources ${name} ${sources})
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ORVANE_WARNINGS} ${ORVANE_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvane_test_support GTest::gmock GTest::gtest_main)
  # One CTest entry per binary: a sanitizer-instrumented process per test case
  # would cost more in start-up than most cases take to run.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  foreach(dep ${ARG_DEPS})
    if(dep IN_LIST ORVANE_DESKTOP_SUPPORT)
      orvane_desktop_scenario(${name})
      break()
    endif()
  endforeach()
endfunction()

# orvane_add_children(): adds every immediate subfolder that has a
# CMakeLists.txt, so that a new back-end or test folder needs no edit above it.
function(orvane_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
