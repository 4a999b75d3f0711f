#pragma once

#include <zip.h>

#include <string>

namespace platform {

// The functions of libzip the archive reader and writer use, from the library opened by the
// first archive: a process that opens none does not load libzip and its compression and crypto
// libraries.
struct ZipLibrary {
    decltype(&zip_close) close = nullptr;
    decltype(&zip_dir_add) dir_add = nullptr;
    decltype(&zip_discard) discard = nullptr;
    decltype(&zip_error_fini) error_fini = nullptr;
    decltype(&zip_error_init_with_code) error_init_with_code = nullptr;
    decltype(&zip_error_strerror) error_strerror = nullptr;
    decltype(&zip_fclose) fclose = nullptr;
    decltype(&zip_file_add) file_add = nullptr;
    decltype(&zip_file_get_external_attributes) file_get_external_attributes = nullptr;
    decltype(&zip_file_set_external_attributes) file_set_external_attributes = nullptr;
    decltype(&zip_file_set_mtime) file_set_mtime = nullptr;
    decltype(&zip_file_strerror) file_strerror = nullptr;
    decltype(&zip_fopen_index) fopen_index = nullptr;
    decltype(&zip_fread) fread = nullptr;
    decltype(&zip_get_num_entries) get_num_entries = nullptr;
    decltype(&zip_name_locate) name_locate = nullptr;
    decltype(&zip_open) open = nullptr;
    decltype(&zip_set_file_compression) set_file_compression = nullptr;
    decltype(&zip_source_buffer) source_buffer = nullptr;
    decltype(&zip_source_free) source_free = nullptr;
    decltype(&zip_stat_index) stat_index = nullptr;
    decltype(&zip_stat_init) stat_init = nullptr;
    decltype(&zip_strerror) strerror = nullptr;

    // The library, opened on the first call; null when it cannot be, with the reason in `why`.
    static const ZipLibrary* Get(std::string* why = nullptr);
};

}  // namespace platform
