# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

# How a test is declared. Every test executable goes through mixtrel_add_test, every Python
# unittest module through mixtrel_add_python_test; a declaration names only what is its own.

# mixtrel_add_test(<target> SOURCES <file>... [LINK <target>...] [WIDGET] [DISCOVER]
#                  [NAME <ctest name>] [PREFIX <prefix>] [LABELS <label>...]
#                  [SOUND <backend>] [ENV <VAR=value>...] [RUNTIME_DIR] [WORKING_DIRECTORY <dir>]
#                  [NEEDS <target>...] [DEFINES <NAME=value>...] [INCLUDES <dir>...]
#                  [RUN_WITH <script>] [NO_PRETTY_VALUES] [PROPERTIES <name> <value>...])
#
# The executable <target> from SOURCES, linked with LINK and:
#  - by default a Google Test program: GTest::gtest_main, label `unit`, no moc;
#  - with WIDGET a Qt Test program: Qt6::Test, label `widget`, QT_QPA_PLATFORM=offscreen,
#    built after the language packs and help files, MIXTREL_TEST_RUNTIME_DIR and
#    MIXTREL_RUNTIME_DIR defined as the folder they lie in.
# LABELS replaces the default label list (e.g. `unit tsan`).
# The ctest tests:
#  - with DISCOVER one test per Google Test case, named PREFIX + suite.case; every label
#    reaches every case (gtest_discover_tests' PROPERTIES would keep only the first element
#    of a list, so the labels are set on the discovered names afterwards);
#  - otherwise one test for the whole executable, named NAME (default: <target>), run
#    through RUN_WITH (a script given the executable's path) when that is given.
# SOUND sets MXL_SOUND (null, manual...); ENV adds variables after it. RUNTIME_DIR runs the
# test in the runtime folder (the program's language packs lie there and the pack loader
# searches the working folder first); WORKING_DIRECTORY names another folder. NEEDS names
# targets to build first (fixture files); PROPERTIES passes further test properties.
function(mixtrel_add_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WIDGET;DISCOVER;RUNTIME_DIR;NO_PRETTY_VALUES"
    "NAME;PREFIX;SOUND;WORKING_DIRECTORY;RUN_WITH"
    "SOURCES;LINK;LABELS;ENV;NEEDS;DEFINES;INCLUDES;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mixtrel_add_test(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LINK})
  target_include_directories(${target} PRIVATE ${arg_INCLUDES})
  target_compile_definitions(${target} PRIVATE ${arg_DEFINES})
  if(arg_NEEDS)
    add_dependencies(${target} ${arg_NEEDS})
  endif()

  set(env "")
  if(arg_WIDGET)
    target_link_libraries(${target} PRIVATE Qt6::Test)
    target_compile_definitions(${target} PRIVATE MIXTREL_TEST_RUNTIME_DIR="${MIXTREL_RUNTIME_DIR}"
                               MIXTREL_RUNTIME_DIR="${MIXTREL_RUNTIME_DIR}")
    add_dependencies(${target} mixtrel_language_packs mixtrel_help_files)
    set(labels widget)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    set(labels unit)
  endif()
  if(arg_LABELS)
    set(labels ${arg_LABELS})
  endif()
  if(arg_SOUND)
    list(APPEND env MXL_SOUND=${arg_SOUND})
  endif()
  list(APPEND env ${arg_ENV})
  set(workdir ${arg_WORKING_DIRECTORY})
  if(arg_RUNTIME_DIR)
    set(workdir ${MIXTREL_RUNTIME_DIR})
  endif()

  if(arg_DISCOVER)
    mixtrel_discover_tests_(${target} "${arg_PREFIX}" "${labels}" "${env}" "${workdir}" ${arg_NO_PRETTY_VALUES})
    return()
  endif()
  set(name ${target})
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  set(command ${target})
  if(arg_RUN_WITH)
    set(command ${arg_RUN_WITH} $<TARGET_FILE:${target}>)
  endif()
  if(workdir)
    add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${workdir})
  else()
    add_test(NAME ${name} COMMAND ${command})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  if(env)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
  if(arg_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

# One ctest test per Google Test case of `target`. The first label goes through
# gtest_discover_tests; the whole list is set afterwards by a ctest script that runs after
# the discovered tests are added, on the names the discovery listed.
function(mixtrel_discover_tests_ target prefix labels env workdir)
  set(extra "")
  if(ARGN)
    list(APPEND extra NO_PRETTY_VALUES)
  endif()
  if(workdir)
    list(APPEND extra WORKING_DIRECTORY ${workdir})
  endif()
  if(env)
    list(LENGTH env count)
    if(count GREATER 1)
      message(FATAL_ERROR "mixtrel_add_test(${target}): a discovered test takes one variable, not ${env}")
    endif()
    set(env ENVIRONMENT ${env})
  endif()
  list(GET labels 0 first)
  gtest_discover_tests(${target} TEST_PREFIX "${prefix}" TEST_LIST ${target}_TESTS ${extra}
                       PROPERTIES LABELS ${first} ${env})
  list(LENGTH labels count)
  if(count GREATER 1)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${script} "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# mixtrel_add_python_test(<name> <module> [E2E] [TIMEOUT <s>] [PYTHONPATH <dir>...]
#                         [LABELS <label>...] [WORKING_DIRECTORY <dir>])
# The ctest test <name>: `python3 -m unittest -v <module>` in this folder (or
# WORKING_DIRECTORY), label `unit` (or LABELS), without bytecode files. With E2E it is an
# end-to-end test: label `e2e`, TIMEOUT (default 300 s), the harness of tests/e2e and the
# PYTHONPATH folders importable, the build folder and the screenshot folder in
# MIXTREL_BUILD_DIR and MIXTREL_E2E_ARTIFACTS (tests/e2e/README.md).
function(mixtrel_add_python_test name module)
  cmake_parse_arguments(PARSE_ARGV 2 arg "E2E" "TIMEOUT;WORKING_DIRECTORY" "PYTHONPATH;LABELS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mixtrel_add_python_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(workdir ${CMAKE_CURRENT_SOURCE_DIR})
  if(arg_WORKING_DIRECTORY)
    set(workdir ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${name} COMMAND Python3::Interpreter -m unittest -v ${module} WORKING_DIRECTORY ${workdir})
  set(labels unit)
  set(env "")
  if(arg_E2E)
    set(labels e2e)
    set(timeout 300)
    if(arg_TIMEOUT)
      set(timeout ${arg_TIMEOUT})
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
    list(JOIN arg_PYTHONPATH ":" more)
    set(path ${CMAKE_SOURCE_DIR}/tests/e2e)
    if(more)
      string(APPEND path ":${more}")
    endif()
    list(APPEND env PYTHONPATH=${path} MIXTREL_BUILD_DIR=${CMAKE_BINARY_DIR}
                    MIXTREL_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts)
  endif()
  list(APPEND env PYTHONDONTWRITEBYTECODE=1)
  if(arg_LABELS)
    set(labels ${arg_LABELS})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}")
endfunction()

# mixtrel_add_fixtures(<target> <script> <output> <comment>)
# The target <target> that runs `<script> <folder of output>` (a script of this folder) when
# <output> is missing or older than the script: fixture files made at build time, never
# committed. Tests that use them name <target> in NEEDS.
function(mixtrel_add_fixtures target script output comment)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${folder}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${script}
    COMMENT ${comment} VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
endfunction()
