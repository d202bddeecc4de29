# Helpers shared by every area's CMakeLists.

# Translated code changes the rounding mode at run time: the compiler must not
# fold or reorder floating-point work across such changes.
function(zrv_rounding_math target)
    target_compile_options(${target} PRIVATE -frounding-math)
endfunction()

# zrv_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK name])
# One GoogleTest executable; each test case becomes a ctest test.
function(zrv_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${T_NAME} PRIVATE ZRV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(props TIMEOUT ${T_TIMEOUT})
    if(T_RESOURCE_LOCK)
        # Test cases that share a file run one at a time.
        list(APPEND props RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    if(T_LABELS)
        list(APPEND props LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# zrv_spirv_headers(OUT_VAR shader-file ...): compiles each GLSL file to
# SPIR-V at build time as a header "<name_ext>.h" in the current binary
# folder, holding the array <name_ext>; OUT_VAR lists the headers.
function(zrv_spirv_headers out_var)
    set(headers)
    foreach(source IN LISTS ARGN)
        get_filename_component(file ${source} NAME)
        string(REPLACE "." "_" name ${file})
        set(header ${CMAKE_CURRENT_BINARY_DIR}/${name}.h)
        add_custom_command(
            OUTPUT ${header}
            COMMAND glslangValidator -V --vn ${name} -o ${header} ${source}
            DEPENDS ${source}
            VERBATIM)
        list(APPEND headers ${header})
    endforeach()
    set(${out_var} ${headers} PARENT_SCOPE)
endfunction()
