#include "zrv/mods/mod_files.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace zrv::mods {
namespace fs = std::filesystem;

namespace {

// The end record that every zip archive closes with.
constexpr uint64_t kEndRecordSize = 22;

}  // namespace

ZipModFileHandle::ZipModFileHandle(const fs::path& path, ModOpenError& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = ModOpenError::FileError;
        return;
    }
    open(f, {}, error);
}

ZipModFileHandle::ZipModFileHandle(std::span<const uint8_t> data, ModOpenError& error) {
    open(nullptr, data, error);
}

void ZipModFileHandle::open(std::FILE* f, std::span<const uint8_t> data, ModOpenError& error) {
    error = ModOpenError::InvalidZip;
    file = f;
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = nullptr;
    if (file != nullptr) {
        if (std::fseek(file, 0, SEEK_END) != 0) {
            error = ModOpenError::FileError;
            return;
        }
        const long size = std::ftell(file);
        std::rewind(file);
        if (size < 0) {
            error = ModOpenError::FileError;
            return;
        }
        archive_size_ = uint64_t(size);
        // From here the source owns the stream (it closes it when freed);
        // the archive keeps it open as long as the mod is open.
        source = archive_size_ >= kEndRecordSize ? zip_source_filep_create(file, 0, -1, &ze) : nullptr;
        if (source != nullptr) {
            file = nullptr;
        }
    } else {
        archive_size_ = data.size();
        source = archive_size_ >= kEndRecordSize ? zip_source_buffer_create(data.data(), data.size(), 0, &ze) : nullptr;
    }
    if (source != nullptr) {
        archive = zip_open_from_source(source, ZIP_RDONLY, &ze);
        if (archive == nullptr) {
            zip_source_free(source);
        }
    }
    zip_error_fini(&ze);
    if (archive != nullptr) {
        error = ModOpenError::Good;
    }
}

ZipModFileHandle::~ZipModFileHandle() {
    if (archive != nullptr) {
        zip_discard(archive);
    }
    if (file != nullptr) {
        std::fclose(file);
    }
}

uint64_t ZipModFileHandle::entry_size_limit() const {
    return std::min(archive_size_ * kMaxExpansion, kMaxEntrySize);
}

bool ZipModFileHandle::file_exists(const std::string& filepath) {
    return archive != nullptr && zip_name_locate(archive, filepath.c_str(), ZIP_FL_ENC_RAW) >= 0;
}

std::vector<char> ZipModFileHandle::read_file(const std::string& filepath, bool& exists) {
    exists = false;
    if (archive == nullptr) {
        return {};
    }
    const zip_int64_t index = zip_name_locate(archive, filepath.c_str(), ZIP_FL_ENC_RAW);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
        return {};
    }
    // The announced size only bounds the read: the data itself decides.
    if (st.size > entry_size_limit()) {
        return {};
    }
    zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (entry == nullptr) {
        return {};
    }
    std::vector<char> out(static_cast<size_t>(st.size));
    size_t done = 0;
    bool ok = true;
    for (;;) {
        char chunk[16384];
        const zip_int64_t n = zip_fread(entry, chunk, sizeof(chunk));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (done + size_t(n) > out.size()) {
            ok = false;  // more than announced: damaged
            break;
        }
        std::copy(chunk, chunk + n, out.begin() + long(done));
        done += size_t(n);
    }
    zip_fclose(entry);
    if (!ok || done != out.size()) {
        return {};
    }
    exists = true;
    return out;
}

LooseModFileHandle::LooseModFileHandle(const fs::path& path, ModOpenError& error) : root_path(path) {
    error = ModOpenError::Good;
}

bool LooseModFileHandle::file_exists(const std::string& filepath) {
    std::error_code ec;
    const fs::file_status st = fs::status(root_path / fs::path(filepath), ec);
    return !ec && fs::is_regular_file(st);
}

std::vector<char> LooseModFileHandle::read_file(const std::string& filepath, bool& exists) {
    exists = false;
    const fs::path full = root_path / fs::path(filepath);
    std::error_code ec;
    const fs::file_status st = fs::status(full, ec);
    if (ec || !fs::is_regular_file(st)) {
        return {};
    }
    std::ifstream in(full, std::ios::binary);
    if (!in.good()) {
        return {};
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) {
        return {};
    }
    std::vector<char> out(static_cast<size_t>(size));
    in.read(out.data(), std::streamsize(out.size()));
    out.resize(size_t(in.gcount()));
    exists = true;
    return out;
}

}  // namespace zrv::mods
