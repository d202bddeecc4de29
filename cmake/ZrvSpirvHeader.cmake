# cmake -DSPV=module.spv -DHEADER=out.h -DNAME=array -P ZrvSpirvHeader.cmake
# Writes the module's 32-bit words (little endian) as a C++ array.
file(READ ${SPV} bytes HEX)
string(LENGTH "${bytes}" length)
math(EXPR remainder "${length} % 8")
if(length EQUAL 0 OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "${SPV} is not a whole number of 32-bit words")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])"
    "0x\\4\\3\\2\\1," words "${bytes}")
# Eight words a line.
string(REGEX REPLACE "((0x[0-9a-f]+,){8})" "\\1\n    " words "${words}")
file(WRITE ${HEADER}.tmp "#pragma once\n#include <cstdint>\nconst uint32_t ${NAME}[] = {\n    ${words}\n};\n")
file(RENAME ${HEADER}.tmp ${HEADER})
