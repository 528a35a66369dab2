# cmake -DSOURCE_DIR=<src> -P CheckLayerIncludes.cmake
# The include roots of the layers only hold when every include names a file from its
# layer's folder ("payment/startup.h") or the including file's own folder: a path that
# climbs out ("../payment/startup.h") or starts at the root would reach any layer.
file(GLOB_RECURSE files ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(bad "")
foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
        if(line MATCHES "include[ \t]*[\"<](/|[^\">]*\\.\\./)")
            file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
            string(STRIP "${line}" line)
            list(APPEND bad "${name}: ${line}")
        endif()
    endforeach()
endforeach()
if(bad)
    list(JOIN bad "\n" text)
    message(FATAL_ERROR "Includes that bypass the layers:\n${text}")
endif()
