# Helpers shared by every area's CMakeLists.
set(ZRV_HELPERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# Translated code changes the rounding mode at run time: the compiler must not
# fold or reorder floating-point work across such changes.
function(zrv_rounding_math target)
    target_compile_options(${target} PRIVATE -frounding-math)
endfunction()

# The translated functions (game, libraries, overlays, microcode): the
# rounding mode as above, and counted loops unrolled. A register that a loop
# steps lives in the context as a sign-extended 32-bit value, and GCC keeps
# the extension on the loop-carried chain of every iteration; in the
# unrolled copies one step's extension and the next step's truncation fold
# away, leaving one extension per unrolled pass.
function(zrv_translated_code target)
    zrv_rounding_math(${target})
    target_compile_options(${target} PRIVATE -funroll-loops)
endfunction()

# zrv_sources_see_system_library(PREFIX sources...): the sources see the
# headers of a library found by pkg_check_modules(PREFIX ...), whose folders
# are given as system folders: warnings in those headers are not ours.
function(zrv_sources_see_system_library prefix)
    list(TRANSFORM ${prefix}_INCLUDE_DIRS PREPEND "-isystem" OUTPUT_VARIABLE includes)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${includes};${${prefix}_CFLAGS_OTHER}")
endfunction()

# zrv_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK name] [RUN_SERIAL])
# One GoogleTest executable; each test case becomes a ctest test.
function(zrv_add_test)
    cmake_parse_arguments(T "RUN_SERIAL" "NAME;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${T_NAME} PRIVATE ZRV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
    target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    # A test program that takes a game function whose v0 is fixed from a
    # fake that does not answer it fails to link.
    set(kit ${CMAKE_SOURCE_DIR}/tests/RecompiledFuncs/kit)
    set_target_properties(${T_NAME} PROPERTIES
        CXX_LINKER_LAUNCHER "${kit}/link_check.sh;${kit}/fixed_results.def;${CMAKE_BINARY_DIR}/RecompiledFuncs"
        LINK_DEPENDS "${kit}/link_check.sh;${kit}/fixed_results.def")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(props TIMEOUT ${T_TIMEOUT})
    if(T_RESOURCE_LOCK)
        # Test cases that share a file run one at a time.
        list(APPEND props RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    # Vulkan tests carry the label gpu and the lavapipe lock; the test set-up
    # that selects lavapipe fails a test run with ZRV_GPU_RULES=0.
    if("gpu" IN_LIST T_LABELS AND T_RESOURCE_LOCK STREQUAL "lavapipe")
        list(APPEND props ENVIRONMENT ZRV_GPU_RULES=1)
    else()
        list(APPEND props ENVIRONMENT ZRV_GPU_RULES=0)
    endif()
    if(T_RUN_SERIAL)
        # Tests that measure wall-clock schedules run alone, not beside the
        # rest of a parallel run.
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
    # The list of test programs for the whole-program runs (scripts/test
    # --shuffled): path, labels and resource lock, tab-separated.
    string(REPLACE ";" "," labels_text "${T_LABELS}")
    set_property(GLOBAL APPEND PROPERTY ZRV_TEST_PROGRAMS "$<TARGET_FILE:${T_NAME}>\t${labels_text}\t${T_RESOURCE_LOCK}")
    if(T_LABELS)
        # Labels are set after discovery: a list does not pass through the
        # discovery's properties.
        set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
        file(WRITE ${labels_file}
            "foreach(test IN LISTS ${T_NAME}_TESTS)\n"
            "    set_tests_properties(\${test} PROPERTIES LABELS \"${T_LABELS}\")\n"
            "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
    endif()
endfunction()

# zrv_spirv_module(OUT_VAR NAME name SOURCE file [DEFINES d ...] [OPTIMIZE]):
# compiles one GLSL file (with -D of each define) to SPIR-V at build time as
# a header "<name>.h" in the current binary folder holding the array <name>.
# Every module passes spirv-val (Vulkan 1.0 rules, scalar block layouts
# allowed). OPTIMIZE first runs the spirv-opt passes whose output the
# renderer's specialisation optimiser reads: inlined entry points, locals as
# values, no debug names. Included files are tracked through a depfile.
find_program(ZRV_GLSLANG_VALIDATOR glslangValidator REQUIRED)
find_program(ZRV_SPIRV_VAL spirv-val REQUIRED)
find_program(ZRV_SPIRV_OPT spirv-opt REQUIRED)
set(ZRV_SPIRV_OPT_PASSES --inline-entry-points-exhaustive --scalar-replacement=0 --eliminate-local-single-store
    --eliminate-local-single-block --simplify-instructions --eliminate-dead-code-aggressive --strip-debug)
function(zrv_spirv_module out_var)
    cmake_parse_arguments(M "OPTIMIZE" "NAME;SOURCE" "DEFINES" ${ARGN})
    set(header ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.h)
    set(spv ${CMAKE_CURRENT_BINARY_DIR}/spirv/${M_NAME}.spv)
    set(depfile ${CMAKE_CURRENT_BINARY_DIR}/spirv/${M_NAME}.d)
    set(defines)
    foreach(define IN LISTS M_DEFINES)
        list(APPEND defines -D${define})
    endforeach()
    set(val ${ZRV_SPIRV_VAL} --target-env vulkan1.0 --scalar-block-layout)
    if(M_OPTIMIZE)
        set(raw ${CMAKE_CURRENT_BINARY_DIR}/spirv/${M_NAME}.raw.spv)
        set(steps
            COMMAND ${ZRV_GLSLANG_VALIDATOR} -V --quiet ${defines} --depfile ${depfile} -o ${raw} ${M_SOURCE}
            COMMAND ${ZRV_SPIRV_OPT} --target-env=vulkan1.0 --scalar-block-layout ${ZRV_SPIRV_OPT_PASSES} ${raw} -o ${spv})
    else()
        set(steps
            COMMAND ${ZRV_GLSLANG_VALIDATOR} -V --quiet ${defines} --depfile ${depfile} -o ${spv} ${M_SOURCE})
    endif()
    add_custom_command(
        OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/spirv
        ${steps}
        COMMAND ${val} ${spv}
        COMMAND ${CMAKE_COMMAND} -DSPV=${spv} -DHEADER=${header} -DNAME=${M_NAME}
            -P ${ZRV_HELPERS_DIR}/ZrvSpirvHeader.cmake
        DEPENDS ${M_SOURCE} ${ZRV_HELPERS_DIR}/ZrvSpirvHeader.cmake
        DEPFILE ${depfile}
        COMMENT "SPIR-V module ${M_NAME}"
        VERBATIM)
    set(${out_var} ${header} PARENT_SCOPE)
endfunction()

# zrv_spirv_headers(OUT_VAR shader-file ...): one module per GLSL file, named
# "<name_ext>" after the file; OUT_VAR lists the headers.
function(zrv_spirv_headers out_var)
    set(headers)
    foreach(source IN LISTS ARGN)
        get_filename_component(file ${source} NAME)
        string(REPLACE "." "_" name ${file})
        zrv_spirv_module(header NAME ${name} SOURCE ${source})
        list(APPEND headers ${header})
    endforeach()
    set(${out_var} ${headers} PARENT_SCOPE)
endfunction()

# zrv_linked_libraries(target out_var): every target that target links,
# directly or through the libraries it links (generator expressions such as
# $<TARGET_NAME_IF_EXISTS:x> and $<LINK_ONLY:x> count as x).
function(zrv_linked_libraries target out_var)
    set(found)
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        set(links)
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(more ${current} ${property})
            if(more)
                list(APPEND links ${more})
            endif()
        endforeach()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<[A-Z_]+:(.+)>$" "\\1" link "${link}")
            if(TARGET ${link} AND NOT link IN_LIST found)
                list(APPEND found ${link})
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${out_var} ${found} PARENT_SCOPE)
endfunction()
