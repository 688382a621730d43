# SPDX-License-Identifier: MIT
# Writes OUT, a C++ source holding the compiled catalogues MO_FILES (each named TAG.mo) as
# byte arrays, for app/catalogs.h.
# Usage: cmake -DOUT=file.cpp -DMO_FILES="a.mo;b.mo" -P embed_catalogs.cmake
set(body "// Generated from po/*.po by msgfmt and tools/cmake/embed_catalogs.cmake; do not edit.\n")
string(APPEND body "#include \"app/catalogs.h\"\n\nnamespace catalogs {\nnamespace {\n")
set(table "")
set(i 0)
foreach(mo IN LISTS MO_FILES)
  get_filename_component(tag "${mo}" NAME_WE)
  file(READ "${mo}" hex HEX)
  string(LENGTH "${hex}" n)
  math(EXPR size "${n} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char k${i}[] = {${bytes}};\n")
  string(APPEND table "    {\"${tag}\", k${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nconst Blob kAll[] = {\n${table}    {\"\", nullptr, 0},\n};\n")
string(APPEND body "const size_t kCount = ${i};\n\n}  // namespace catalogs\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
