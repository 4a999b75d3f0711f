/*
 * Wraps POSIX calls and std::filesystem in helpers that report failure by return value and an
 * optional message. WriteAtomic and Copy share one path: make the folder, open a temporary beside
 * the destination, write it in full, then let Finish flush, close and rename it. A failure on that
 * path removes the temporary and leaves the destination as it was. Temporaries that outlive a
 * crash are recognised by their name and swept by RemoveStaleTemporaries.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;

namespace {
void SetError(std::string* error, const std::string& message) {
    if (error) *error = message;
}

// Reads errno, so it has to be called before any other system call can overwrite the value.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// A fresh temporary file beside `dest`, open for writing.
int OpenTemporary(const fs::path& dest, fs::path& tempPath, std::string* error) {
    std::string leaf = ".";
    // For "save.json" the pattern is ".save.json.part-XXXXXX". It lies in the destination's own
    // folder because rename works only within one file system.
    leaf.append(dest.filename().string()).append(Files::kTempMarker).append("XXXXXX");
    std::string pattern = (dest.parent_path() / leaf).string();
    // mkstemp replaces the six X characters in place, which is why the pattern is a writable
    // string and is read back as the path below.
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        SetError(error, Errno("cannot make a temporary file for " + dest.filename().string()));
        return -1;
    }
    ::fchmod(fd, 0644);  // mkstemp makes it private; the files it replaces are ordinary ones
    tempPath = pattern;
    return fd;
}

// Flushes and closes the temporary, then renames it over `dest`; removes it on any failure.
bool Finish(int fd, const fs::path& tempPath, const fs::path& dest, std::string* error, bool durable = true) {
    // The data is flushed before the rename; otherwise a crash could leave the new name pointing
    // at content that had not reached the disk.
    bool ok = !durable || ::fsync(fd) == 0;
    if (!ok) SetError(error, Errno("cannot flush " + dest.filename().string()));
    // The descriptor is closed even after a failed flush, but the message of the first failure is
    // kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        SetError(error, Errno("cannot close " + dest.filename().string()));
    }
    if (ok && ::rename(tempPath.c_str(), dest.c_str()) != 0) {
        ok = false;
        SetError(error, Errno("cannot rename into " + dest.filename().string()));
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    // The rename itself is an entry in the folder, so the folder is flushed too. This is best
    // effort: its result does not change the return value.
    if (durable) Files::SyncFolder(dest.parent_path());
    return true;
}

// A bare file name such as "a.txt" has an empty parent, which stands for the current folder.
fs::path FolderOf(const fs::path& file) {
    fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}
}  // namespace

bool Files::Exists(const fs::path& path) {
    // The error_code overload does not throw; a path that cannot be examined counts as absent. The
    // two checks below work the same way.
    std::error_code ec;
    return fs::exists(path, ec);
}
bool Files::IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}
bool Files::IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::string> Files::ReadText(const fs::path& file, uint64_t cap, std::string* error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, Errno("cannot open " + file.filename().string()));
        return std::nullopt;
    }
    std::string out;
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (errno == EINTR) continue;
            SetError(error, Errno("cannot read " + file.filename().string()));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Checked before appending, so the text does not grow past the cap. A file of exactly cap
        // bytes is accepted. Counting the bytes read, not a size asked for beforehand, also covers
        // a file that grows meanwhile.
        if (out.size() + static_cast<uint64_t>(n) > cap) {
            SetError(error, file.filename().string() + " is larger than " + std::to_string(cap) + " bytes");
            ::close(fd);
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::vector<std::string> Files::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            // Takes "\r\n" as one line end: "a\r\nb" gives "a" and "b", without an empty line
            // between them.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current.push_back(c);
        }
    }
    // Text after the last line end is a line of its own, but a final line end adds none: "a\n"
    // gives one line, "a\n\n" gives "a" and an empty one.
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::optional<std::vector<std::string>> Files::ReadLines(const fs::path& file, uint64_t cap, std::string* error) {
    auto text = ReadText(file, cap, error);
    if (!text) return std::nullopt;
    return SplitLines(*text);
}

bool Files::WriteAtomic(const fs::path& file, const std::string& bytes, std::string* error) {
    if (!CreateFolders(FolderOf(file), error)) return false;
    fs::path temp;
    int fd = OpenTemporary(file, temp, error);
    if (fd < 0) return false;
    if (!Files::WriteAll(fd, bytes.data(), bytes.size())) {
        // The message is made before close and unlink, which could change errno.
        SetError(error, Errno("cannot write " + file.filename().string()));
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    return Finish(fd, temp, file, error);
}

bool Files::Copy(const fs::path& source, const fs::path& dest, std::string* error, bool durable) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetError(error, Errno("cannot open " + source.filename().string()));
        return false;
    }
    // The source is opened first, so a missing source does not leave new folders behind.
    if (!CreateFolders(FolderOf(dest), error)) {
        ::close(in);
        return false;
    }
    fs::path temp;
    int out = OpenTemporary(dest, temp, error);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[128 * 1024];
    bool ok = true;
    while (ok) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, Errno("cannot read " + source.filename().string()));
            ok = false;
        } else if (n == 0) {
            break;
        } else if (!Files::WriteAll(out, buffer, static_cast<size_t>(n))) {
            SetError(error, Errno("cannot write " + dest.filename().string()));
            ok = false;
        }
    }
    ::close(in);
    if (!ok) {
        ::close(out);
        ::unlink(temp.c_str());
        return false;
    }
    return Finish(out, temp, dest, error, durable);
}

bool Files::Move(const fs::path& source, const fs::path& dest, std::string* error) {
    if (::rename(source.c_str(), dest.c_str()) != 0) {
        SetError(error, Errno("cannot move " + source.filename().string() + " to " + dest.filename().string()));
        return false;
    }
    return true;
}

bool Files::Delete(const fs::path& path, std::string* error) {
    std::error_code ec;
    // A path that does not exist is no error for remove_all, so deleting twice succeeds both
    // times.
    fs::remove_all(path, ec);
    if (ec) {
        SetError(error, "cannot delete " + path.filename().string() + ": " + ec.message());
        return false;
    }
    return true;
}

bool Files::CreateFolders(const fs::path& folder, std::string* error) {
    std::error_code ec;
    // Existing folders are answered here, without trying to create anything.
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        SetError(error, "cannot make the folder " + folder.filename().string() + (ec ? ": " + ec.message() : ""));
        return false;
    }
    return true;
}

std::vector<std::string> Files::List(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Both the constructor and increment report through ec; an error ends the loop and the names
    // found so far are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Files::SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void Files::RemoveStaleTemporaries(const fs::path& folder) {
    for (const auto& name : List(folder)) {
        // Both the leading dot and the marker are required, so an ordinary file with the marker
        // inside its name is left alone. Temporaries still being written match as well, so no
        // writer may be active in the folder.
        if (name.size() > 1 && name[0] == '.' && name.find(kTempMarker) != std::string::npos) {
            std::error_code ec;
            fs::remove_all(folder / name, ec);
        }
    }
}

bool Files::WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked: if 4 of 10 are written, the next round starts 4
        // bytes further on with 6 left. On failure errno is left for the caller's message.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace platform
