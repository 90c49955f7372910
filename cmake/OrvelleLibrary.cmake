# The standard headers most units include. Parsed once per library and test program
# through a precompiled header, they no longer cost a third of every unit's compile time.
set(ORVELLE_COMMON_HEADERS
  <algorithm> <atomic> <cmath> <cstring> <deque> <functional> <map> <memory> <random> <string>
  <tuple> <unordered_map> <vector>)

# Unity builds (-DCMAKE_UNITY_BUILD=ON, as CI builds): each library and program compiles
# its units in batches, one compiler run per batch, so the headers a library's units share
# are read and their templates instantiated once per batch rather than once per unit.
# Units of one library then share a translation unit, and with it their file-local
# names: a unit whose static functions, anonymous-namespace names or macros clash with
# another unit's of its library is listed under NO_UNITY in its folder's CMakeLists and
# compiled on its own. Any two units may meet in a batch as files come and go, so a clash
# shows at once in a unity build with CMAKE_UNITY_BUILD_BATCH_SIZE=0 (one batch per library).
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
# A unity build reads the headers once per batch already, and a precompiled header
# would cost each library and program about as much as one more batch.
function(orvelle_common_headers target)
  if(NOT CMAKE_UNITY_BUILD)
    target_precompile_headers(${target} PRIVATE ${ARGN} ${ORVELLE_COMMON_HEADERS})
  endif()
endfunction()

function(orvelle_no_unity)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  foreach(file IN LISTS ARGN)
    if(CMAKE_UNITY_BUILD AND NOT EXISTS ${file})
      message(FATAL_ERROR "NO_UNITY names ${file}, which does not exist")
    endif()
  endforeach()
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The files of the current folder and of its subfolders that match the patterns (file
# names, "*.cpp"), leaving out every subfolder with a CMakeLists.txt of its own: that one
# is a library or test program of its own (app/io beside app/, panels/io beside panels/).
function(orvelle_glob_sources out)
  set(patterns)
  foreach(pattern IN LISTS ARGN)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  endforeach()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${patterns})
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(kept)
  foreach(file IN LISTS found)
    set(elsewhere FALSE)
    foreach(list_file IN LISTS own_lists)
      get_filename_component(folder ${list_file} DIRECTORY)
      string(FIND "${file}" "${folder}/" at)
      if(at EQUAL 0)
        set(elsewhere TRUE)
        break()
      endif()
    endforeach()
    if(NOT elsewhere)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# One library per folder: every .cpp of the folder and of its subfolders (the engine's
