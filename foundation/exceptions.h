// The exceptions that file and archive code throws; loaders and savers of
// documents catch them and report the failure.
#pragma once

#include <stdexcept>
#include <string>

// Common base, so one handler can catch all the classes below. what() is a fixed text; the details
// are in the fields of the derived classes.
class CException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CArchiveException : public CException {
public:
    enum Cause { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(Cause cause, const std::string& file = {})
        : CException("archive error"), m_cause(cause), m_strFileName(file) {}
    Cause m_cause;
    std::string m_strFileName;
};

class CFileException : public CException {
public:
    // The numbers differ from those of CArchiveException: endOfFile is 6 here and 3 there, so a
    // cause means nothing without its class.
    enum Cause { none, generic, fileNotFound, badPath, accessDenied, diskFull, endOfFile };
    CFileException(Cause cause, int osError, const std::string& file = {})
        : CException("file error"), m_cause(cause), m_lOsError(osError), m_strFileName(file) {}
    Cause m_cause;
    // CDiskFile passes an errno value here.
    int m_lOsError;
    std::string m_strFileName;
};

class CNotSupportedException : public CException {
public:
    CNotSupportedException() : CException("operation not supported") {}
};
