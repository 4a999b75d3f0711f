/*
 * Fills a table of function pointers from the libzip shared library, so that archive code calls
 * libzip through the table instead of linking to it. The archive reader and writer use the result
 * without a null test in their Zip() helpers, so each must first have made a Get call that
 * succeeded.
 */
#include "platform/ZipLibrary.h"

#include "platform/SharedLibrary.h"

namespace platform {

const ZipLibrary* ZipLibrary::Get(std::string* why) {
    return LoadOnce<ZipLibrary>(
        "libzip.so.4",
        [](SharedLibrary& lib, ZipLibrary& a, std::string&) {
            // The chain stops at the first name that cannot be bound, and the lambda then returns
            // false. The compiler cannot check that a string matches its member. A new function
            // needs both a member in the struct and a line here, or its pointer stays null.
            return lib.Bind(a.close, "zip_close") &&
                   lib.Bind(a.dir_add, "zip_dir_add") &&
                   lib.Bind(a.discard, "zip_discard") &&
                   lib.Bind(a.error_fini, "zip_error_fini") &&
                   lib.Bind(a.error_init_with_code, "zip_error_init_with_code") &&
                   lib.Bind(a.error_strerror, "zip_error_strerror") &&
                   lib.Bind(a.fclose, "zip_fclose") &&
                   lib.Bind(a.file_add, "zip_file_add") &&
                   lib.Bind(a.file_get_external_attributes, "zip_file_get_external_attributes") &&
                   lib.Bind(a.file_set_external_attributes, "zip_file_set_external_attributes") &&
                   lib.Bind(a.file_set_mtime, "zip_file_set_mtime") &&
                   lib.Bind(a.file_strerror, "zip_file_strerror") &&
                   lib.Bind(a.fopen_index, "zip_fopen_index") &&
                   lib.Bind(a.fread, "zip_fread") &&
                   lib.Bind(a.get_num_entries, "zip_get_num_entries") &&
                   lib.Bind(a.name_locate, "zip_name_locate") &&
                   lib.Bind(a.open, "zip_open") &&
                   lib.Bind(a.set_file_compression, "zip_set_file_compression") &&
                   lib.Bind(a.source_buffer, "zip_source_buffer") &&
                   lib.Bind(a.source_free, "zip_source_free") &&
                   lib.Bind(a.stat_index, "zip_stat_index") &&
                   lib.Bind(a.stat_init, "zip_stat_init") &&
                   lib.Bind(a.strerror, "zip_strerror");
        },
        why);
}

}  // namespace platform
