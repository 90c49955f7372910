# The standard headers most units include. Parsed once per library and test program
# through a precompiled header, they no longer cost a third of every unit's compile time.
set(ORVELLE_COMMON_HEADERS
  <algorithm> <atomic> <cmath> <cstring> <deque> <functional> <map> <memory> <random> <string>
  <tuple> <unordered_map> <vector>)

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
function(orvelle_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  orvelle_glob_sources(sources *.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_precompile_headers(${name} PRIVATE ${ORVELLE_COMMON_HEADERS})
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
# subfolders, which mirror the library's.
# Compiled into every test and fuzz program: see the file.
set(ORVELLE_SANITIZER_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_suppressions.cpp)

function(orvelle_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  orvelle_glob_sources(sources *_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ORVELLE_SANITIZER_SUPPRESSIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvelle_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # GoogleTest's header costs more to compile than most test files: parse it once per program.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <filesystem> ${ORVELLE_COMMON_HEADERS})
  # Through a precompiled header gcc 12 no longer keeps quiet inside libstdc++ and
  # reports its known false -Warray-bounds and -Wstringop-overflow on moved strings; the
  # test programs run under AddressSanitizer, which finds real out-of-bounds accesses.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
  target_compile_definitions(${name} PRIVATE
    ORVELLE_GOLDEN="${PROJECT_SOURCE_DIR}/tests/golden"
    ORVELLE_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
