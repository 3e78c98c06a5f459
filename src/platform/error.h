#pragma once
// The driver's one error type: a kind and a message. Code throws it (or one of
// the layer errors derived from it) inside; the exported functions catch it,
// record its message as the call's reason and return the call's documented result.
#include <exception>
#include <stdexcept>
#include <string>

namespace vz {

enum class ErrorKind {
    File,      // a file or device could not be read or written
    Damaged,   // data (a profile section, a table, a picture) is not what it must be
    Unusable,  // well-formed, but cannot serve the job (wrong ink set, no table)
    Invalid,   // an argument or setting out of its range
    Aborted,   // the user or the host stopped the job
    Internal,  // a check of the driver's own logic failed
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    ErrorKind kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

// The reason of the exception being handled, for a catch (...) that must not let
// it go on: its message, or a plain word for one that carries none.
inline std::string currentErrorReason() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unexpected failure";
    }
}

}  // namespace vz
