/*
 * Reads through a file descriptor or writes through an AtomicFileWriter, never both at once: each
 * open call closes what was open before. While writing, a byte count stands for both position and
 * length. Commit() finishes the writer; Close() and the destructor drop one that was not
 * committed.
 */
#include "foundation/disk_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/exceptions.h"

CDiskFile::~CDiskFile() { Close(); }

bool CDiskFile::OpenForReading(const std::string& path, int* osError) {
    Close();
    m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        if (osError) *osError = errno;
        return false;
    }
    m_strFileName = path;
    return true;
}

bool CDiskFile::OpenForWriting(const std::string& path, std::string* error) {
    Close();
    // The writer becomes a member only once it has opened, so a failed open leaves the object
    // closed.
    auto writer = std::make_unique<platform::AtomicFileWriter>();
    if (!writer->Open(path, error)) return false;
    m_writer = std::move(writer);
    m_written = 0;
    m_strFileName = path;
    return true;
}

bool CDiskFile::Commit(std::string* error) {
    if (!m_writer) return false;
    const bool ok = m_writer->Commit(error);
    // The writer goes after a failed commit too: a second Commit() returns false, and the data
    // must be written again from OpenForWriting().
    m_writer.reset();
    return ok;
}

std::uint64_t CDiskFile::GetPosition() const {
    if (m_writer) return m_written;
    return m_fd >= 0 ? static_cast<std::uint64_t>(lseek(m_fd, 0, SEEK_CUR)) : 0;
}

std::uint64_t CDiskFile::Seek(LONG offset, UINT from) {
    // Written data is only appended, so m_written can serve as the position.
    if (m_writer) throw CNotSupportedException();
    const int whence = from == begin ? SEEK_SET : from == end ? SEEK_END : SEEK_CUR;
    const off_t r = lseek(m_fd, offset, whence);
    if (r < 0) throw CFileException(CFileException::badPath, errno, m_strFileName);
    return static_cast<std::uint64_t>(r);
}

std::uint64_t CDiskFile::GetLength() const {
    if (m_writer) return m_written;
    struct stat st{};
    return m_fd >= 0 && fstat(m_fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

UINT CDiskFile::Read(void* buffer, UINT count) {
    if (m_fd < 0) throw CFileException(CFileException::generic, EBADF, m_strFileName);
    auto* p = static_cast<char*>(buffer);
    UINT done = 0;
    // read() may deliver less than asked, say 60 and then 40 of 100 bytes. Only the end of the
    // file gives a short count; errors throw.
    while (done < count) {
        const ssize_t n = read(m_fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw CFileException(CFileException::generic, errno, m_strFileName);
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CDiskFile::Write(const void* buffer, UINT count) {
    if (!m_writer || !m_writer->Write(buffer, count))
        throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    m_written += count;
}

void CDiskFile::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_writer.reset();
}
