// The text of a failure report, built in a caller's buffer; ending the run is failure.h's.
#ifndef RUNTIME_FAILURE_REPORT_H_
#define RUNTIME_FAILURE_REPORT_H_

#include <cstddef>
#include <cstdint>

namespace rt {

// The message a failed I/O test carries for `code`, written to `out` without a full stop;
// returns its length. REQUIRES: `out` holds at least 32 bytes.
std::size_t InOutMessage(int code, char* out);

// Builds the whole report: "Exception <cls> in module <program> at <place>." LF, then the
// message with a full stop added unless it is empty or already ends in one, then CR LF.
// Returns the length, cut to `capacity`.
std::size_t FormatFailureReport(const char* class_name, const char* program, std::uint32_t place,
                                const char* message, char* out, std::size_t capacity);

}  // namespace rt

#endif  // RUNTIME_FAILURE_REPORT_H_
