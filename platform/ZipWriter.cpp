/*
 * Builds a zip archive through libzip, which collects the entries in memory and writes the file at
 * Close. The handle, the entry bytes and the first error live in State. Once an error is set, each
 * later add returns false and Close reports that first reason, so a caller may add everything and
 * test only Close.
 */
#include "platform/ZipWriter.h"

#include "platform/ZipLibrary.h"

#include <zip.h>

#include <deque>
#include <sys/stat.h>

namespace platform {

struct ZipWriter::State {
    zip_t* zip = nullptr;
    // libzip keeps pointers into these strings. A deque does not move its elements on push_back; a
    // vector could, and the pointers would dangle.
    std::deque<std::string> buffers;  // alive until the archive is written
    std::string error;
};

namespace {
constexpr time_t kFixedTime = 1577836800;  // 2020-01-01
// Only called once the archive is open, so the library is there.
const ZipLibrary& Zip() { return *ZipLibrary::Get(); }
}

// A failed open does not throw; the reason is kept in State for Close to report.
ZipWriter::ZipWriter(const std::filesystem::path& archive) : s_(std::make_unique<State>()) {
    std::string why;
    if (!ZipLibrary::Get(&why)) {
        s_->error = std::string("cannot create ") + archive.filename().string() + ": " + why;
        return;
    }
    int code = 0;
    s_->zip = Zip().open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!s_->zip) {
        zip_error_t e;
        Zip().error_init_with_code(&e, code);
        s_->error = std::string("cannot create ") + archive.filename().string() + ": " + Zip().error_strerror(&e);
        Zip().error_fini(&e);
    }
}

ZipWriter::~ZipWriter() {
    // Reached with a handle only when Close was not called or failed; the pending entries are then
    // dropped.
    if (s_->zip) Zip().discard(s_->zip);
}

static bool Add(ZipWriter::State& s, const std::string& name, std::string bytes, zip_uint32_t mode, bool store) {
    if (!s.zip || !s.error.empty()) return false;
    s.buffers.push_back(std::move(bytes));
    const std::string& data = s.buffers.back();
    // The final 0 tells libzip not to free the data, which stays owned by buffers.
    zip_source_t* src = Zip().source_buffer(s.zip, data.data(), data.size(), 0);
    if (!src) {
        s.error = Zip().strerror(s.zip);
        return false;
    }
    // With ZIP_FL_OVERWRITE, a second entry of the same name replaces the first instead of
    // failing.
    zip_int64_t index = Zip().file_add(s.zip, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // file_add takes over the source only when it succeeds, so a failed add must free it here.
        Zip().source_free(src);
        s.error = std::string("cannot add ") + name + ": " + Zip().strerror(s.zip);
        return false;
    }
    auto i = static_cast<zip_uint64_t>(index);
    Zip().file_set_mtime(s.zip, i, kFixedTime, 0);
    if (store) Zip().set_file_compression(s.zip, i, ZIP_CM_STORE, 0);
    // The Unix mode goes into the upper 16 bits, where ZipArchive looks for it: 0100644 is 0x81A4
    // and becomes 0x81A40000.
    Zip().file_set_external_attributes(s.zip, i, 0, ZIP_OPSYS_UNIX, mode << 16);
    return true;
}

bool ZipWriter::AddFile(const std::string& name, std::string bytes) {
    return Add(*s_, name, std::move(bytes), S_IFREG | 0644, false);
}

bool ZipWriter::AddFolder(const std::string& name) {
    if (!s_->zip || !s_->error.empty()) return false;
    // No overwrite flag here, so adding the same folder twice is an error, and it blocks all later
    // adds.
    zip_int64_t index = Zip().dir_add(s_->zip, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        s_->error = std::string("cannot add ") + name + ": " + Zip().strerror(s_->zip);
        return false;
    }
    auto i = static_cast<zip_uint64_t>(index);
    Zip().file_set_mtime(s_->zip, i, kFixedTime, 0);
    Zip().file_set_external_attributes(s_->zip, i, 0, ZIP_OPSYS_UNIX, (S_IFDIR | 0755u) << 16);
    return true;
}

// A zip stores a link as an entry whose content is the target path and whose mode says S_IFLNK;
// the text is stored uncompressed.
bool ZipWriter::AddSymlink(const std::string& name, const std::string& target) {
    return Add(*s_, name, target, S_IFLNK | 0777, true);
}

bool ZipWriter::Close(std::string* error) {
    if (s_->zip && s_->error.empty()) {
        if (Zip().close(s_->zip) == 0) {
            // A successful close frees the handle, so it is cleared to keep the destructor from
            // discarding it again. After a failed close it is still valid, and the next lines read
            // the reason from it.
            s_->zip = nullptr;
            return true;
        }
        s_->error = Zip().strerror(s_->zip);
    }
    // The error is empty here only when an earlier Close succeeded.
    if (error) *error = s_->error.empty() ? "archive already closed" : s_->error;
    return false;
}

}  // namespace platform
