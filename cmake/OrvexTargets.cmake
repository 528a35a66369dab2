# Common settings for every target of the project.
add_library(orvex_options INTERFACE)
target_compile_options(orvex_options INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(orvex_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
if(ORVEX_WERROR)
    target_compile_options(orvex_options INTERFACE -Werror)
endif()
if(ORVEX_SANITIZE)
    target_compile_options(orvex_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(orvex_options INTERFACE -fsanitize=address,undefined)
endif()
if(ORVEX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ORVEX_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    # Every library gets libFuzzer's coverage; only the fuzz targets link its main.
    target_compile_options(orvex_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g)
    target_link_options(orvex_options INTERFACE -fsanitize=address,undefined)
endif()

# The include root of a layer: a folder of the build tree that holds one link, named as
# the layer's folder under src/ and pointing at it. A target sees its own root and the
# roots of what it links, so "payment/startup.h" is found from payment and above and
# from nowhere below: an include of a higher layer fails to compile.
function(orvex_include_root name)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder STREQUAL "" OR folder MATCHES "^\\.\\.")
        message(FATAL_ERROR "${name}: a layer lives in a folder under src/")
    endif()
    set(root ${PROJECT_BINARY_DIR}/layers/${name})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${name} PUBLIC ${root})
endfunction()

# orvex_library(NAME SOURCES... [LIBS ...]): one library target per layer folder.
function(orvex_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    orvex_include_root(${name})
    target_link_libraries(${name} PUBLIC orvex_options ${ARG_LIBS})
endfunction()

# The tests run in the locale of a Russian desktop, whatever the locale of the shell that
# starts them: LANG=ru_RU.UTF-8 and no LC_* variable that would override it.
# scripts/bootstrap provides the locale.
set(ORVEX_TEST_LOCALE "LANG=set:ru_RU.UTF-8;LANGUAGE=unset:;LC_ALL=unset:")
foreach(category CTYPE NUMERIC TIME COLLATE MONETARY MESSAGES PAPER NAME ADDRESS TELEPHONE
        MEASUREMENT IDENTIFICATION)
    list(APPEND ORVEX_TEST_LOCALE "LC_${category}=unset:")
endforeach()

# orvex_test(NAME SOURCES... [LIBS ...] [POSTGRES]): one Qt Test executable registered
# with CTest. Tests run on the offscreen platform unless a display is set explicitly.
# POSTGRES registers it a second time as NAME_pg, on the suite's PostgreSQL cluster.
function(orvex_test name)
    cmake_parse_arguments(ARG "POSTGRES" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE orvex_options Qt6::Test orvex_test_engine ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        ORVEX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        ORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set(environment "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300
        ENVIRONMENT_MODIFICATION "${ORVEX_TEST_LOCALE}")
    if(ARG_POSTGRES)
        add_test(NAME ${name}_pg COMMAND ${name})
        set_tests_properties(${name}_pg PROPERTIES
            ENVIRONMENT "${environment};ORVEX_TEST_PG=${ORVEX_PG_DIR}"
            ENVIRONMENT_MODIFICATION "${ORVEX_TEST_LOCALE}"
            FIXTURES_REQUIRED postgres SKIP_RETURN_CODE 77 TIMEOUT 300)
    endif()
endfunction()

# orvex_layer(NAME LIBS ... SOURCES ... [PROGRAM FILE...] [PART]): the library of a layer
# folder, made of the sources it lists. Every source file of the folder must be listed
# (PROGRAM names the files that are programs' entries and not part of the library), so
# that a file added without its line fails the configure instead of going unbuilt.
# PART: one of several libraries of the folder, listed before the last one; the last
# (without PART) checks the folder against what all of them list.
function(orvex_layer name)
    cmake_parse_arguments(ARG "PART" "" "LIBS;SOURCES;PROGRAM" ${ARGN})
    get_directory_property(claimed ORVEX_LAYER_FILES)
    if(ARG_PART)
        set_property(DIRECTORY APPEND PROPERTY ORVEX_LAYER_FILES ${ARG_SOURCES})
    else()
        file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
        list(REMOVE_ITEM present ${ARG_SOURCES} ${ARG_PROGRAM} ${claimed})
        if(present)
            message(FATAL_ERROR "${name}: list these files in ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt: ${present}")
        endif()
    endif()
    orvex_library(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
endfunction()

# orvex_test_folder([LIBS ...]): every tst_*.cpp of the folder becomes one test
# executable; the folder's other .cpp files are shared fixtures compiled into each.
# POSTGRES NAME...: those tests of the folder also run on the PostgreSQL cluster.
function(orvex_test_folder)
    cmake_parse_arguments(ARG "" "" "LIBS;POSTGRES" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    set(fixtures ${all})
    if(tests)
        list(REMOVE_ITEM fixtures ${tests})
    endif()
    foreach(test ${tests})
        get_filename_component(name ${test} NAME_WE)
        if(name IN_LIST ARG_POSTGRES)
            orvex_test(${name} SOURCES ${test} ${fixtures} LIBS ${ARG_LIBS} POSTGRES)
        else()
            orvex_test(${name} SOURCES ${test} ${fixtures} LIBS ${ARG_LIBS})
        endif()
    endforeach()
endfunction()
