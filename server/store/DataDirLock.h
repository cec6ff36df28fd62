#pragma once

#include <stdexcept>
#include <string>

namespace tessera::server {

// Another process already holds the lock of the data directory.
class DataDirBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An exclusive lock on `<dataDir>/tessera.lock`, held for the object's
// lifetime. Two servers on one directory would each overwrite the other's
// worlds and let one account play on both; the second one must not start.
// The kernel drops the lock when the process ends, however it ends.
class DataDirLock {
public:
    // Creates the directory (owner only) when it is missing. Throws
    // DataDirBusy when another process holds the lock, std::system_error when
    // the lock file cannot be opened.
    explicit DataDirLock(const std::string& dataDir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Creates `dir` and its missing parents; a directory created here is
    // readable by its owner only. An existing one is left as it is.
    static void CreatePrivateDirectory(const std::string& dir);

private:
    int fd = -1;
};

}  // namespace tessera::server
