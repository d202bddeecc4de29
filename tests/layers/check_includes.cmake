cmake_minimum_required(VERSION 3.25)
# Fails when a source of a lower area includes a header that an area above it
# provides. Run with -DROOT=<source tree>.
#
# Each row: an area, then the areas it must not reach.
set(rules
    "platform|guestmem guestos libzrv hooks input gpu renderer RecompiledFuncs zrvui host"
    "guestmem|platform guestos libzrv hooks input gpu renderer RecompiledFuncs zrvui host"
    "guestos|libzrv hooks input gpu renderer RecompiledFuncs zrvui host"
    "libzrv|hooks input gpu renderer RecompiledFuncs zrvui host"
    "hooks|input gpu renderer RecompiledFuncs zrvui host"
    "RecompiledFuncs|zrvui host"
)

# Headers an area provides, as they are included ("zrv/runtime.h").
function(area_headers area out)
    file(GLOB_RECURSE found RELATIVE ${ROOT}/${area}/include ${ROOT}/${area}/include/*.h)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

set(failures "")
foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 area)
    list(GET parts 1 above)
    string(REPLACE " " ";" above "${above}")
    set(forbidden "")
    foreach(other IN LISTS above)
        area_headers(${other} headers)
        list(APPEND forbidden ${headers})
    endforeach()
    file(GLOB_RECURSE sources ${ROOT}/${area}/*.cpp ${ROOT}/${area}/*.h)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
            if(header IN_LIST forbidden)
                file(RELATIVE_PATH rel ${ROOT} ${source})
                string(APPEND failures "${rel} includes ${header}, a header of a higher area\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
