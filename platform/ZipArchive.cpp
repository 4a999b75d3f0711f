/*
 * Lists, reads and unpacks zip archives through the libzip function table. Each public operation
 * that takes an archive path opens the archive for itself, and scope objects close the handles on
 * every return. Extract goes over the entries twice: first it checks all names, types and declared
 * sizes, then it unpacks into a staging folder, where the real byte counts are held to the
 * declared ones. After that the staged files are flushed, if asked for, and merged into the target
 * one top-level name at a time.
 */
#include "platform/ZipArchive.h"

#include "platform/Files.h"

#include "platform/ZipLibrary.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;

namespace {
// Only called once an archive is open, so the library is there.
const ZipLibrary& Zip() { return *ZipLibrary::Get(); }

// Callers may pass null when they do not want the reason.
void SetError(std::string* error, const std::string& message) {
    if (error) *error = message;
}

// An open archive, closed when the scope ends.
struct Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        // discard drops the handle without writing anything back. zip is still null when opening
        // failed, and then there is nothing to close.
        if (zip) Zip().discard(zip);
    }
};

bool Open(const fs::path& path, Archive& archive, std::string* error) {
    std::string why;
    if (!ZipLibrary::Get(&why)) {
        SetError(error, path.filename().string() + " cannot be read: " + why);
        return false;
    }
    int code = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks on the archive and fail the open
    // when they do not hold.
    archive.zip = Zip().open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive.zip) return true;
    zip_error_t e;
    Zip().error_init_with_code(&e, code);
    // The text belongs to the error object, so the message is built before error_fini releases it.
    SetError(error, path.filename().string() + " is not a readable zip archive: " + Zip().error_strerror(&e));
    Zip().error_fini(&e);
    return false;
}

// Closes an entry's stream. In ReadEntry it is declared after the Archive, so it is destroyed
// first and the stream closes before the archive it reads from.
struct FileCloser {
    zip_file_t* file = nullptr;
    ~FileCloser() {
        if (file) Zip().fclose(file);
    }
};

bool ReadEntryInfo(zip_t* zip, zip_uint64_t i, ZipArchive::Entry& entry, std::string* error) {
    zip_stat_t st;
    Zip().stat_init(&st);
    // libzip marks in st.valid which fields it filled in. An entry without a name is an error,
    // while a missing size counts as 0, and the readers then refuse any data that entry yields.
    if (Zip().stat_index(zip, i, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
        SetError(error, std::string("cannot read entry ") + std::to_string(i) + ": " + Zip().strerror(zip));
        return false;
    }
    entry.name = st.name;
    entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // A zip has no separate folder record; a trailing slash in the name is the convention that
    // marks one.
    entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (Zip().file_get_external_attributes(zip, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
        // Unix archivers keep the file mode in the upper 16 bits. A link stored as 0120777 << 16
        // shifts back to 0120777, and the mask leaves 0120000, which is S_IFLNK. A type of 0 means
        // that none was recorded, and the entry counts as an ordinary one.
        mode_t type = (attributes >> 16) & S_IFMT;
        if (type != 0 && type != S_IFREG && type != S_IFDIR) entry.isLink = true;
    }
    return true;
}

// Unpacks one file entry to `dest` (a fresh file), refusing more bytes than the entry declares.
bool UnpackFile(zip_t* zip, zip_uint64_t i, const ZipArchive::Entry& entry, const fs::path& dest, bool sync,
                std::string* error) {
    FileCloser in;
    in.file = Zip().fopen_index(zip, i, 0);
    if (!in.file) {
        SetError(error, "cannot open entry " + entry.name + ": " + Zip().strerror(zip));
        return false;
    }
    // O_EXCL makes the open fail when anything is already at dest, so an entry can neither
    // overwrite a file nor write through a link.
    int fd = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, "cannot write entry " + entry.name + ": " + std::strerror(errno));
        return false;
    }
    char buffer[64 * 1024];
    uint64_t written = 0;
    bool ok = true;
    while (ok) {
        // Reading goes on until libzip reports the end, not just until entry.size bytes have come,
        // because the checksum is compared at the end of the data and a mismatch shows up here as
        // a negative result.
        zip_int64_t n = Zip().fread(in.file, buffer, sizeof buffer);
        if (n < 0) {
            SetError(error, "entry " + entry.name + " is damaged: " + Zip().file_strerror(in.file));
            ok = false;
        } else if (n == 0) {
            break;
        } else if ((written += static_cast<uint64_t>(n)) > entry.size) {
            // The count is raised before the write, so the chunk that goes over is never written:
            // with 10 bytes declared and 12 read, nothing reaches the file.
            SetError(error, "entry " + entry.name + " holds more than it declares");
            ok = false;
        } else if (!Files::WriteAll(fd, buffer, static_cast<size_t>(n))) {
            SetError(error, "cannot write entry " + entry.name + ": " + std::strerror(errno));
            ok = false;
        }
    }
    if (ok && written != entry.size) {
        SetError(error, "entry " + entry.name + " is shorter than it declares");
        ok = false;
    }
    // The file's write-back starts now, while the next entries unpack; FlushAll waits for it.
    if (ok && sync) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
    // On failure a partial file may stay at dest; Extract removes it together with the staging
    // folder.
    return ok;
}

