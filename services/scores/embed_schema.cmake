# Writes the schema's SQL files into a C++ source, so that the program
# carries the schema it needs: cmake -DOUT=file.cpp -DFILES="a.sql;b.sql" -P
set(body "")
foreach(file IN LISTS FILES)
    get_filename_component(name "${file}" NAME)
    string(REGEX MATCH "^[0-9]+" version "${name}")
    math(EXPR version "${version}")
    file(READ "${file}" sql)
    string(APPEND body "    {${version}, \"${name}\", R\"coilix_sql(${sql})coilix_sql\"},\n")
endforeach()
file(WRITE "${OUT}.new" "#include \"schema_files.h\"\n\nnamespace coilix::scores {\n\n"
    "namespace {\nconstexpr SchemaFile FILES[] = {\n${body}};\n}  // namespace\n\n"
    "std::span<const SchemaFile> schema_files() {\n    return FILES;\n}\n\n"
    "}  // namespace coilix::scores\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
