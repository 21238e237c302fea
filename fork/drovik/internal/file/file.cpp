#include "fork/drovik/internal/file/file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "internal/core/format.hpp"

namespace drovik::file {
namespace {

const hw::ErrorCode notExist{"file does not exist"};
const hw::ErrorCode isDirectory{"is a directory"};
const hw::ErrorCode eof{"EOF"};

hw::Error pathError(std::string_view op, std::string_view path, const hw::ErrorCode& cause) {
    return hw::Errorf("%s %s: %w", op, path, hw::Error(cause));
}

std::string baseName(const std::string& p) {
    std::filesystem::path fp(p);
    auto name = fp.filename().string();
    if (name.empty()) name = fp.parent_path().filename().string();
    return name;
}

bool isDriveRoot(const std::string& p) {
    std::filesystem::path fp(p);
    return fp.has_root_path() && fp == fp.root_path();
}

// The type flags of a mode, as the top level's description encodes them.
std::uint32_t typeBits(std::filesystem::file_type t) {
    using ft = std::filesystem::file_type;
    switch (t) {
        case ft::directory: return virtualFSRootFileInfo::ModeDir;
        case ft::symlink: return 1u << 27;
        case ft::block: return 1u << 26;
        case ft::fifo: return 1u << 25;
        case ft::socket: return 1u << 24;
        case ft::character: return (1u << 26) | (1u << 21);
        case ft::regular: return 0;
        default: return 1u << 19;
    }
}

// The entry's type and details from the file's status (links followed).
DirEntry entryFrom(std::string name, const std::filesystem::path& p, const std::filesystem::file_status& st) {
    std::error_code ec;
    DirEntry e;
    e.Name = std::move(name);
    e.IsDir = std::filesystem::is_directory(st);
    e.Type = st.type();
    e.Mode = typeBits(st.type()) | (static_cast<std::uint32_t>(st.permissions()) & 0777u);
    if (std::filesystem::is_regular_file(st)) e.Size = std::filesystem::file_size(p, ec);
    if (auto t = std::filesystem::last_write_time(p, ec); !ec) {
        e.ModTime = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(t));
    }
    return e;
}

hw::Result<DirEntry> entryOf(const std::string& p) {
    std::error_code ec;
    auto st = std::filesystem::status(p, ec);
    if (ec || !std::filesystem::exists(st)) return hw::Fail(hw::Errorf("stat %s: %s", p, ec.message()));
    return entryFrom(baseName(p), p, st);
}

}  // namespace

const hw::ErrorCode& ErrNotExist() { return notExist; }
const hw::ErrorCode& ErrIsDirectory() { return isDirectory; }
const hw::ErrorCode& ErrEOF() { return eof; }

bool validPath(std::string_view name) {
    if (name == ".") return true;
    if (name.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t p = name.find('/', start);
        auto el = name.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
        if (el.empty() || el == "." || el == "..") return false;
        if (p == std::string_view::npos) return true;
        start = p + 1;
    }
}

virtualFSRoot::virtualFSRoot(const std::vector<std::string>& paths) {
    for (const auto& p : paths) {
        if (!isDriveRoot(p)) realPaths.push_back(p);
    }
    std::sort(realPaths.begin(), realPaths.end());
}

DirListing virtualFSRoot::ReadDir(int count) {
    std::lock_guard l(mu);
    size_t remaining = realPaths.size() - offset;
    if (remaining == 0) {
        if (count <= 0) return {};
        return {{}, hw::Error(eof)};
    }
    size_t n = (count <= 0 || static_cast<size_t>(count) >= remaining) ? remaining : static_cast<size_t>(count);
    DirListing out;
    for (size_t i = 0; i < n; i++) {
        auto e = entryOf(realPaths[offset + i]);
        if (!e) {
            // A page asked for by count has none; the whole listing keeps
            // what it read. The offset stays either way.
            if (count > 0) out.Entries.clear();
            out.Err = e.error();
            return out;
        }
        out.Entries.push_back(*e);
    }
    offset += n;
    return out;
}

hw::Result<size_t> virtualFSRoot::Read(std::span<char>) { return hw::Fail(pathError("read", "/", isDirectory)); }

hw::Result<std::filesystem::path> VirtualFS::Resolve(std::string_view name) const {
    if (!validPath(name) || name == ".") return hw::Fail(pathError("open", name, notExist));
    auto slash = name.find('/');
    std::string first(name.substr(0, slash));
    for (const auto& p : paths) {
        if (baseName(p) != first) continue;
        std::filesystem::path real(p);
        if (slash != std::string_view::npos) {
            std::string_view rest = name.substr(slash + 1);
            size_t start = 0;
            for (;;) {
                size_t q = rest.find('/', start);
                real /= std::string(rest.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start));
                if (q == std::string_view::npos) break;
                start = q + 1;
            }
        }
        return real.lexically_normal();
    }
    return hw::Fail(pathError("open", name, notExist));
}

hw::Result<std::unique_ptr<virtualFSRoot>> VirtualFS::OpenRoot() const { return std::make_unique<virtualFSRoot>(paths); }

hw::Result<OpenedFile> VirtualFS::Open(std::string_view name) const {
    OpenedFile f;
    if (name == ".") {
        f.Root = std::make_unique<virtualFSRoot>(paths);
        return f;
    }
    auto real = Resolve(name);
    if (!real) return hw::Fail(real.error());
    errno = 0;
    f.Real.reset(std::fopen(real->string().c_str(), "rb"));
    if (f.Real == nullptr) {
        const int err = errno;
        if (err == ENOENT) return hw::Fail(pathError("open", real->string(), notExist));
        return hw::Fail(hw::Errorf("open %s: %s", real->string(), std::strerror(err)));
    }
    f.RealPath = *real;
    return f;
}

DirListing VirtualFS::ReadDir(std::string_view name) const {
    if (name == ".") return virtualFSRoot(paths).ReadDir(-1);
    if (!validPath(name)) return {{}, pathError("readdir", name, notExist)};
    auto real = Resolve(name);
    if (!real) return {{}, pathError("readdir", name, notExist)};
    std::error_code ec;
    DirListing out;
    std::filesystem::directory_iterator it(*real, ec);
    if (ec) return {{}, hw::Errorf("open %s: %s", real->string(), ec.message())};
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const auto& de = *it;
        std::error_code statEc;
        out.Entries.push_back(entryFrom(de.path().filename().string(), de.path(), de.status(statEc)));
    }
    // A read error comes back with the entries read before it.
    if (ec) out.Err = hw::Errorf("readdir %s: %s", real->string(), ec.message());
    return out;
}

}  // namespace drovik::file