// Waits until every unpacked file and every folder that names one is on the disk.
bool FlushAll(const std::vector<fs::path>& files, const std::set<fs::path>& folders, std::string* error) {
    for (const auto& file : files) {
        // The descriptor used for writing is already closed. fdatasync works on the file and not
        // on one descriptor's writes, so a fresh read-only one will do.
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const bool flushed = fd >= 0 && ::fdatasync(fd) == 0;
        // Saved at once, because close may change errno before the message is built.
        const int why = errno;
        if (fd >= 0) ::close(fd);
        if (!flushed) {
            SetError(error, "cannot flush " + file.filename().string() + ": " + std::strerror(why));
            return false;
        }
    }
    for (const auto& folder : folders) Files::SyncFolder(folder);
    return true;
}

// Moves `source` to `dest`: folders are merged entry by entry, anything else replaces what
// is at `dest`. The folders whose entries changed are added to `changed`.
bool MoveMerge(const fs::path& source, const fs::path& dest, std::set<fs::path>& changed, std::string* error) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder counts as a link here and is
    // never merged into.
    auto sourceStatus = fs::symlink_status(source, ec);
    auto destStatus = fs::symlink_status(dest, ec);
    // Noted at each level of the recursion, so folders deep in a merged tree are synced too, not
    // just the top one.
    changed.insert(dest.parent_path());
    // With nothing at dest, a whole folder tree moves in one step and needs no merge.
    if (!fs::exists(destStatus)) return Files::Move(source, dest, error);
    if (fs::is_directory(sourceStatus) && fs::is_directory(destStatus)) {
        // What only dest holds is kept: merging a folder with x into one with y leaves both. The
        // emptied source folders go when Extract deletes the staging folder.
        for (const auto& name : Files::List(source))
            if (!MoveMerge(source / name, dest / name, changed, error)) return false;
        return true;
    }
    // A folder and a file cannot be merged, so what is at dest is deleted first. A link at dest is
    // deleted as well, so that the link itself is replaced.
    if (fs::is_directory(sourceStatus) || fs::is_directory(destStatus) || fs::is_symlink(destStatus)) {
        if (!Files::Delete(dest, error)) return false;
    }
    return Files::Move(source, dest, error);
}
}  // namespace

// Accepts relative names whose parts, split at '/', are all non-empty and neither "." nor "..".
// Thus "a/b.txt" passes, "a/../b" and "a//b" do not, and "..a" passes because parts are compared
// whole.
bool ZipArchive::IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        // For a folder name such as "a/b/" this lands on the end of the string and the loop stops,
        // so one trailing slash does not count as an empty part.
        start = end + 1;
    }
    return true;
}

