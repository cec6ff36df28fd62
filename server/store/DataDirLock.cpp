/*
 * Keeps a second process off a data directory by holding a non-blocking exclusive flock on a file
 * inside it. The directory is made first because the lock file lives there, and the descriptor
 * carries the lock until the destructor closes it.
 */
#include "server/store/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tessera::server {

void DataDirLock::CreatePrivateDirectory(const std::string& dir) {
    std::filesystem::path path(dir);
    if (std::filesystem::exists(path)) return;
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

DataDirLock::DataDirLock(const std::string& dataDir) {
    CreatePrivateDirectory(dataDir);
    std::string path = (std::filesystem::path(dataDir) / "tessera.lock").string();
    // Close-on-exec keeps a started program from inheriting the descriptor, which would hold the
    // lock beyond this object's life.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close may overwrite errno.
        int error = errno;
        ::close(fd);
        fd = -1;
        if (error == EWOULDBLOCK) {
            throw DataDirBusy("another server is already using the data directory " + dataDir);
        }
        throw std::system_error(error, std::generic_category(), "cannot lock " + path);
    }
}

DataDirLock::~DataDirLock() {
    if (fd >= 0) ::close(fd);
}

}  // namespace tessera::server
