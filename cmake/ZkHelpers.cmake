# Environment every test runs in: no display, no desktop theme, no locale or time zone of the machine;
# pictures that tests save for a person to look at go to one folder of the build tree.
set(ZK_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "QT_QPA_PLATFORMTHEME="
    "LC_ALL=C.UTF-8"
    "TZ=UTC"
    "ZK_PICTURES=${CMAKE_BINARY_DIR}/pictures")
if(ZK_SANITIZE)
  list(APPEND ZK_TEST_ENVIRONMENT "GC_DONT_GC=1")
endif()

# zk_add_test(NAME name LABEL label SOURCES ... LIBS ... [ENVIRONMENT ...] [TIMEOUT seconds])
# One GoogleTest executable, run whole as one CTest test under one label. Starting a Qt, protobuf and
# emulator process per test case costs more than the cases themselves, above all under the sanitizers.
function(zk_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 900)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS ${T_LABEL}
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${ZK_TEST_ENVIRONMENT};${T_ENVIRONMENT}")
endfunction()

# zk_add_walk(NAME name LABEL label SOURCES ... LIBS ... [PROGRAMS target...] [ENVIRONMENT ...] [TIMEOUT seconds]
#             [ARGS ...])
# A walk: a GoogleTest executable that drives built window programs under a real X server with xdotool
# (tests/support/walk.h). Its CTest test runs it through `xvfb-run -a` on a 1280x1024x24 screen, with
# QT_QPA_PLATFORM=xcb in place of the offscreen platform, under the resource lock `xvfb`, so two walks
# never start servers at once. Each program target of PROGRAMS is built first, and its path is the
# compile definition <TARGET IN UPPER CASE>="path" (zKDezuruvZovovover: ZKDEZURUVZOVOVOVER). ARGS go to the
# walk executable (a --gtest_filter that leaves out the cases of zk_add_walk_run).
find_program(ZK_XVFB_RUN xvfb-run)
function(zk_add_walk)
  cmake_parse_arguments(W "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;PROGRAMS;ENVIRONMENT;ARGS" ${ARGN})
  add_executable(${W_NAME} ${W_SOURCES})
  target_link_libraries(${W_NAME} PRIVATE ${W_LIBS} zk_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${W_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  foreach(program IN LISTS W_PROGRAMS)
    string(TOUPPER ${program} macro)
    target_compile_definitions(${W_NAME} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
    add_dependencies(${W_NAME} ${program})
  endforeach()
  zk_add_walk_run(NAME ${W_NAME} WALK ${W_NAME} LABEL ${W_LABEL} TIMEOUT "${W_TIMEOUT}"
    ENVIRONMENT ${W_ENVIRONMENT} ARGS ${W_ARGS})
endfunction()

# zk_add_walk_run(NAME name WALK walk-target LABEL label [SCREEN WxHxD] [WINDOW_MANAGER program]
#                 [ENVIRONMENT ...] [TIMEOUT seconds] [ARGS ...])
# One more CTest test of a walk executable made by zk_add_walk, on an X screen of the given size (default
# 1280x1024x24), under the window manager named (which the walk starts; default none), with ARGS (a
# --gtest_filter choosing its cases).
function(zk_add_walk_run)
  cmake_parse_arguments(W "" "NAME;WALK;LABEL;TIMEOUT;SCREEN;WINDOW_MANAGER" "ENVIRONMENT;ARGS" ${ARGN})
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 600)
  endif()
  if(NOT W_SCREEN)
    set(W_SCREEN 1280x1024x24)
  endif()
  set(xvfb_run ${ZK_XVFB_RUN})
  if(NOT xvfb_run)
    # Not installed yet (scripts/deps.sh installs it): the test fails naming it.
    set(xvfb_run xvfb-run)
  endif()
  set(environment ${ZK_TEST_ENVIRONMENT})
  list(FILTER environment EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND environment "QT_QPA_PLATFORM=xcb" ${W_ENVIRONMENT})
  if(W_WINDOW_MANAGER)
    list(APPEND environment "ZK_WALK_WINDOW_MANAGER=${W_WINDOW_MANAGER}")
  endif()
  add_test(NAME ${W_NAME}
    COMMAND ${xvfb_run} -a -s "-screen 0 ${W_SCREEN} -nolisten tcp" $<TARGET_FILE:${W_WALK}> --gtest_brief=1
      ${W_ARGS})
  set_tests_properties(${W_NAME} PROPERTIES
    LABELS ${W_LABEL}
    TIMEOUT ${W_TIMEOUT}
    RESOURCE_LOCK xvfb
    ENVIRONMENT "${environment}")
  if(ZK_SANITIZE)
    # Qt's X connection hands libxkbcommon-x11 atom names that are not NUL-terminated, with their
    # lengths, to strndup: sound, but the strict string check reports it as an overflow.
    set_tests_properties(${W_NAME} PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
  endif()
endfunction()

# zk_add_fuzz_target(NAME name SOURCES ... LIBS ... CORPUS dir-or-file ... [LABEL label])
# Each is a dependency of the target fuzz_targets (made in fuzz/). With ZK_FUZZ and clang: a libFuzzer binary. Otherwise the same entry point is linked with a
# small driver that feeds it every file of the seed corpus (folders and single files), and that run
# is a CTest test.
function(zk_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;LABEL" "SOURCES;LIBS;CORPUS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
  add_dependencies(fuzz_targets ${F_NAME})
  if(ZK_FUZZ)
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/corpus_driver.cpp)
    if(F_LABEL)
      add_test(NAME ${F_NAME}.corpus COMMAND ${F_NAME} ${F_CORPUS})
      set_tests_properties(${F_NAME}.corpus PROPERTIES
        LABELS ${F_LABEL} TIMEOUT 300 ENVIRONMENT "${ZK_TEST_ENVIRONMENT}")
    endif()
  endif()
endfunction()

# zk_svg_to_png(OUTPUTS var WIDTH pixels [HEIGHT pixels] SOURCES drawing.svg...)
# Renders each drawing at build time (without HEIGHT the drawing's aspect ratio sets the height) on a
# transparent background into png/<width>x<height>/<name>.png of the current build folder, and sets
# var to the PNG paths for the caller's resource file. A drawing that does not parse stops the build.
function(zk_svg_to_png)
  cmake_parse_arguments(S "" "OUTPUTS;WIDTH;HEIGHT" "SOURCES" ${ARGN})
  if(NOT S_OUTPUTS OR NOT S_WIDTH OR NOT S_SOURCES)
    message(FATAL_ERROR "zk_svg_to_png needs OUTPUTS, WIDTH and SOURCES")
  endif()
  if(S_HEIGHT)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/png/${S_WIDTH}x${S_HEIGHT})
  else()
    set(S_HEIGHT 0)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/png/${S_WIDTH})
  endif()
  set(pictures "")
  foreach(source IN LISTS S_SOURCES)
    get_filename_component(drawing ${source} ABSOLUTE)
    get_filename_component(name ${source} NAME_WE)
    set(picture ${folder}/${name}.png)
    # The converter is ours and leak-checked by its test, not while it runs inside the build.
    add_custom_command(
      OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
              $<TARGET_FILE:zk_svgtopng> ${S_WIDTH} ${S_HEIGHT} ${drawing} ${picture}
      DEPENDS zk_svgtopng ${drawing}
      COMMENT "Rendering ${name}.svg at ${S_WIDTH} pixels"
      VERBATIM)
    list(APPEND pictures ${picture})
  endforeach()
  set(${S_OUTPUTS} ${pictures} PARENT_SCOPE)
endfunction()

# zk_qrc_entries(var file...)
# Sets var to one resource-file line per file, each under its own file name: the entries of a
# <qresource> block for files made in the build tree.
function(zk_qrc_entries var)
  set(entries "")
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    string(APPEND entries "    <file alias=\"${name}\">${file}</file>\n")
  endforeach()
  set(${var} "${entries}" PARENT_SCOPE)
endfunction()

# zk_forbid_links(TARGETS t... FORBIDDEN f... MESSAGE text)
# Walks the link libraries of each target, through every target they link in turn, and stops the
# configuration when one of the forbidden targets is reached.
function(zk_forbid_links)
  cmake_parse_arguments(F "" "MESSAGE" "TARGETS;FORBIDDEN" ${ARGN})
  foreach(root IN LISTS F_TARGETS)
    set(pending ${root})
    set(seen ${root})
    set(path_${root} ${root})
    while(pending)
      list(POP_FRONT pending current)
      get_target_property(direct ${current} LINK_LIBRARIES)
      get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
      foreach(entry IN LISTS direct interface)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" entry "${entry}")
        if(NOT TARGET "${entry}")
          continue()
        endif()
        get_target_property(aliased ${entry} ALIASED_TARGET)
        if(aliased)
          set(entry ${aliased})
        endif()
        if(entry IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${entry})
        set(path_${entry} "${path_${current}} -> ${entry}")
        if(entry IN_LIST F_FORBIDDEN)
          message(FATAL_ERROR "${root} links ${entry} (${path_${entry}}). ${F_MESSAGE}")
        endif()
        list(APPEND pending ${entry})
      endforeach()
    endwhile()
  endforeach()
endfunction()