// Entries come back in archive order with their names as stored. IsSafeEntryName is not applied
// here, so a caller that builds paths from them must do so. One unreadable entry fails the whole
// list.
std::optional<std::vector<ZipArchive::Entry>> ZipArchive::List(const fs::path& path, std::string* error) {
    Archive archive;
    if (!Open(path, archive, error)) return std::nullopt;
    std::vector<Entry> entries;
    zip_int64_t count = Zip().get_num_entries(archive.zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry entry;
        if (!ReadEntryInfo(archive.zip, static_cast<zip_uint64_t>(i), entry, error)) return std::nullopt;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> ZipArchive::ReadEntry(const fs::path& path, const std::string& name, uint64_t cap,
                                                 std::string* error) {
    Archive archive;
    if (!Open(path, archive, error)) return std::nullopt;
    zip_int64_t index = Zip().name_locate(archive.zip, name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        SetError(error, path.filename().string() + " has no entry " + name);
        return std::nullopt;
    }
    Entry entry;
    if (!ReadEntryInfo(archive.zip, static_cast<zip_uint64_t>(index), entry, error)) return std::nullopt;
    if (entry.isFolder || entry.isLink) {
        SetError(error, name + " is not a file entry");
        return std::nullopt;
    }
    // Tested on the declared size before any data is read. The loop below holds the data to that
    // size, so the result never grows past cap.
    if (entry.size > cap) {
        SetError(error, name + " unpacks to " + std::to_string(entry.size) + " bytes, more than " + std::to_string(cap));
        return std::nullopt;
    }
    FileCloser in;
    in.file = Zip().fopen_index(archive.zip, static_cast<zip_uint64_t>(index), 0);
    if (!in.file) {
        SetError(error, "cannot open entry " + name + ": " + Zip().strerror(archive.zip));
        return std::nullopt;
    }
    std::string out;
    char buffer[64 * 1024];
    while (true) {
        zip_int64_t n = Zip().fread(in.file, buffer, sizeof buffer);
        if (n < 0) {
            SetError(error, "entry " + name + " is damaged: " + Zip().file_strerror(in.file));
            return std::nullopt;
        }
        if (n == 0) break;
        if (out.size() + static_cast<uint64_t>(n) > entry.size) {
            SetError(error, "entry " + name + " holds more than it declares");
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    if (out.size() != entry.size) {
        SetError(error, "entry " + name + " is shorter than it declares");
        return std::nullopt;
    }
    return out;
}

bool ZipArchive::Extract(const fs::path& path, const fs::path& target, std::string* error, const Limits& limits) {
    Archive archive;
    if (!Open(path, archive, error)) return false;
    std::error_code ec;
    const uint64_t archiveSize = fs::file_size(path, ec);
    if (ec) {
        SetError(error, "cannot read the size of " + path.filename().string());
        return false;
    }

    // Everything is checked before anything is written.
    zip_int64_t count = Zip().get_num_entries(archive.zip, 0);
    // Comes before the vector is sized, so a huge count cannot cause a huge allocation.
    if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries) {
        SetError(error, path.filename().string() + " has too many entries");
        return false;
    }
    std::vector<Entry> entries(static_cast<size_t>(count));
    uint64_t total = 0;
    // A ratio of 0 is raised to 1, since the next line divides by it.
    const uint64_t ratio = std::max<uint64_t>(limits.ratio, 1);
    // Comparing with the quotient avoids an overflow in archiveSize * ratio. With the default
    // limits, an archive of 1,000,000 bytes may unpack to 100,000,000, one of 1,000 bytes gets the
    // 8 MiB floor, and anything above 10,737,418 bytes gets the full 1 GiB.
    const uint64_t byRatio = archiveSize > limits.maxBytes / ratio ? limits.maxBytes : archiveSize * ratio;
    // The outer min comes last, so maxBytes wins even over a larger floorBytes.
    const uint64_t allowed = std::min(limits.maxBytes, std::max(limits.floorBytes, byRatio));
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry& entry = entries[static_cast<size_t>(i)];
        if (!ReadEntryInfo(archive.zip, static_cast<zip_uint64_t>(i), entry, error)) return false;
        if (!IsSafeEntryName(entry.name)) {
            SetError(error, "refused entry \"" + entry.name + "\": its name leads outside the target folder");
            return false;
        }
        if (entry.isLink) {
            SetError(error, "refused entry \"" + entry.name + "\": links and special files are not unpacked");
            return false;
        }
        // The single size is tested first, so a declared size near the 64-bit limit is refused
        // before it could wrap the sum. With 8 MiB allowed, two entries of 6 MiB fail at the
        // second.
        if (entry.size > allowed || (total += entry.size) > allowed) {
            SetError(error, path.filename().string() + " unpacks to more than " + std::to_string(allowed) +
                                " bytes (the archive has " + std::to_string(archiveSize) + ")");
            return false;
        }
    }

    if (!Files::CreateFolders(target, error)) return false;
    // Staging inside the target keeps both on one file system, where a move can be a rename
    // instead of a copy.
    std::string pattern = (target / (std::string(".unzip") + Files::kTempMarker + "XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        SetError(error, std::string("cannot make a staging folder: ") + std::strerror(errno));
        return false;
    }
    const fs::path staging = pattern;
    // Used for every failure from here on; the callee or the caller has already set the message.
    auto fail = [&] {
        Files::Delete(staging);
        return false;
    };

    std::vector<std::string> topLevel;  // in archive order
    std::set<std::string> seen;
    std::vector<fs::path> unpacked;
    std::set<fs::path> stagingFolders;
    for (zip_int64_t i = 0; i < count; ++i) {
        const Entry& entry = entries[static_cast<size_t>(i)];
        // "data/a/b.txt" gives "data". A name without a slash gives the whole name, because substr
        // takes npos as "to the end".
        std::string top = entry.name.substr(0, entry.name.find('/'));
        if (seen.insert(top).second) topLevel.push_back(top);
        // Joining an absolute name would replace the staging path altogether; the name check in
        // the first pass rules that out.
        fs::path dest = staging / entry.name;
        if (entry.isFolder) {
            if (!Files::CreateFolders(dest, error)) return fail();
            continue;
        }
        // An archive need not list its folders, or may list them after their files, so the parent
        // is made here.
        if (!Files::CreateFolders(dest.parent_path(), error)) return fail();
        // The staging folder started empty, so whatever is at dest came from an earlier entry of
        // this archive.
        if (Files::Exists(dest)) {
            SetError(error, "entry " + entry.name + " appears twice");
            return fail();
        }
        if (!UnpackFile(archive.zip, static_cast<zip_uint64_t>(i), entry, dest, limits.syncToDisk, error))
            return fail();
        unpacked.push_back(dest);
        stagingFolders.insert(dest.parent_path());
    }
    // One wait for the whole archive (the write-back of each file began as it was written):
    // nothing moves into place before all of it is on the disk.
    if (limits.syncToDisk && !FlushAll(unpacked, stagingFolders, error)) return fail();

    std::set<fs::path> changed{target};
    for (const auto& top : topLevel)
        if (!MoveMerge(staging / top, target / top, changed, error)) return fail();
    // Merged folders leave their empty shells behind in staging.
    Files::Delete(staging);
    // A rename is durable only once the folder that holds the name is synced, so this has to
    // follow the moves.
    if (limits.syncToDisk)
        for (const auto& folder : changed) Files::SyncFolder(folder);
    else
        Files::SyncFolder(target);
    return true;
}

}  // namespace platform