# families) is part of it, so adding a unit never means editing a shared list. A
# subfolder with a CMakeLists.txt of its own is a library of its own (panels/io below
# panels/, app/io below app/) and stays out of its parent's.
#   NO_UNITY  units (paths below the folder) compiled on their own in a unity build
function(orvelle_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;NO_UNITY" ${ARGN})
  orvelle_glob_sources(sources *.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    orvelle_no_unity(${ARG_NO_UNITY})
    orvelle_common_headers(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(orvelle::${name} ALIAS ${name})
endfunction()

# One GoogleTest executable per test folder, built from every *_test.cpp in it and in its
# subfolders, which mirror the library's. NO_UNITY as for the libraries.
# Compiled into every test and fuzz program: see the file.
set(ORVELLE_SANITIZER_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_suppressions.cpp)

# A test program's own files compile at ORVELLE_TEST_PROGRAM_OPTIONS (CMakeLists.txt says
# why); the libraries it links keep theirs.
function(orvelle_test_program target)
  target_compile_options(${target} PRIVATE ${ORVELLE_TEST_PROGRAM_OPTIONS})
endfunction()

function(orvelle_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS;NO_UNITY" ${ARGN})
  orvelle_glob_sources(sources *_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ORVELLE_SANITIZER_SUPPRESSIONS})
  orvelle_test_program(${name})
  orvelle_no_unity(${ARG_NO_UNITY})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvelle_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # GoogleTest's header costs more to compile than most test files: parse it once per program.
  orvelle_common_headers(${name} <gtest/gtest.h> <filesystem>)
  # Through a precompiled header gcc 12 no longer keeps quiet inside libstdc++ and
  # reports its known false -Warray-bounds and -Wstringop-overflow on moved strings; the
  # test programs run under AddressSanitizer, which finds real out-of-bounds accesses.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
  target_compile_definitions(${name} PRIVATE
    ORVELLE_GOLDEN="${PROJECT_SOURCE_DIR}/tests/golden"
    ORVELLE_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
  orvelle_discover_tests(${name} TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# One Qt Test program per test folder (or a few, where link sets or set-ups differ), built
# from its files (FILES patterns below the folder but EXCLUDE, and SOURCES besides). As
# programs of their own, its test classes each parsed Qt Test, Qt Widgets and the main
# window's headers before their own code, and each linked: half of every build. Here they
# compile in the unity batches of every library (16 files; measured over the 60 test files,
# batches of 8 cost the gcc build 15% and the ASan build 30% more CPU time, one batch a
# folder 20% and 10% less but one step that grows with every test), and link once.
# Each file holds one test class, registered by ORVELLE_QTEST_CLASS in place of a main
# (tests/support/qtest_classes.h), and orvelle_qtest gives each class its CTest test, a
# process of its own. A file that registers no class, or a class without a test, stops
# the configuration with what to add.
function(orvelle_qtest_program name)
  cmake_parse_arguments(ARG "" "" "FILES;EXCLUDE;SOURCES;LIBS" ${ARGN})
  set(files)
  foreach(pattern IN LISTS ARG_FILES)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    list(APPEND files ${found})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM files ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  set(classes)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^ORVELLE_QTEST_CLASS\\(")
    if(NOT lines)
      message(FATAL_ERROR "${file} registers no test class of ${name}: it ends with "
        "ORVELLE_QTEST_CLASS(Name, start) in place of a main (tests/support/qtest_classes.h), "
        "or it is a program of its own, under EXCLUDE")
    endif()
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^ORVELLE_QTEST_CLASS\\(([^,]+),.*$" "\\1" class "${line}")
      list(APPEND classes ${class})
    endforeach()
  endforeach()
  add_executable(${name} ${files} ${ARG_SOURCES} ${ORVELLE_SANITIZER_SUPPRESSIONS})
  orvelle_test_program(${name})
  # Its moc reads only its own files, so it need not wait until the libraries it links
  # are built (their generated headers it still waits for): on two cores the program
  # compiles beside the application's library rather than after it.
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF ORVELLE_QTEST_CLASSES "${classes}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvelle_qtest_main)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL orvelle_qtest_check [[${name}]])")
  orvelle_defer_test_costs()
endfunction()

# The order CTest starts the tests in: tests/test_costs.txt says why. Each listed test's
# cost is ORVELLE_TEST_COST_<name>; a GoogleTest suite gets it from gtest_suites.cmake,
# any other test at the end of its folder's CMakeLists (orvelle_directory_test_costs).
set(ORVELLE_TEST_COSTS ${PROJECT_SOURCE_DIR}/tests/test_costs.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVELLE_TEST_COSTS})
file(STRINGS ${ORVELLE_TEST_COSTS} cost_lines REGEX "^[^#]")
foreach(line IN LISTS cost_lines)
  if(NOT line MATCHES "^([^ ]+) +([0-9]+)$")
    message(FATAL_ERROR "tests/test_costs.txt: \"${line}\" is not a test's name and its seconds")
  endif()
  set(ORVELLE_TEST_COST_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()

# Each test of the current folder that the table lists and that has no COST of its own
# gets the table's; deferred to the end of the folder once, by orvelle_defer_test_costs.
function(orvelle_directory_test_costs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} COST cost)
    if(NOT cost AND DEFINED ORVELLE_TEST_COST_${test})
      set_tests_properties(${test} PROPERTIES COST ${ORVELLE_TEST_COST_${test}})
    endif()
  endforeach()
endfunction()
function(orvelle_defer_test_costs)
  get_property(deferred DIRECTORY PROPERTY ORVELLE_TEST_COSTS_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY ORVELLE_TEST_COSTS_DEFERRED ON)
    cmake_language(DEFER CALL orvelle_directory_test_costs)
  endif()
endfunction()

# The CTest test of the class NAME of a Qt Test program (the name its file registers),
# which runs that class alone: under the offscreen platform, or with XVFB on an X server
# of its own (tests/qtbridge/run_xvfb.sh, skipped with code 77 where Xvfb is missing).
# ENVIRONMENT adds variables; TIMEOUT and COST are CTest's.
function(orvelle_qtest program name)
  cmake_parse_arguments(ARG "XVFB" "TIMEOUT;COST" "ENVIRONMENT" ${ARGN})
  get_target_property(classes ${program} ORVELLE_QTEST_CLASSES)
  if(NOT name IN_LIST classes)
    message(FATAL_ERROR "${program} has no test class ${name}: "
      "its file ends with ORVELLE_QTEST_CLASS(${name}, ...) and is among the program's files")
  endif()
  if(ARG_XVFB)
    add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/tests/qtbridge/run_xvfb.sh $<TARGET_FILE:${program}> ${name})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  else()
    add_test(NAME ${name} COMMAND ${program} ${name})
    list(PREPEND ARG_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  foreach(property TIMEOUT COST)
    if(DEFINED ARG_${property})
      set_tests_properties(${name} PROPERTIES ${property} ${ARG_${property}})
    endif()
  endforeach()
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  set_property(TARGET ${program} APPEND PROPERTY ORVELLE_QTEST_TESTED ${name})
endfunction()

# At the end of the folder's CMakeLists: every class of the program has its test.
function(orvelle_qtest_check program)
  get_target_property(classes ${program} ORVELLE_QTEST_CLASSES)
  get_target_property(tested ${program} ORVELLE_QTEST_TESTED)
  foreach(class IN LISTS classes)
    if(NOT class IN_LIST tested)
      message(FATAL_ERROR "The test class ${class} of ${program} has no CTest test: "
        "orvelle_qtest(${program} ${class} ...) in ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt gives it one")
    endif()
  endforeach()
endfunction()

# The CTest tests of a GoogleTest program: one per case (gtest_discover_tests), or with
# -DORVELLE_CTEST_PER_SUITE=ON, as CI builds, one per suite (cmake/gtest_suites.cmake
# says why). A suite's time limit is the case's times four.
option(ORVELLE_CTEST_PER_SUITE "One CTest test per GoogleTest suite rather than per case" OFF)
set(ORVELLE_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/gtest_suites.cmake)
function(orvelle_discover_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT;ENVIRONMENT" "" ${ARGN})
  if(NOT ORVELLE_CTEST_PER_SUITE)
    set(properties TIMEOUT ${ARG_TIMEOUT})
    if(ARG_ENVIRONMENT)
      list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    return()
  endif()
  math(EXPR timeout "${ARG_TIMEOUT} * 4")
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D OUTPUT=${tests_file}
      -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=${timeout} -D "ENVIRONMENT=${ARG_ENVIRONMENT}"
      -D COSTS=${ORVELLE_TEST_COSTS} -P ${ORVELLE_GTEST_SUITES_SCRIPT}
    BYPRODUCTS ${tests_file} VERBATIM)
  # Read by CTest, and only when the program has written it.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake
    "if(EXISTS [==[${tests_file}]==])\n  include([==[${tests_file}]==])\nelse()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
endfunction()
