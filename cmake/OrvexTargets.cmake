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

# orvex_library(NAME SOURCES... [LIBS ...]): one library target per layer folder.
function(orvex_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC orvex_options ${ARG_LIBS})
endfunction()

# orvex_test(NAME SOURCES... [LIBS ...]): one Qt Test executable registered with CTest.
# Tests run on the offscreen platform unless a display is set explicitly.
function(orvex_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE orvex_options Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        ORVEX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        ORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;QT_LOGGING_RULES=qt.qpa.*=false"
        TIMEOUT 300)
endfunction()
